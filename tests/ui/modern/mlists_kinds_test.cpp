// The seven document lists: each one's title, columns, cards, the entries it
// lists and leaves to another list, its new-entry opener (button, Alt+N,
// Insert) and the keys it leaves alone; the search over party and number;
// reloading; scrolling; totals that do not wrap; reading a large period in
// steps behind the progress screen; and no statement in a frame once loaded.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/painter.h"
#include "app/progress_screen.h"
#include "platform/canvas.h"
#include "foundation/dates.h"
#include "tests/ui/modern/mlists_fixture.h"
#include "ui/modern/txn_list.h"

namespace mlists_test {
namespace {

using mui::TxnList;

// The two helpers reach the list on screen through the test harness, so the tests below drive the
// real screen and check both its loaded rows and the text it drew.
class MListsKinds : public MListsApp {
protected:
    // Gives null when the top screen is of another type. A test with the progress screen over the
    // list therefore has to use h.find, which also looks below the top.
    TxnList* list() { return h.top<TxnList>(); }
    // Types into the search field, replacing what it held.
    void search(const std::string& text) {
        // The old text is cleared in the field itself, without a key press, and an empty text then
        // types nothing. After search("") the list has only the repaint in which to notice that
        // its search changed.
        list()->kit.focus_key("q");
        list()->kit.find("q")->text.clear();
        h.type(text);
        h.repaint();
    }
};

// What one kind of list has to draw. Texts in columns, cards and listed must appear at least once,
// those in not_listed not at all. The opener is the line that a new entry leaves in the log, where
// id 0 stands for a new one: "doc 1 0" is document kind 1, no entry yet.
struct KindCase {
    const char* key;
    const char* title;
    const char* button;
    std::vector<std::string> columns;
    std::vector<std::string> cards;  // labels, then the Total card's amount last
    std::vector<std::string> listed;
    std::vector<std::string> not_listed;
    const char* opener;
};

// All seven kinds are read from the same June entries, so an entry put in the wrong list shows up
// twice: as a text that should not be there and as a wrong count or sum. The purchase total of
// 500.00, for example, would grow by 1,000.00 if the rent bill were counted in it.
TEST_F(MListsKinds, EachListShowsItsKindAndOpensItsNewEntry) {
    fill_june();
    const std::vector<std::string> document = {"Date", "No.", "Party", "Amount", "Balance", "Status"};
    const std::vector<std::string> payment = {"Date", "No.", "Party", "Mode", "Against", "Amount"};
    // The amounts serve as evidence too. Expenses must come to 1,030.00 over two entries; with the
    // laptop's 50,000.00 among them both the card and the count would be wrong.
    const KindCase cases[] = {
        {"sale", "Sale Invoices", "+ Add Sale", document, {"Total (2)", "Received", "Balance due", "\u20b9 500.00"},
         {"\u20b9 200.00", "\u20b9 300.00", "Ravi Traders"}, {"Mohan Supplies", "\u20b9 100.00"}, "doc 0 0"},
        {"purchase", "Purchase Bills", "+ Add Purchase", document, {"Total (1)", "Paid", "Balance due", "\u20b9 500.00"},
         {"Mohan Supplies", "Partial"}, {"Shop Rent  (Mohan Supplies)", "\u20b9 1,000.00", "\u20b9 50,000.00"},
         "doc 1 0"},
        {"salert", "Sale Return / Credit Note", "+ Add Sale Return", document, {"Total (1)", "\u20b9 100.00"},
         {"Ravi Traders"}, {"Received", "Balance due", "Mohan Supplies"}, "doc 2 0"},
        {"purrt", "Purchase Return / Debit Note", "+ Add Purchase Return", document, {"Total (1)", "\u20b9 50.00"},
         {"Mohan Supplies"}, {"Balance due", "Ravi Traders"}, "doc 3 0"},
        // The staff member's receipt is a journal, merged in date order,
        // with who made it after its mode.
        {"payin", "Payment-In", "+ Add Payment-In", payment, {"Total (3)", "\u20b9 410.00"},
         {"Through Sunil Staff  (by Sunil Staff)", "On account: 40.00", "Against Sale 2: 300.00"},
         {"Balance", "Status", "Mohan Supplies"}, "money in 0 0"},
        // The tea paid straight to its expense ledger is no party's payment.
        {"payout", "Payment-Out", "+ Add Payment-Out", payment, {"Total (1)", "\u20b9 250.00"},
         {"Mohan Supplies", "On account: 250.00"}, {"Tea & Snacks", "Ravi Traders"}, "money out 0 0"},
        // The expense bill shows its head and supplier; the asset bill is in
        // neither list.
        {"expenses", "Expenses", "+ Add Expense", {"Date", "No.", "Category", "Amount"},
         {"Total (2)", "\u20b9 1,030.00"}, {"Shop Rent  (Mohan Supplies)", "Tea & Snacks"},
         {"Laptop", "\u20b9 50,000.00", "Party", "Balance", "Ravi Traders"}, "expense bill 0"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.key);
        show(c.key);
        ASSERT_NE(list(), nullptr);
        EXPECT_EQ(h.top_title(), c.title);
        EXPECT_EQ(list()->kind, c.key);
        for (const std::string& s : c.columns) EXPECT_GE(count_drawn(s), 1) << s;
        for (const std::string& s : c.cards) EXPECT_GE(count_drawn(s), 1) << s;
        for (const std::string& s : c.listed) EXPECT_GE(count_drawn(s), 1) << s;
        // A label that belongs to another kind counts as a failure here. The return lists, for
        // instance, have no "Balance due" card, and the expense list has no "Party" column.
        for (const std::string& s : c.not_listed) EXPECT_EQ(count_drawn(s), 0) << s;
        // Every row has its three buttons.
        EXPECT_EQ(count_drawn("View"), static_cast<int>(list()->rows.size()));
        EXPECT_EQ(count_drawn("Share"), static_cast<int>(list()->rows.size()));
        // At 1280 pixels the buttons stay inside the table card.
        for (const auto& t : drawn("Share")) EXPECT_LE(t.rect.x2, 1280 - 20);

        // Drops the calls of the kind before this one; the comparison below wants exactly three
        // entries, one each from the button, Alt+N and Insert.
        log.calls.clear();
        ASSERT_TRUE(click_text(c.button));
        h.press('N', false, true);
        h.press(plat::VK_INSERT);
        // The second and third opener can work only while the list is still the top screen, so
        // this part depends on hooks that record the call and push no form.
        EXPECT_EQ(log.calls, std::vector<std::string>(3, c.opener));
        // Keys the list leaves to others.
        for (const Key& k : {key_of('N', true), key_of('N', true, true), key_of(plat::VK_INSERT, false, true),
                             key_of('R', true, true)})
            EXPECT_FALSE(list()->on_key(k)) << k.vk << (k.ctrl ? " ctrl" : "") << (k.alt ? " alt" : "");
    }
}

// The order is checked on the payment list because it merges two sources, receipts and a journal.
// Sorting each source alone would not put the journal of 6 June above the receipt of the same day.
TEST_F(MListsKinds, RowsAreNewestFirstWithTiesByLaterEntryFirst) {
    fill_june();
    show("payin");
    const std::vector<quick::Txn>& rows = list()->rows;
    ASSERT_EQ(rows.size(), 3u);
    // Two entries of 6 June: the later one (the staff member's journal) first.
    EXPECT_EQ(rows[0].id, staff_receipt);
    // The base tells the merged journal from an ordinary receipt, although both stand in the same
    // list.
    EXPECT_EQ(rows[0].base, "Journal");
    EXPECT_EQ(rows[1].id, receipt);
    EXPECT_EQ(rows[2].date, 20260605);
    // The whole row from left to right, buttons included. The Against cell shows the first part,
    // 70.00 on account, and "+1" for one more that has no room.
    EXPECT_EQ(row_with("Through Sunil Staff  (by Sunil Staff)"),
              (std::vector<std::string>{"6-Jun-26", "1", "Ravi Traders", "Through Sunil Staff  (by Sunil Staff)",
                                        "On account: 70.00  +1", "\u20b9 70.00", "View", "Edit", "Share"}));
}

// A saved document's form as the document forms open it: in view mode,
// with the action that leaves it.
class ViewModeForm : public mui::MScreen {
public:
    // The edit action keeps a reference to the log and a pointer to this form, so the log has to
    // outlive the form. The tests pass the fixture's own log.
    explicit ViewModeForm(std::vector<std::string>& log) {
        title_text = "Document";
        kit.view = true;
        // Does the two things a test can see afterwards: it clears the view flag and adds "edit"
        // behind the opener's own line, which also proves that the form was opened first and
        // edited second.
        kit.on_edit = [this, &log] {
            kit.view = false;
            log.push_back("edit");
        };
    }
    void draw(Painter&, const plat::Rect&) override {}
};

// The cell's text picks out the row, so it must be one that a single row of that section shows.
// The calls are compared whole, in order.
struct OpenCase {
    const char* section;
    const char* cell;   // a cell of the row
    const char* click;  // the cell itself, "View" or "Edit"
    std::vector<std::string> calls;
};

// A click on a cell and a click on View must give the same call; Edit adds a step only where the
// opened form is a document with an edit action.
TEST_F(MListsKinds, RowsOpenInTheirFormsAndEditLeavesViewMode) {
    fill_june();
    // The ids are given out by the database when June is filled, so the expected lines can be
    // built only after fill_june().
    const std::string sale1 = std::to_string(sale_unpaid), rent = std::to_string(rent_bill),
                      cash_in = std::to_string(receipt), tea_id = std::to_string(tea);
    const OpenCase cases[] = {
        {"sale", "1-Jun-26", "1-Jun-26", {"doc 0 " + sale1}},
        {"sale", "1-Jun-26", "View", {"doc 0 " + sale1}},
        {"expenses", "Shop Rent  (Mohan Supplies)", "Shop Rent  (Mohan Supplies)", {"expense bill " + rent}},
        {"payin", "On account: 40.00", "View", {"money in " + cash_in + " 0"}},
        {"expenses", "Tea & Snacks", "Tea & Snacks", {"money expense " + tea_id + " 0"}},
        // Edit opens the document and takes it out of view mode at once.
        {"sale", "1-Jun-26", "Edit", {"doc 0 " + sale1, "edit"}},
        {"payin", "On account: 40.00", "Edit", {"money in " + cash_in + " 0"}},
    };
    // Replaces the recording hook by one that also pushes a form, because Edit needs an opened
    // form whose action it can run. Payments and expense bills keep their hooks, so Edit on a
    // receipt expects the opening call alone.
    mui::hooks().new_doc = [this](App& a, int kind, std::int64_t id) {
        log.calls.push_back("doc " + std::to_string(kind) + " " + std::to_string(id));
        a.push(std::make_unique<ViewModeForm>(log.calls));
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.cell + " " + c.click);
        show(c.section);
        log.calls.clear();
        ASSERT_TRUE(click_in_row(c.cell, c.click));
        EXPECT_EQ(log.calls, c.calls);
        // Rows that are not documents leave no such form on top and skip this part. Where there is
        // one, it is popped so that the next case starts from the list again.
        if (auto* form = h.top<ViewModeForm>()) {
            EXPECT_EQ(form->kit.view, std::string(c.click) != "Edit") << "only Edit leaves view mode";
            h.app().pop();
        }
    }
}

// The shown figure is used twice: for the number of rows found and for the count in the Total
// card, whose amount must follow the search as well.
struct SearchCase {
    const char* name;
    const char* typed;
    int shown;
    const char* total;
};

// The text searched is the party, one blank and the number, such as "Ravi Traders 1". "traders 1"
// is a piece of it and matches; "ravi 1" is not, since "Traders" stands between.
TEST_F(MListsKinds, SearchMatchesPartyBlankNumberAsOnePiece) {
    fill_june();
    show("sale");
    // The order of the cases matters, because each starts from the result of the one before. Going
    // from "traders 1" to "traders" must bring back the second row, which a list that filtered
    // only its shown rows could not do.
    const SearchCase cases[] = {
        {"empty", "", 2, "\u20b9 500.00"},
        {"party, any case", "rAVI", 2, "\u20b9 500.00"},
        {"number alone", "2", 1, "\u20b9 300.00"},
        {"spans party and number", "traders 1", 1, "\u20b9 200.00"},
        {"shortened again", "traders", 2, "\u20b9 500.00"},
        {"grown again", "traders 2", 1, "\u20b9 300.00"},
        {"blanks around ignored", "  ders 2  ", 1, "\u20b9 300.00"},
        {"two pieces do not match", "ravi 1", 0, "\u20b9 0.00"},
        {"nothing", "zzz", 0, "\u20b9 0.00"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        search(c.typed);
        EXPECT_EQ(list()->shown().size(), static_cast<std::size_t>(c.shown));
        EXPECT_EQ(count_drawn("Total (" + std::to_string(c.shown) + ")"), 1);
        EXPECT_GE(count_drawn(c.total), 1);
        // The same line serves an empty period and a search without a match, so it must be there
        // exactly when no row is shown.
        EXPECT_EQ(count_drawn("Nothing in this period - choose another period, or add one."), c.shown == 0 ? 1 : 0);
        EXPECT_EQ(list()->rows.size(), 2u) << "the search never changes the loaded rows";
    }
}

// The columns are measured from the rows the search shows, found with them
// (not at every frame): a sale of a much larger amount widens them once the
// list is read again while the search shows it; the search that hides it
// gives back the columns of the rows without it.
TEST_F(MListsKinds, ColumnsFollowTheLoadAndTheSearch) {
    // Finds the header line by the height of "Date" and collects the left edges of the texts at
    // that height. Texts left of the sidebar's edge are dropped, as they may share the height
    // without being columns.
    const auto header_xs = [this] {
        std::vector<int> out;
        const auto head = drawn("Date");
        if (head.empty()) return out;
        for (const auto& item : h.drawn_text_items())
            if (item.rect.y1 == head.front().rect.y1 && item.rect.x1 >= h.app().sidebar_w) out.push_back(item.rect.x1);
        // Sorted so that two results compare by position and not by the order of drawing.
        std::sort(out.begin(), out.end());
        return out;
    };
    fill_june();
    show("sale");
    const std::vector<int> plain = header_xs();
    // Without "Date" on the page the helper returns an empty list, and two empty lists would
    // compare equal; this makes sure that columns were really found.
    ASSERT_GE(plain.size(), 4u);
    search("traders 1");
    const std::vector<int> one = header_xs();
    search("");
    EXPECT_EQ(header_xs(), plain);

    doc(quick::kSale, ravi, 20260614, 1000, 9999999);
    h.repaint();
    EXPECT_EQ(header_xs(), plain) << "a paint keeps the loaded rows";
    h.press('R', true);
    h.repaint();
    const std::vector<int> wide = header_xs();
    EXPECT_NE(wide, plain);
    // The wanted columns are pointers to the measurements above. For "traders 1" that is the one
    // taken before the large sale existed: the same rows must give the same columns, whatever else
    // is loaded.
    struct Case {
        const char* typed;
        const std::vector<int>* want;
    };
    const Case cases[] = {{"traders 1", &one}, {"traders", &wide}, {"", &wide}, {"traders 1", &one}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        search(c.typed);
        EXPECT_EQ(header_xs(), *c.want);
    }
}

TEST_F(MListsKinds, EmptyPeriodShowsZeroCardsHeaderAndTheEmptyLine) {
    show("sale");
    for (const char* s : {"Total (0)", "Received", "Balance due", "Date", "Status",
                          "Nothing in this period - choose another period, or add one."})
        EXPECT_EQ(count_drawn(s), 1) << s;
    // One zero for each of the three cards: Total, Received and Balance due.
    EXPECT_EQ(count_drawn("\u20b9 0.00"), 3);
}

TEST_F(MListsKinds, ReloadsOnCtrlRAndRefreshNotOnPaint) {
    fill_june();
    show("sale");
    ASSERT_EQ(list()->rows.size(), 2u);
    doc(quick::kSale, ravi, 20260612, 1, 700);
    h.repaint();
    EXPECT_EQ(list()->rows.size(), 2u) << "a paint keeps the loaded rows";
    h.press('R', true);
    h.repaint();
    EXPECT_EQ(list()->rows.size(), 3u);
    doc(quick::kSale, ravi, 20260613, 1, 800);
    list()->refresh();
    h.repaint();
    EXPECT_EQ(list()->rows.size(), 4u);
}

// The period at the start covers April as well as June, hence three rows. "This Month" leaves the
// two of June, so the April sale shows whether the list was read again.
TEST_F(MListsKinds, PeriodChangeReloads) {
    fill_june();
    doc(quick::kSale, ravi, 20260420, 1, 900);  // April
    show("sale");
    EXPECT_EQ(list()->rows.size(), 3u);
    list()->kit.focus_key("period");
    h.type("This Month");
    h.press(plat::VK_RETURN);
    h.repaint();
    EXPECT_EQ(list()->kit.value("period"), "This Month");
    EXPECT_EQ(list()->rows.size(), 2u);
}

// With 22 rows of 38 pixels the rows alone need 836 pixels, more than the 800 of the window, so
// there is something to scroll. A limit that is a multiple of 38 lets the last position begin with
// a full row.
TEST_F(MListsKinds, WheelScrollsByRowsWithinTheLimit) {
    fill_june();
    for (int i = 0; i < 20; ++i) doc(quick::kSale, ravi, 20260611, 1, 10 + i);
    show("sale");
    TxnList* l = list();
    ASSERT_EQ(l->rows.size(), 22u);
    const int first_row_y = drawn("Date").front().rect.y1 + 38;
    ASSERT_GT(l->scroll_max, 0);
    EXPECT_EQ(l->scroll_max % 38, 0);
    // A scroll of 75 pixels starts at the second row (75 / 38 = 1).
    l->scroll = 75;
    h.repaint();
    const std::string second_number = l->rows[1].number;
    EXPECT_EQ(row_with(date_text(l->rows[1].date)).at(1), second_number);
    // The same number may be drawn elsewhere on the page, so one text within about half a row of
    // the first row's place is enough.
    bool second_on_top = false;
    for (const auto& t : drawn(second_number))
        if (std::abs(t.rect.y1 - first_row_y) < 20) second_on_top = true;
    EXPECT_TRUE(second_on_top);
    // The wheel stops at the limit.
    for (int i = 0; i < 40; ++i) h.wheel(-120);
    EXPECT_EQ(l->scroll, l->scroll_max);
}

// Each amount is 6148914691236517204. Two make 12297829382473034408, above the 64-bit limit of
// 9223372036854775807, so a 64-bit sum would turn negative.
TEST_F(MListsKinds, CardTotalsDoNotWrapRound) {
    show("sale");
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 3 * 2;  // two of them pass the 64-bit limit
    std::vector<quick::Txn> rows(2);
    for (int i = 0; i < 2; ++i) {
        rows[i].id = 900 + i;
        rows[i].date = 20260601;
        rows[i].number = std::to_string(i + 1);
        rows[i].party = "Huge Buyer";
        rows[i].amount = big;
        rows[i].pending = big;
        rows[i].status = "Unpaid";
    }
    // Puts the rows in directly, without the database, and with no notes for them.
    list()->set_rows(rows, {});
    h.repaint();
    const std::string held = mui::money_text(9000000000000000000LL);
    // The list keeps the exact sum in 128 bits; the limit applies only to the text on the cards.
    EXPECT_EQ(list()->total_amount(), static_cast<__int128>(big) * 2);
    EXPECT_EQ(count_drawn(held), 2) << "Total and Balance due are held at the figures' limit, not wrapped";
    EXPECT_EQ(count_drawn("\u20b9 0.00"), 1);  // Received
}

TEST_F(MListsKinds, LargePeriodIsReadInStepsBehindTheProgressScreen) {
    fill_june();
    const std::int64_t old_limit = mui::txn_list_step_vouchers();
    // With a limit of 1 the few entries of June already count as a large period. The limit lives
    // outside the list and would also change the tests that run after this one, so the old value
    // is kept.
    mui::txn_list_step_vouchers() = 1;
    h.app().show_section("payin");
    h.repaint();
    EXPECT_NE(h.top<ProgressScreen>(), nullptr) << "the reading runs behind the progress screen, not in the paint";
    TxnList* l = h.find<TxnList>();
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->loaded);
    EXPECT_TRUE(h.drawn_text_contains("Reading the documents..."));
    EXPECT_FALSE(h.drawn_text_contains("Nothing in this period")) << "an unread list is not an empty one";
    // Lets time pass until the progress screen closes, but for 50 rounds at most, so a reading
    // that never ends fails the check below instead of hanging the test.
    for (int i = 0; i < 50 && h.top<ProgressScreen>(); ++i) h.advance(50);
    mui::txn_list_step_vouchers() = old_limit;
    ASSERT_EQ(h.top<ProgressScreen>(), nullptr);
    h.repaint();
    EXPECT_TRUE(l->loaded);
    EXPECT_EQ(l->rows.size(), 3u);
    // The notes belong to the rows by position, so reading in steps must bring as many of them as
    // rows.
    EXPECT_EQ(l->notes.size(), 3u);
    EXPECT_EQ(count_drawn("Total (3)"), 1);
}

TEST_F(MListsKinds, StoppedReadingSaysSoAndCtrlRReadsAgain) {
    fill_june();
    const std::int64_t old_limit = mui::txn_list_step_vouchers();
    mui::txn_list_step_vouchers() = 1;
    h.app().show_section("sale");
    h.repaint();
    ProgressScreen* ps = h.top<ProgressScreen>();
    ASSERT_NE(ps, nullptr);
    // Ends the progress screen as unsuccessful with no message of its own, which leaves it to the
    // list to say what happened.
    ps->finish(false, "");
    h.repaint();
    TxnList* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->loaded) << "a stopped reading is not started again by the next paint";
    EXPECT_EQ(count_drawn("Stopped - the documents were not read. Ctrl+R reads them again."), 1);
    EXPECT_EQ(count_drawn("Nothing in this period - choose another period, or add one."), 0);
    // Put back before Ctrl+R, so that the new reading is done at once and a single repaint shows
    // the rows.
    mui::txn_list_step_vouchers() = old_limit;
    h.press('R', true);
    h.repaint();
    EXPECT_EQ(l->rows.size(), 2u);
    EXPECT_EQ(count_drawn("Stopped - the documents were not read. Ctrl+R reads them again."), 0);
}

// The list is called directly and paints on a canvas of the test's own, so the count holds its
// statements and not those of the frame around it.
TEST_F(MListsKinds, NoStatementInHoverWheelSearchOrRepaintFrames) {
    fill_june();
    for (int i = 0; i < 20; ++i) money("in", ravi, 100 + i, 20260612);
    for (const char* key : {"payin", "expenses", "sale"}) {
        SCOPED_TRACE(key);
        show(key);
        TxnList& l = *list();
        plat::Canvas canvas(1048, 800);
        const plat::Rect rc{0, 52, 1048, 800};
        const auto paint = [&] {
            Painter p(canvas, 1.0);
            l.paint(p, rc);
        };
        const auto type = [&](const std::string& text) {
            for (char c : text) {
                Key k;
                k.ch = static_cast<char16_t>(c);
                l.key(k);
                paint();
            }
        };
        l.kit.focus_key("q");
        // Counting starts only now, after show() has loaded the list; the statements of the
        // loading are allowed.
        modern_test::StatementCount statements(h.app().books.db.handle());
        for (int i = 0; i < 3; ++i) paint();
        // Steps of 19 pixels are half a row of 38, so no row in the stretch is passed over.
        for (int y = 270; y < 600; y += 19) {
            l.hover(300, y);
            paint();
        }
        l.wheel(-120);
        paint();
        l.wheel(120);
        paint();
        type("ravi");
        for (int i = 0; i < 4; ++i) {
            l.key(key_of(plat::VK_BACK));
            paint();
        }
        EXPECT_EQ(statements.count(), 0);
        // Four letters and four backspaces end at an empty field.
        EXPECT_EQ(l.kit.value("q"), "");
    }
}

}  // namespace
}  // namespace mlists_test
