// The GST returns and the correction list on the classic report screen: the
// banner's focus keys, F9 and its button, Enter on each kind of correction
// line, the roads between the GST reports, and the banner's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/db.h"
#include "reports/screen.h"
#include "tests/gst/gst_company.h"
#include "tests/support/app_harness.h"
#include "tests/ui/classic/png_image.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/menu.h"
#include "ui/classic/voucher/voucher_screen.h"

using namespace reports;

namespace {

// Each correction's voucher in May 2026, one kind of problem a day.
struct MayVouchers {
    // Voucher ids, 0 until SetUp saves the vouchers. The tests find a correction line by the id
    // stored here together with the problem's code.
    std::int64_t no_hsn = 0, bad_gstin = 0, late_gstin = 0, no_gstin = 0, rcm = 0, no_state = 0, igst_local = 0;
    // Ids of the masters behind those vouchers: plain_item is a stock item, the other four are
    // party ledgers.
    std::int64_t plain_item = 0, bad_party = 0, late_party = 0, no_gstin_party = 0, stateless = 0;
};

// Each test starts from newly written books: SetUp saves seven faulty May sales and one correct
// June sale, and then opens them in a headless App. The counts in the tests (7 corrections, 6
// after one is put right, 0 in June) rest on each May voucher giving exactly one correction line,
// so a voucher added to SetUp changes them.
class GstScreen : public gt::GstCompany {
public:
    // Null until the end of SetUp, because the App has to open books that are already written. The
    // helpers app() and h() dereference it without a check.
    std::unique_ptr<testsupport::AppHarness> harness;
    MayVouchers may;
    // Dates are whole numbers in the form yyyymmdd, here the first and last day of May 2026.
    static constexpr int kMayFrom = 20260501, kMayTo = 20260531;

    App& app() { return harness->app(); }
    testsupport::AppHarness& h() { return *harness; }

    // A sale of one unit at 10000 with 18% tax split into two halves of 900. Debits are positive
    // and credits negative, so the entries balance: 11800 - 10000 - 900 - 900 = 0. The split is
    // the same whatever the party's state, which leaves the party or the item as the source of the
    // problem.
    std::int64_t taxed_sale(int date, std::int64_t party_id, std::int64_t item) {
        return save("Sales", date, party_id,
                    {e(party_id, 11800), e(sales, -10000, {line(item, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
    }

    void SetUp() override {
        gt::GstCompany::SetUp();
        may.plain_item = gst_item("Plain Item", 18, "");
        may.no_hsn = taxed_sale(20260501, local, may.plain_item);
        // The last argument is the party's dated GST history: rows parted by semicolons, each
        // beginning with the date it applies from (0 for the start) and ending with the
        // registration type and the GSTIN. Here one row covers all dates.
        may.bad_party = party("Bad Check Co", "Sundry Debtors", "Rajasthan", "", "Regular", "0|||Regular|08ABCDE1234F1Z1");
        may.bad_gstin = taxed_sale(20260504, may.bad_party, widget);
        // Two history rows: registered without a number from the start, and with the GSTIN from
        // 1-Oct-26. The sale of 6-May falls under the first row, so the ledger has a GSTIN but
        // none in force on the voucher's date.
        may.late_party = party("Late Registrant", "Sundry Debtors", "Rajasthan", "08AAGFK4321P2Z0", "Regular",
                               "0|||Regular|;20261001|||Regular|08AAGFK4321P2Z0");
        may.late_gstin = taxed_sale(20260506, may.late_party, widget);
        // No history is given, and the party is Regular without a GSTIN, which yields the
        // regular_nogstin line.
        may.no_gstin_party = party("No Number Co", "Sundry Debtors", "Rajasthan", "", "Regular");
        may.no_gstin = taxed_sale(20260507, may.no_gstin_party, widget);
        // A reverse charge sale has no tax entries, so party and sales balance at 10000 each. The
        // callback sets the flag on the voucher, and the buyer is the unregistered one, hence the
        // rcm_nogstin line.
        may.rcm = save("Sales", 20260508, unreg, {e(unreg, 10000), e(sales, -10000, {line(widget, 1, 10000)})},
                       [](Voucher& v) { v.rcm = true; });
        may.stateless = party("Stateless Co", "Sundry Debtors", "", "", "Unregistered");
        may.no_state = taxed_sale(20260509, may.stateless, widget);
        // The whole tax of 1800 stands in one IGST entry although the party is the local one, for
        // whom the correct sales use CGST and SGST of 900 each. The voucher still balances: 11800
        // - 10000 - 1800 = 0.
        may.igst_local =
            save("Sales", 20260511, local, {e(local, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(igst, -1800)});
        // A quiet June: one correct sale.
        taxed_sale(20260610, local, widget);

        // The App is made after the last save, so that open_company reads the finished masters and
        // vouchers.
        harness = std::make_unique<testsupport::AppHarness>();
        app().books.open_company(path);
        // The books are opened directly and not through the company screens, so the App's own
        // flag, dates and period are set by hand.
        app().company_open = true;
        // A fixed day keeps the tests independent of the real date.
        app().today = 20270331;
        app().books.working_date = 20270331;
        // The working period is the whole financial year. TheGstReturnsShareTheirPeriod asks for
        // exactly these two dates, so both places must change together.
        app().period_from = 20260401;
        app().period_to = 20270331;
    }
    // The App is destroyed here, while the base class's company still exists, because the base's
    // members are destroyed only after TearDown.
    void TearDown() override { harness.reset(); }

    // Builds the report screen, puts it on the App's stack and draws it, so that
    // drawn_text_contains sees its text. Returns null when no screen can be made for the key. The
    // stack owns the screen: the pointer is good until the screen is closed with Esc. Dates of 0
    // mean that the request names none.
    ReportScreen* open(const std::string& key, int from = kMayFrom, int to = kMayTo) {
        ReportOpen o;
        o.key = key;
        o.from = from;
        o.to = to;
        auto s = classic_report_screen(app(), o);
        if (!s) return nullptr;
        app().push(std::move(s));
        h().repaint();
        return h().top<ReportScreen>();
    }

    // The F9 button's label, or empty when the bar lacks it.
    static std::string f9_label(ReportScreen* s) {
        for (const KeyButton& b : s->side_keys())
            if (b.key == "F9") return b.caption;
        return {};
    }

    // Puts the cursor of the correction list on the line whose link ends with
    // ":" + code and names the voucher; false when there is none.
    static bool cursor_to(ReportScreen* list, std::int64_t voucher, const std::string& code) {
        const auto& rows = list->table.sections.at(0).rows;
        // The colon after the voucher id keeps voucher 1 from matching voucher 12, and the colon
        // before the code keeps a code from matching the tail of a longer one. The length test
        // comes before the subtraction, which would wrap round on a link shorter than the code.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].link.rfind("gstfix:" + std::to_string(voucher) + ":", 0) == 0 &&
                rows[i].link.size() > code.size() &&
                rows[i].link.compare(rows[i].link.size() - code.size() - 1, std::string::npos, ":" + code) == 0) {
                list->section_cursor[0] = static_cast<int>(i);
                return true;
            }
        // The tests also use false as proof that a line has left the list after its correction.
        return false;
    }
};

TEST_F(GstScreen, BannerTakesTheFocusAndLeadsToTheCorrectionList) {
    for (const char* key : {"gstr1", "gstr3b"}) {
        SCOPED_TRACE(key);
        ReportScreen* ret = open(key);
        ASSERT_NE(ret, nullptr);
        // One problem for each of the seven faulty May vouchers from SetUp.
        ASSERT_EQ(ret->table.problem_count, 7);
        EXPECT_TRUE(h().drawn_text_contains("7 correction(s) needed before filing  -  Up arrow (or F9): see and correct them"));
        EXPECT_TRUE(h().drawn_text_contains(ret->table.problems));
        EXPECT_EQ(f9_label(ret), "Correction Needed (7)");

        // Up on a later row moves the cursor; on the first row it focuses the banner.
        h().press(plat::VK_DOWN);
        h().press(plat::VK_UP);
        EXPECT_FALSE(ret->banner_focus);
        EXPECT_EQ(ret->cursor_index(), 0);
        h().press(plat::VK_UP);
        EXPECT_TRUE(ret->banner_focus);
        EXPECT_TRUE(h().drawn_text_contains("7 correction(s) needed before filing  -  Enter: see and correct them"));
        h().press(plat::VK_UP);  // stays on the banner
        EXPECT_TRUE(ret->banner_focus);
        EXPECT_EQ(h().top<ReportScreen>(), ret);
        // Down gives the focus back without moving the cursor.
        h().press(plat::VK_DOWN);
        EXPECT_FALSE(ret->banner_focus);
        EXPECT_EQ(ret->cursor_index(), 0);

        // Enter or F9 on the focused banner, and F9 alone, open the list of the same period.
        struct Road {
            const char* name;
            std::vector<int> keys;
        };
        // Each road begins on the return with the cursor on its first row and the banner without
        // focus, because a single Up must be enough to reach the banner.
        for (const Road& r : {Road{"Up, Enter", {plat::VK_UP, plat::VK_RETURN}}, Road{"Up, F9", {plat::VK_UP, plat::VK_F9}},
                              Road{"F9", {plat::VK_F9}}}) {
            SCOPED_TRACE(r.name);
            for (int k : r.keys) h().press(k);
            ReportScreen* list = h().top<ReportScreen>();
            ASSERT_NE(list, ret);
            // The list opened from a return has the key gstfix_list, whereas the menu and Go To
            // open it as gstfix.
            EXPECT_EQ(list->query.key, "gstfix_list");
            EXPECT_EQ(list->query.id, 0);
            EXPECT_EQ(list->query.from, kMayFrom);
            EXPECT_EQ(list->query.to, kMayTo);
            EXPECT_EQ(list->title(), "GST - Correction Needed");
            EXPECT_EQ(list->table.sections.at(0).rows.size(), 7u);
            // Opening the list takes the focus off the banner. If it stayed, the next road's Up
            // would start on the banner and prove nothing.
            EXPECT_FALSE(ret->banner_focus);
            h().press(plat::VK_ESCAPE);
            EXPECT_EQ(h().top<ReportScreen>(), ret);
        }
        // With the banner focused, Page Down still moves the period (to a quiet June).
        h().press(plat::VK_UP);
        h().press(plat::VK_NEXT);
        EXPECT_EQ(ret->query.from, 20260601);
        EXPECT_EQ(ret->table.problem_count, 0);
        h().press(plat::VK_DOWN);
        EXPECT_FALSE(ret->banner_focus);
        // The GST returns now share June as their period, but the next round names the May dates
        // in its request, and named dates win.
        h().press(plat::VK_ESCAPE);
    }
}

TEST_F(GstScreen, ReadyReturnsAndOtherReportsKeepTheBannerKeysOff) {
    struct Case {
        const char* name;
        std::string key;
        int from, to;
        int count;           // the table's problem count
        bool f9_opens_list;  // F9 opens the correction list
    };
    const Case cases[] = {
        {"ready GSTR-1", "gstr1", 20260601, 20260630, 0, true},
        {"ready GSTR-3B", "gstr3b", 20260601, 20260630, 0, true},
        {"trial balance makes no check", "tb", kMayFrom, kMayTo, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScreen* s = open(c.key, c.from, c.to);
        ASSERT_NE(s, nullptr);
        // A count of 0 means the check ran and found nothing, which draws the green text; -1 means
        // the report makes no check, so neither banner text may appear.
        EXPECT_EQ(s->table.problem_count, c.count);
        EXPECT_EQ(h().drawn_text_contains("No correction needed  -  the return is ready"), c.count == 0);
        EXPECT_FALSE(h().drawn_text_contains("correction(s) needed"));
        // With nothing to correct the button is missing from the bar, yet the F9 key itself still
        // opens the list on a GST return.
        EXPECT_EQ(f9_label(s), "");
        h().press(plat::VK_UP);
        EXPECT_FALSE(s->banner_focus);
        h().press(plat::VK_F9);
        ReportScreen* top = h().top<ReportScreen>();
        if (c.f9_opens_list) {
            ASSERT_NE(top, s);
            EXPECT_EQ(top->query.key, "gstfix_list");
            // An empty list still has one row, which carries the message, so a row count of 1 here
            // does not mean one correction.
            ASSERT_EQ(top->table.sections.at(0).rows.size(), 1u);
            EXPECT_EQ(top->table.sections[0].rows[0].cells.at(5), "Nothing to correct");  // after the Sr column
            h().press(plat::VK_ESCAPE);
        } else {
            EXPECT_EQ(top, s);
        }
        h().press(plat::VK_ESCAPE);
    }
}

TEST_F(GstScreen, EnterOnEachCorrectionLineOpensItsCorrection) {
    struct Case {
        const char* name;
        // A pointer to a field of MayVouchers, read in the loop as may.*c.voucher.
        std::int64_t MayVouchers::*voucher;
        std::string code;
        std::string title;   // the screen Enter opens
        std::string master;  // the name in the master form; empty: the voucher opens
    };
    const Case cases[] = {
        {"missing HSN: the item", &MayVouchers::no_hsn, "nohsn", "Stock Item Alteration", "Plain Item"},
        {"invalid GSTIN: the party", &MayVouchers::bad_gstin, "bad_gstin", "Ledger Alteration", "Bad Check Co"},
        {"registered without GSTIN: the party", &MayVouchers::no_gstin, "regular_nogstin", "Ledger Alteration",
         "No Number Co"},
        {"no state: the party", &MayVouchers::no_state, "nostate", "Ledger Alteration", "Stateless Co"},
        {"any other problem: the voucher", &MayVouchers::igst_local, "igst_local", "Voucher Alteration", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScreen* list = open("gstfix");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(cursor_to(list, may.*c.voucher, c.code));
        // The depth is taken with the list on top. If it is 2, Enter must make it 3, and
        // escape_to(depth - 1) then closes both the correction and the list, leaving 1 for the
        // next case.
        const std::size_t depth = h().depth();
        h().press(plat::VK_RETURN);
        ASSERT_EQ(h().depth(), depth + 1);
        EXPECT_EQ(h().top_title(), c.title);
        if (c.master.empty()) {
            auto* v = h().top<classic::VoucherScreen>();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->voucher.id, may.*c.voucher);
        } else {
            auto* form = h().top<FormEditor>();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->values["name"], c.master);
        }
        ASSERT_TRUE(h().escape_to(depth - 1));
    }
}

// A party made unregistered from a date after the sale: the fault is in the
// history's earlier row, so the correction opens the history there.
TEST_F(GstScreen, RegisteredWithoutGstinByDateOpensTheHistoryAtThatRow) {
    // The ledger is Unregistered today, but the sale of 15-May is judged by the history row in
    // force that day, which is Regular without a GSTIN until 20-May.
    const std::int64_t ganesh = party("Ganesh Store", "Sundry Debtors", "Rajasthan", "", "Unregistered",
                                      "0|||Regular|;20260520|||Unregistered|");
    const std::int64_t sale = taxed_sale(20260515, ganesh, widget);
    app().books.open_company(path);  // the App reads the new masters
    ReportScreen* list = open("gstfix");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(cursor_to(list, sale, "regular_nogstin"));
    const std::size_t depth = h().depth();
    h().press(plat::VK_RETURN);
    // Two screens open at once: the ledger form and, on top of it, the history grid. Esc below
    // closes the grid and uncovers the form.
    ASSERT_EQ(h().depth(), depth + 2);
    auto* grid = h().top<GridPopup>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->title_text, "GST details history (each line applies from its date)");
    EXPECT_EQ(grid->cell_text(0, "reg"), "Regular");
    EXPECT_EQ(grid->cur_key, "0:reg");  // the row in force on 15-May
    h().press(plat::VK_ESCAPE);
    auto* form = h().top<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["name"], "Ganesh Store");
}

// The period chosen on one GST return is the one the next opens at while
// the program runs; other reports keep the working period, and dates a
// request names stay.
TEST_F(GstScreen, TheGstReturnsShareTheirPeriod) {
    ReportScreen* first = open("gstr1", kMayFrom, kMayTo);
    ASSERT_NE(first, nullptr);
    // Moving the period on the open screen is what sets the shared period; the first two cases
    // below then name no dates and must open at June.
    h().press(plat::VK_NEXT);  // Page Down: June
    EXPECT_EQ(first->query.from, 20260601);
    // The order of the cases matters: the one that names May is the last GST return, so no later
    // case depends on whether it changes the shared period. The day book, which does not share it,
    // falls back to the working year.
    const struct {
        const char* key;
        int from, to;        // asked for (0: no dates)
        int shown_from, shown_to;
    } cases[] = {
        {"gstr3b", 0, 0, 20260601, 20260630},
        {"gstfix", 0, 0, 20260601, 20260630},
        {"gstr3b", 20260401, 20270331, 20260601, 20260630},  // the working period as a whole
        {"gstr3b", 20260501, 20260531, 20260501, 20260531},  // named dates stay
        {"daybook", 0, 0, 20260401, 20270331},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.from));
        ReportScreen* r = open(c.key, c.from, c.to);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->query.from, c.shown_from);
        EXPECT_EQ(r->query.to, c.shown_to);
    }
}

TEST_F(GstScreen, ReverseChargeLineOffersTheLedgerOrTheVoucher) {
    struct Case {
        const char* name;
        int row;  // of the pop-up menu
        std::string title;
    };
    for (const Case& c : {Case{"the party's GSTIN", 0, "Ledger Alteration"},
                          Case{"the voucher's reverse charge", 1, "Voucher Alteration"}}) {
        SCOPED_TRACE(c.name);
        ReportScreen* list = open("gstfix");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(cursor_to(list, may.rcm, "rcm_nogstin"));
        const std::size_t depth = h().depth();
        h().press(plat::VK_RETURN);
        auto* menu = h().top<MenuScreen>();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->popup);
        EXPECT_EQ(menu->title(), "Correct: reverse charge without GSTIN");
        std::vector<std::string> labels;
        for (const MenuItem& it : menu->items) labels.push_back(it.label);
        EXPECT_EQ(labels, (std::vector<std::string>{"Add the party's GSTIN (ledger)",
                                                    "Open the voucher (set Reverse Charge = No)"}));
        // The menu opens with its first row current, so one Down reaches the second.
        if (c.row == 1) h().press(plat::VK_DOWN);
        h().press(plat::VK_RETURN);
        ASSERT_EQ(h().depth(), depth + 1);  // the menu gave way to the form
        EXPECT_EQ(h().top_title(), c.title);
        if (c.row == 0) {
            auto* form = h().top<FormEditor>();
            ASSERT_NE(form, nullptr);
            // The name of the unregistered buyer on the reverse charge sale.
            EXPECT_EQ(form->values["name"], "Walk-in Buyer");
        } else {
            auto* v = h().top<classic::VoucherScreen>();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->voucher.id, may.rcm);
        }
        ASSERT_TRUE(h().escape_to(depth - 1));
    }
}

TEST_F(GstScreen, GstinNotInForceIsAppliedToAllDatesAtOnce) {
    ReportScreen* list = open("gstfix");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(cursor_to(list, may.late_gstin, "gstin_dates"));
    const std::size_t depth = h().depth();
    h().press(plat::VK_RETURN);
    // The correction is made on the spot: no form opens, and the result shows in the status line
    // alone.
    EXPECT_EQ(h().depth(), depth);
    EXPECT_EQ(h().status(), "GSTIN applied to all dates of Late Registrant");
    EXPECT_FALSE(h().status_error());
    // Before Enter the GSTIN applied from 1-Oct-26; now it is in force on the sale's date, 6-May,
    // as well.
    EXPECT_EQ(app().books.party_gstin(*app().books.ledger_by_id(may.late_party), 20260506), "08AAGFK4321P2Z0");
    // The list was built again without that line.
    EXPECT_FALSE(cursor_to(list, may.late_gstin, "gstin_dates"));
    // Seven lines less the one corrected. The screen was refilled in place, so the pointer to it
    // is still good.
    EXPECT_EQ(list->table.sections.at(0).rows.size(), 6u);
}

// A save that fails leaves the history as it was and says why in red.
TEST_F(GstScreen, GstinNotAppliedWhenTheSaveFails) {
    ReportScreen* list = open("gstfix");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(cursor_to(list, may.late_gstin, "gstin_dates"));
    // A temporary trigger belongs to the SQLite connection that creates it, so it must be made on
    // the App's own connection to hit its save. RAISE(ABORT) undoes the update and returns an
    // error, and nothing of the trigger is written to the books file.
    db::exec_sql(app().books.db,
                 "CREATE TEMP TRIGGER refuse_ledgers BEFORE UPDATE ON ledgers BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::size_t depth = h().depth();
    h().press(plat::VK_RETURN);
    EXPECT_EQ(h().depth(), depth);
    EXPECT_TRUE(h().status_error());
    EXPECT_EQ(h().status().find("GSTIN applied"), std::string::npos) << h().status();
    EXPECT_FALSE(h().status().empty());
    EXPECT_TRUE(cursor_to(list, may.late_gstin, "gstin_dates"));
    // The App's own view of the ledger is checked too: a GSTIN kept there after the refused save
    // would differ from the books.
    EXPECT_EQ(app().books.party_gstin(*app().books.ledger_by_id(may.late_party), 20260506), "");
}

TEST_F(GstScreen, CodeWithoutItsIdFallsBackToTheVoucher) {
    struct Case {
        const char* name;
        std::string link;
        std::string title;  // empty: nothing opens
    };
    const std::string v = std::to_string(may.no_hsn);
    // The parts of a link are voucher, party, item and code, with 0 for an id that is missing. A
    // code that needs the missing id falls back to the voucher, and with voucher 0 as well there
    // is nothing to open.
    const Case cases[] = {
        {"nohsn without item", "gstfix:" + v + ":" + std::to_string(local) + ":0:nohsn", "Voucher Alteration"},
        {"bad_gstin without party", "gstfix:" + v + ":0:0:bad_gstin", "Voucher Alteration"},
        {"rcm_nogstin without party", "gstfix:" + v + ":0:0:rcm_nogstin", "Voucher Alteration"},
        {"missing parts", "gstfix:" + v, "Voucher Alteration"},
        {"no voucher either", "gstfix:0:0:0:nohsn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScreen* list = open("gstfix");
        ASSERT_NE(list, nullptr);
        // The link is replaced in the table on screen, and Enter acts on the row's link as it
        // stands there. The first row serves for every case, since its own correction no longer
        // counts.
        list->table.sections.at(0).rows.at(0).link = c.link;
        list->section_cursor[0] = 0;
        const std::size_t depth = h().depth();
        h().press(plat::VK_RETURN);
        if (c.title.empty()) {
            EXPECT_EQ(h().depth(), depth);
        } else {
            ASSERT_EQ(h().depth(), depth + 1);
            EXPECT_EQ(h().top_title(), c.title);
            ASSERT_NE(h().top<classic::VoucherScreen>(), nullptr);
            EXPECT_EQ(h().top<classic::VoucherScreen>()->voucher.id, may.no_hsn);
        }
        ASSERT_TRUE(h().escape_to(depth - 1));
    }
}

// GSTR-1 drawn at 1280 x 800: the red banner of a month with corrections,
// the same banner with the focus, and the green one of a ready month, against
// committed pictures (KP_UPDATE_FIXTURES=1 writes new ones) and by the
// banner's colours: fill inside the box, the left bar and the outline.
TEST_F(GstScreen, BannerLooksAsCommittedInEachState) {
    // The theme is fixed first because the pictures and the colours below belong to it.
    apply_theme("Kesto", false);
    struct Case {
        const char* name;
        int from, to;
        bool focus;
        int height;                // of the box
        std::array<int, 3> fill;   // inside the box
        std::array<int, 3> bar;    // left bar
        std::array<int, 3> frame;  // outline at the right end
    };
    const Case cases[] = {
        {"gstr1_banner_corrections", kMayFrom, kMayTo, false, 50, {253, 236, 236}, {180, 35, 24}, {180, 35, 24}},
        {"gstr1_banner_focused", kMayFrom, kMayTo, true, 50, {0, 74, 173}, {180, 35, 24}, {180, 35, 24}},
        {"gstr1_banner_ready", 20260601, 20260630, false, 32, {241, 245, 252}, {30, 126, 79}, {218, 226, 238}},
    };
    // top is where the banner's box begins, in pixels from the top of the canvas; the sample
    // points below are measured from it.
    const int W = 1280, H = 800, top = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScreen* s = open("gstr1", c.from, c.to);
        ASSERT_NE(s, nullptr);
        if (c.focus) h().press(plat::VK_UP);
        ASSERT_EQ(s->banner_focus, c.focus);
        plat::Canvas canvas(W, H);
        {
            // At scale 1.0 one layout unit is one pixel, which the fixed sample points need. The
            // inner block ends the Painter before the canvas is read.
            Painter p(canvas, 1.0);
            s->paint(p, plat::Rect{0, 0, W, H});
        }
        // The two states without focus are compared with a picture; the focused one rests on the
        // colour checks below.
        if (!c.focus) {
            EXPECT_TRUE(toolkit_test::matches_golden(canvas, c.name));
        }
        // The canvas is written as a PNG and read back to get at its pixels, and the file is
        // removed as soon as it has been read.
        const std::string png = (h().home() / (std::string(c.name) + ".check.png")).string();
        ASSERT_TRUE(canvas.write_png(png));
        const toolkit_test::PngImage img = toolkit_test::read_png(png);
        std::filesystem::remove(png);
        auto colour_at = [&](int x, int y) {
            const std::uint8_t* px = img.at(x, y);
            return std::array<int, 3>{px[0], px[1], px[2]};
        };
        // Half the height finds the middle of the box: y = 48 + 25 = 73 for a box of 50, and 48 +
        // 16 = 64 for the ready one of 32.
        EXPECT_EQ(colour_at(W - 30, top + c.height / 2), c.fill);       // right of the text
        EXPECT_EQ(colour_at(18, top + c.height / 2), c.bar);
        EXPECT_EQ(colour_at(W - 17, top + c.height / 2), c.frame);
        // The theme colour holds red in its lowest byte, then green, then blue, so it is taken
        // apart in that order to match the pixel: 0x112233 gives {0x33, 0x22, 0x11}.
        const std::array<int, 3> page{static_cast<int>(theme_page & 0xFF), static_cast<int>(theme_page >> 8 & 0xFF),
                                      static_cast<int>(theme_page >> 16 & 0xFF)};
        EXPECT_EQ(colour_at(W / 2, top + c.height + 4), page);  // the gap below
        h().press(plat::VK_ESCAPE);
    }
}

// Every road into the GST reports: the GST Reports menu under Display More
// Reports, the Go To picker, and the drill-downs between the reports.
TEST_F(GstScreen, EveryRoadReachesItsGstReport) {
    // Picks a row by its label and not by its position, so the menus may be reordered. A failed
    // ASSERT leaves just this lambda, not the test, so the callers check the screen they land on.
    auto choose = [&](const std::string& label) {
        auto* menu = h().top<MenuScreen>();
        ASSERT_NE(menu, nullptr);
        for (std::size_t i = 0; i < menu->items.size(); ++i)
            if (menu->items[i].label == label) {
                menu->current = static_cast<int>(i);
                h().press(plat::VK_RETURN);
                return;
            }
        ADD_FAILURE() << "no row " << label << " in " << menu->title();
    };
    struct MenuCase {
        std::string row;
        std::string key;
    };
    for (const MenuCase& c : {MenuCase{"GSTR-1", "gstr1"}, MenuCase{"GSTR-3B", "gstr3b"},
                              MenuCase{"Correction Needed (entries to fix before filing)", "gstfix"},
                              MenuCase{"GST Rate Setup (items and ledgers)", "gstsetup"}}) {
        SCOPED_TRACE("menu: " + c.row);
        const std::size_t depth = h().depth();
        app().push(classic::display_more_reports(app()));
        choose("GST Reports");
        EXPECT_EQ(h().top_title(), "GST Reports");
        choose(c.row);
        ReportScreen* s = h().top<ReportScreen>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->query.key, c.key);
        // An unknown report could still open as a screen, so the key alone is not enough: the
        // notes must not say it is not available, and no error may be set.
        EXPECT_TRUE(s->table.notes.empty() || s->table.notes[0].find("not available") == std::string::npos);
        EXPECT_TRUE(s->error_text.empty()) << s->error_text;
        ASSERT_TRUE(h().escape_to(depth));
    }
    for (const MenuCase& c : {MenuCase{"GSTR-1", "gstr1"}, MenuCase{"GSTR-3B", "gstr3b"},
                              MenuCase{"GST Correction Needed", "gstfix"}, MenuCase{"GST Rate Setup", "gstsetup"}}) {
        SCOPED_TRACE("Go To: " + c.row);
        const std::size_t depth = h().depth();
        // Alt+G opens the picker, the typed text narrows it and Enter takes the match. Its labels
        // differ from those of the menu for the correction list and the rate setup.
        h().alt('G');
        h().type(c.row);
        h().press(plat::VK_RETURN);
        ReportScreen* s = h().top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h().status();
        EXPECT_EQ(s->query.key, c.key);
        ASSERT_TRUE(h().escape_to(depth));
    }

    // Drill-downs: the report, the row whose first cell (or the one after Sr) begins so,
    // and the report key (or voucher) Enter opens.
    struct Drill {
        std::string key;
        std::string row;
        std::string opens;  // report key; "voucher" for a voucher
        std::string sub;
    };
    const Drill drills[] = {
        {"gstr1", "4A, 4B, 6B, 6C", "gstr1sec", "b2b"},
        {"gstr1", "12 - HSN-wise summary: B2C", "gstr1sec", "hsnb2c"},
        {"gstr1", "13 - Documents issued", "gstr1sec", "docs"},
        {"gstr1sec", "", "voucher", ""},
        {"gstr3b", "3.1(a)", "gstr1", ""},
        {"cmp08", "", "daybook", "Sales"},
        {"dashboard", "Output tax (on sales)", "gstr3b", ""},
        {"dashboard", "Net GST payable", "gstr3b", ""},
    };
    for (const Drill& d : drills) {
        SCOPED_TRACE(d.key + " > " + d.row);
        const std::size_t depth = h().depth();
        // The request is built here and not through open(), because a section report also needs
        // its sub key and the dashboard is not yet a ReportScreen when it is pushed.
        ReportOpen o;
        o.key = d.key;
        o.from = kMayFrom;
        o.to = kMayTo;
        if (d.key == "gstr1sec") o.sub = "b2b";
        app().push(classic_report_screen(app(), o));
        while (!h().top<ReportScreen>()) h().advance(50);  // the dashboard works its figures out first
        ReportScreen* s = h().top<ReportScreen>();
        ASSERT_NE(s, nullptr);
        s->refresh();
        ASSERT_FALSE(s->table.sections.empty()) << s->error_text;
        int si = 0, row = -1;
        for (std::size_t k = 0; k < s->table.sections.size() && row < 0; ++k)
            for (std::size_t i = 0; i < s->table.sections[k].rows.size(); ++i) {
                const RRow& r = s->table.sections[k].rows[i];
                // A starts-with test on the first two cells at most, with the minimum guarding
                // rows that have fewer. An empty name fits any cell, so it selects the first row
                // that has a link.
                const bool named = std::any_of(r.cells.begin(), r.cells.begin() + std::min<std::size_t>(r.cells.size(), 2),
                                               [&](const std::string& c) { return c.rfind(d.row, 0) == 0; });
                // Rows without a link lead nowhere on Enter, so they are passed over even when
                // their text matches.
                if (named && !r.link.empty()) {
                    si = static_cast<int>(k);
                    row = static_cast<int>(i);
                    break;
                }
            }
        ASSERT_GE(row, 0);
        // The screen keeps its place in three fields, and all must point at the same row before
        // Enter: the active section, that section's cursor and the position among all lines. The
        // last is found by counting: a row that all_lines() gives third gets flat_cursor 2.
        s->active_section = si;
        s->section_cursor[static_cast<std::size_t>(si)] = row;
        s->flat_cursor = 0;
        for (const auto& [ls, lr] : s->all_lines()) {
            if (ls == si && lr == row) break;
            ++s->flat_cursor;
        }
        // Copied before Enter, to be compared afterwards with the id of the voucher that opened.
        const std::string link = s->table.sections[static_cast<std::size_t>(si)].rows[static_cast<std::size_t>(row)].link;
        h().press(plat::VK_RETURN);
        if (d.opens == "voucher") {
            auto* v = h().top<classic::VoucherScreen>();
            ASSERT_NE(v, nullptr) << h().top_title();
            EXPECT_EQ("voucher:" + std::to_string(v->voucher.id), link);
        } else {
            ReportScreen* next = h().top<ReportScreen>();
            ASSERT_NE(next, nullptr);
            // When Enter does nothing the old report is still on top, so a different screen is
            // required before its key is checked.
            ASSERT_NE(next, s) << link;
            EXPECT_EQ(next->query.key, d.opens);
            EXPECT_EQ(next->query.sub, d.sub);
            EXPECT_TRUE(next->error_text.empty()) << next->error_text;
        }
        ASSERT_TRUE(h().escape_to(depth));
    }
}

}  // namespace
