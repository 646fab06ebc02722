#pragma once
// A headless App in the keyboard mode with one company open, for the tests
// of the print settings and the preview.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"

namespace print_screens_test {

inline testsupport::HarnessOptions classic_options() {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\n";
    return o;
}

class OpenCompanyTest : public ::testing::Test {
protected:
    OpenCompanyTest() : h(classic_options()) {}

    void SetUp() override {
        CompanyInfo info;
        info.name = "Print Traders";
        path = new_company(app().data_path, info, 0);
        app().load_company(path);
        ASSERT_TRUE(app().company_open) << h.status();
        h.repaint();
    }

    App& app() { return h.app(); }
    std::string meta(const std::string& key) { return app().books.get_meta(key, "<absent>"); }

    testsupport::AppHarness h;
    std::string path;
};

}  // namespace print_screens_test
