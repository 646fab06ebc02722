/*
 * Checks that a temporary directory accepts a file and is gone once its object leaves scope.
 */
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

TEST(TestSupport, TempDirIsMadeAndRemoved) {
    std::filesystem::path p;
    {
        testsupport::TempDir d;
        p = d.path();
        testsupport::write_file(p / "x", "abc");
        EXPECT_EQ(testsupport::read_file(p / "x"), "abc");
    }
    EXPECT_FALSE(std::filesystem::exists(p));
}
