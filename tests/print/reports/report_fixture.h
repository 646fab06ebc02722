#pragma once
// The whole App on the headless back end with the reports' trading company
// open, and a report screen pushed by key, for the print and export forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/joins.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/support/app_harness.h"

namespace prtest {

class ReportApp : public ::testing::Test {
public:
    testsupport::AppHarness h;
    rt::Fixture fx;

    App& app() { return h.app(); }

    void SetUp() override {
        const std::filesystem::path folder = h.home() / "Data" / "10001";
        std::filesystem::create_directories(folder);
        fx = rt::build_fixture(app().books, (folder / "books.db").string());
        app().books.set_meta("prt.rpt_printed", "No");
        app().company_open = true;
        app().today = 20280331;
        app().books.working_date = 20280331;
        app().period_from = 20270401;
        app().period_to = 20280331;
    }

    reports::ReportScreen* open(const std::string& key, int from = 0, int to = 0, std::int64_t id = 0) {
        ReportOpen o;
        o.key = key;
        o.from = from;
        o.to = to;
        o.id = id;
        auto s = classic_report_screen(app(), o);
        if (!s) return nullptr;
        app().push(std::move(s));
        h.repaint();
        return h.top<reports::ReportScreen>();
    }
};

}  // namespace prtest
