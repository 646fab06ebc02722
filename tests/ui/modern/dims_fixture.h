#pragma once
// A whole App on the headless back end in the Modern mode with a fresh
// company open, and helpers to make branches, tenders, ledgers and entries,
// to show the branch and tender list and to click what a frame drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "books/company_create.h"
#include "platform/keys.h"
#include "reports/report.h"
#include "tests/support/app_harness.h"
#include "ui/modern/dim_form.h"
#include "ui/modern/dims.h"

namespace mdims_test {

class DimsApp : public ::testing::Test {
protected:
    explicit DimsApp(testsupport::HarnessOptions options = {}) : h(std::move(options)) {}

    testsupport::AppHarness h;
    std::string db_path;

    void SetUp() override {
        CompanyInfo info;
        info.name = "Dims Test Traders";
        info.state = "Rajasthan";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        db_path = new_company(h.app().data_path, info, 0);
        h.app().load_company(db_path);
        ASSERT_TRUE(h.app().company_open) << h.status();
        App& a = h.app();
        a.today = 20260601;
        a.books.working_date = 20260601;
        a.period_from = 20260401;
        a.period_to = 20270331;
        reports::forget_figures();
    }

    Books& books() { return h.app().books; }

    std::int64_t make_branch(const std::string& name) {
        Dim d;
        d.dkind = "Branch";
        d.name = name;
        return books().save_dim(d);
    }
    std::int64_t make_tender(const std::string& name, std::int64_t branch = 0, const std::string& status = "") {
        Dim d;
        d.dkind = "Tender";
        d.name = name;
        d.branch = branch;
        d.status = status;
        return books().save_dim(d);
    }
    std::int64_t make_ledger(const std::string& name, const std::string& group, std::int64_t opening = 0) {
        Ledger l;
        l.name = name;
        l.grp = books().group_id_by_name(group);
        l.opening = opening;
        return books().save_ledger(l);
    }
    // A receipt of `paise` into cash from the ledger, booked to the place.
    std::int64_t receipt(std::int64_t from_ledger, std::int64_t paise, std::int64_t branch, std::int64_t tender = 0) {
        Voucher v;
        v.vtype = books().vtype_by_name("Receipt")->id;
        v.date = 20260510;
        v.branch = branch;
        v.tender = tender;
        Entry cash;
        cash.ledger = books().ledger_by_name("Cash")->id;
        cash.amount = paise;
        Entry other;
        other.ledger = from_ledger;
        other.amount = -paise;
        v.entries = {cash, other};
        return books().save_voucher(v);
    }

    // The Modern mode with the list as the only (section) screen.
    mui::DimList& show_list() {
        App& a = h.app();
        a.classic_mode = false;
        a.screens.clear();
        auto s = mui::make_dim_list(a);
        s->section = true;
        s->title_text = "Branches & Tenders";
        auto* list = dynamic_cast<mui::DimList*>(s.get());
        a.push(std::move(s));
        h.repaint();
        return *list;
    }

    // Every text item of the content area (right of the side bar) that
    // reads exactly `text`.
    std::vector<plat::TraceItem> drawn(const std::string& text) {
        std::vector<plat::TraceItem> out;
        for (const auto& t : h.drawn_text_items())
            if (t.text == text && t.rect.x1 >= h.app().sidebar_w) out.push_back(t);
        return out;
    }
    int count_drawn(const std::string& text) { return static_cast<int>(drawn(text).size()); }
    // The texts of the content area (right of the side bar) on the table
    // row whose first cell reads `name`, left to right: the cells, then the
    // row's buttons. The row runs down to the next text drawn where its name
    // is (the next row, the total or the note under the table): one line of
    // 42 pixels, or two where a narrow window puts the buttons under the
    // figures.
    std::vector<plat::TraceItem> row_of(const std::string& name) {
        std::vector<plat::TraceItem> out;
        const int left = h.app().sidebar_w;
        plat::Rect head{};
        for (const auto& t : h.drawn_text_items())
            if (t.text == name && t.rect.x1 >= left) {
                head = t.rect;
                break;
            }
        if (head.y2 == 0) return out;
        int end = head.y1 + 76;
        for (const auto& t : h.drawn_text_items())
            if (t.rect.x1 == head.x1 && t.rect.y1 > head.y1) end = std::min(end, t.rect.y1);
        for (const auto& t : h.drawn_text_items()) {
            const int mid = (t.rect.y1 + t.rect.y2) / 2;
            if (t.rect.x1 >= left && mid >= head.y1 && mid < end) out.push_back(t);
        }
        // The cells' line first, then the buttons' second line, each left to right.
        const auto line = [&](const plat::TraceItem& t) { return t.rect.y1 >= head.y1 + 36 ? 1 : 0; };
        std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
            return line(a) != line(b) ? line(a) < line(b) : a.rect.x1 < b.rect.x1;
        });
        return out;
    }
    // Clicks the text that reads `text` on the row of `name`; false when none.
    bool click_in_row(const std::string& name, const std::string& text) {
        h.repaint();
        for (const auto& t : row_of(name))
            if (t.text == text) {
                h.click((t.rect.x1 + t.rect.x2) / 2, (t.rect.y1 + t.rect.y2) / 2);
                return true;
            }
        return false;
    }
    // Clicks the middle of the n-th drawn text that reads `text`; false when
    // the frame has none.
    bool click_text(const std::string& text, std::size_t n = 0) {
        h.repaint();
        const auto items = drawn(text);
        if (items.size() <= n) return false;
        const plat::Rect& r = items[n].rect;
        h.click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        return true;
    }
    // Types the text into the focused field and presses Enter.
    void enter(const std::string& text) {
        h.type(text);
        h.press(plat::VK_RETURN);
    }
};

}  // namespace mdims_test
