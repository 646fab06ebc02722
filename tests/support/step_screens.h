#pragma once
// What the tests of reports worked out behind the progress screen share:
// opening a report screen on the harness, letting the step run go to its
// end or stopping it, and comparing the screen's table with a direct build of its query.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/progress_screen.h"
#include "reports/report.h"
#include "reports/screen.h"
#include "tests/support/app_harness.h"

namespace stepscreens {

// Pushes the classic report screen of the request and paints it.
// (The join would give the Modern viewer over a Modern screen.)
inline void open_report(testsupport::AppHarness& h, const ReportOpen& o) {
    reports::RQuery q;
    q.key = o.key;
    q.id = o.id;
    q.from = o.from;
    q.to = o.to;
    q.sub = o.sub;
    auto s = std::make_unique<reports::ReportScreen>(h.app(), q);
    h.app().push(std::move(s));
    h.repaint();
}

// Lets the step run go to its end; false when it never ends.
inline bool run_out(testsupport::AppHarness& h) {
    for (int k = 0; k < 2000 && h.top<ProgressScreen>(); ++k) h.advance(20);
    return h.top<ProgressScreen>() == nullptr;
}

// Lets the run take two ticks, stops it with Esc and Yes, and returns the
// report screen then on top (null when there is none).
inline reports::ReportScreen* stop_run(testsupport::AppHarness& h) {
    h.advance(1);
    h.advance(1);
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);
    h.type("y");
    h.pump();
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    return h.top<reports::ReportScreen>();
}

// The screen's table holds the cells of the direct build (after the
// screen's own Sr. No. column, where it shows one).
inline void expect_direct_cells(const reports::RTable& direct, const reports::ReportScreen& s) {
    EXPECT_TRUE(s.error_text.empty()) << s.error_text;
    ASSERT_EQ(direct.sections.size(), s.table.sections.size());
    ASSERT_FALSE(direct.sections.empty());
    auto same = [](const std::vector<std::string>& w, const std::vector<std::string>& g) {
        return g.size() >= w.size() && std::equal(w.begin(), w.end(), g.end() - w.size());
    };
    for (std::size_t i = 0; i < direct.sections.size(); ++i) {
        const reports::RSection& want = direct.sections[i];
        const reports::RSection& got = s.table.sections[i];
        ASSERT_EQ(want.rows.size(), got.rows.size());
        for (std::size_t r = 0; r < want.rows.size(); ++r)
            EXPECT_TRUE(same(want.rows[r].cells, got.rows[r].cells)) << "row " << r;
        EXPECT_TRUE(same(want.total.cells, got.total.cells));
    }
}

}  // namespace stepscreens
