#pragma once
// A headless App in the keyboard mode with helpers that make companies in its
// data folder and open them, for the tests of the company screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/popups.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/form_editor.h"

namespace company_test {

inline testsupport::HarnessOptions classic_options(const std::string& extra = {}) {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\n" + extra;
    return o;
}

class CompanyTest : public ::testing::Test {
protected:
    explicit CompanyTest(const std::string& settings = {}) : h(classic_options(settings)) {}
    void TearDown() override { classic::company_hooks() = {}; }

    testsupport::AppHarness h;

    App& app() { return h.app(); }
    std::string data() { return app().data_path; }

    // A company made in the data folder (not opened); returns its books.db path.
    std::string make_company(const std::string& name, CompanyInfo info = {}) {
        info.name = name;
        return new_company(data(), info, 0);
    }
    // Makes the company and opens it in the App.
    std::string open_company(const std::string& name, CompanyInfo info = {}) {
        const std::string path = make_company(name, info);
        app().load_company(path);
        EXPECT_TRUE(app().company_open) << h.status();
        h.repaint();
        return path;
    }
    // Raw vouchers dated `date` in the open company (no entries; enough to count).
    void add_vouchers(int count, int date) {
        db::exec_sql(app().books.db,
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) +
                         ") INSERT INTO vouchers(vtype, number, date) SELECT (SELECT MIN(id) FROM vtypes), i, " +
                         std::to_string(date) + " FROM n");
    }
    int company_folders() {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data(), ec)) n += e.is_directory() ? 1 : 0;
        return n;
    }
    ConfirmBox* question() { return h.top<ConfirmBox>(); }
    FormEditor* form() { return h.top<FormEditor>(); }
    // Types the text into the current field and commits it with Enter.
    void enter(const std::string& text) {
        h.type(text);
        h.press(plat::VK_RETURN);
    }
};

}  // namespace company_test
