// Libraries opened on first use: a function found works, and a missing
// library or function is named in the error.
#include <gtest/gtest.h>

#include <string>

#include "platform/shared_library.h"

namespace {

TEST(SharedLibrary, FindsFunctionsAndSaysWhatIsMissing) {
    struct Case {
        const char* name;
        const char* soname;
        const char* function;
        std::string error_start;  // "" when everything is found
    };
    const Case cases[] = {
        {"found", "libm.so.6", "cos", ""},
        {"no library", "libkp-missing.so.9", "cos",
         "the system library libkp-missing.so.9 (needed for testing) cannot be loaded ("},
        {"no function", "libm.so.6", "kp_missing",
         "the system library libm.so.6 (needed for testing) lacks the function kp_missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SharedLibrary lib(c.soname, "testing");
        double (*f)(double) = nullptr;
        lib.find(f, c.function);
        if (c.error_start.empty()) {
            EXPECT_EQ(lib.error(), "");
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f(0.0), 1.0);
        } else {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(lib.error().substr(0, c.error_start.size()), c.error_start);
        }
    }
}

}  // namespace
