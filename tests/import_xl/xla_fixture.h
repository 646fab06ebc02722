#pragma once
// What the Excel import's tests share: a small company (standard groups, Cash,
// the built-in units, one godown), a table of planned rows checked in one
// loop, a stand-in for the desktop's opener, and sheets built from headings
// and rows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "import_xl/plan.h"
#include "tests/quick/quick_fixture.h"
#include "tests/support/test_support.h"

namespace xlat {

// The quick layer's small company serves here as it is.
class XlaCompany : public qt::QuickCompany {};

// One sheet row planned: its headings and cells, the action and note it must
// get, and the fields of the planned master (by a key the test names) with
// their expected texts.
struct PlanCase {
    const char* name;
    std::vector<std::string> headings;
    std::vector<std::string> cells;
    std::string action;
    std::string note;
    std::vector<std::pair<std::string, std::string>> fields;
};

// Plans each case's one-row sheet with `plan_of` and checks it; `field` gives
// a planned row's text for a field key.
template <class PlanOf, class Field>
void check_plan_cases(const std::vector<PlanCase>& cases, const std::string& kind, PlanOf plan_of, Field field) {
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        import_xl::Sheet rows = {c.headings, c.cells};
        const import_xl::Plan plan = plan_of(rows);
        EXPECT_EQ(plan.kind, kind);
        ASSERT_EQ(plan.rows.size(), 1u);
        const import_xl::Row& row = plan.rows[0];
        EXPECT_EQ(row.number, 2);
        EXPECT_EQ(row.action, c.action);
        EXPECT_EQ(row.note, c.note);
        for (const auto& [key, want] : c.fields) EXPECT_EQ(field(row, key), want) << key;
    }
}

// A stand-in xdg-open first on the PATH for the object's life: it writes down
// what it was asked to open, so no desktop program starts.
class OpenerStandIn {
public:
    OpenerStandIn() {
        const std::string script = bin_.str("xdg-open");
        testsupport::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + bin_.str("opened.txt") + "\"\n");
        chmod(script.c_str(), 0755);
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin_.str() + ":" + old_path_).c_str(), 1);
    }
    ~OpenerStandIn() { setenv("PATH", old_path_.c_str(), 1); }
    OpenerStandIn(const OpenerStandIn&) = delete;
    OpenerStandIn& operator=(const OpenerStandIn&) = delete;

    // The paths opened so far, one a line, waiting up to two seconds for
    // `lines` of them (the opener runs in a process of its own).
    std::string opened(std::size_t lines) {
        std::string text;
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(bin_.str("opened.txt"))) text = testsupport::read_file(bin_.str("opened.txt"));
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

private:
    testsupport::TempDir bin_;
    std::string old_path_;
};

// A sheet of a heading row and data rows (row 1 is the headings).
inline import_xl::Sheet sheet(std::vector<std::string> headings, std::vector<std::vector<std::string>> data) {
    import_xl::Sheet s;
    s.push_back(std::move(headings));
    for (auto& r : data) s.push_back(std::move(r));
    return s;
}

}  // namespace xlat
