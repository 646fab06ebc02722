// The Cash & Bank section: which accounts it lists and how, the chosen
// account's entries with their running balance, the clicks on the cards,
// viewing that writes nothing, no statement in a frame, balances beyond the
// 64-bit range, and a long account read behind the progress screen.
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/progress_screen.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "quick/meta.h"
#include "tests/ui/modern/mcash_fixture.h"
#include "ui/modern/bank_form.h"
#include "ui/modern/cash_bank.h"
#include "ui/modern/cash_book.h"
#include "ui/modern/helpers.h"
#include "ui/modern/look.h"
#include "ui/modern/party_form.h"

namespace mcash_test {
namespace {

using CashBankScreen = McashApp;

// Viewing the section never changes the books: the seeded "Bank Account"
// nobody used is only left off the list, and is listed again once it is
// used in any way.
TEST_F(CashBankScreen, TheUnusedBankAccountIsLeftOffAndKept) {
    const std::int64_t seeded = make_ledger("Bank Account", "Bank Accounts");
    sqlite3* db = books().db.handle();
    struct Case {
        const char* name;
        std::function<void()> use;   // makes the ledger used
        std::function<void()> undo;  // makes it unused again (may be empty)
        bool listed;
    };
    const std::vector<Case> cases = {
        {"unused", [] {}, {}, false},
        {"an account number",
         [&] {
             quick::Bank b = quick::load_bank(books(), seeded);
             b.account_no = "0001234";
             quick::save_bank(books(), b);
         },
         [&] {
             quick::Bank b = quick::load_bank(books(), seeded);
             b.account_no.clear();
             quick::save_bank(books(), b);
         },
         true},
        {"UPI comes in",
         [&] {
             quick::Bank b = quick::load_bank(books(), seeded);
             b.upi = true;
             b.upi_id = "shop@upi";
             quick::save_bank(books(), b);
         },
         [&] {
             quick::Bank b = quick::load_bank(books(), seeded);
             b.upi = false;
             b.upi_id.clear();
             quick::save_bank(books(), b);
         },
         true},
        {"an opening balance",
         [&] {
             quick::Bank b = quick::load_bank(books(), seeded);
             b.opening = 50000;
             quick::save_bank(books(), b);
         },
         [&] {
             quick::Bank b = quick::load_bank(books(), seeded);
             b.opening = 0;
             quick::save_bank(books(), b);
         },
         true},
        {"an entry", [&] { classic("Contra", 20260510, {{seeded, 10000}, {cash(), -10000}}); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.use();
        const int before = sqlite3_total_changes(db);
        mui::CashBank& s = show<mui::CashBank>("cashbank");
        h.move(h.app().sidebar_w + 150, 140);
        h.wheel(-120);
        h.repaint();
        EXPECT_EQ(sqlite3_total_changes(db), before) << "viewing wrote to the books";
        ASSERT_TRUE(books().ledger_by_id(seeded));
        EXPECT_EQ(books().ledger_name(seeded), "Bank Account");
        const bool listed = std::any_of(s.accounts.begin(), s.accounts.end(),
                                        [&](const mui::CashAccount& a) { return a.ledger == seeded; });
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(count_drawn("Bank Account") > 0, c.listed);
        if (c.undo) c.undo();
    }
}

// Every kind of money account on its card under its heading, with the
// card's second line.
TEST_F(CashBankScreen, AccountsAreListedByKindWithTheirSecondLine) {
    make_ledger("Petty Cash", "Cash-in-Hand");
    const std::int64_t drawer = make_ledger("Counter Drawer", "Cash-in-Hand");
    books().set_meta("qpac." + std::to_string(drawer), "1");  // a staff account under Cash-in-Hand is cash
    make_bank("HDFC Current", "50100234", true, "shop@hdfc");
    make_bank("SBI Savings");
    make_ledger("Axis OD", "Bank OD A/c");
    make_party("Ravi Runner", true);
    show<mui::CashBank>("cashbank");

    struct Case {
        const char* name;
        const char* note;
        const char* heading;
    };
    const Case cases[] = {
        {"Cash", "Cash in hand", "CASH IN HAND"},
        {"Petty Cash", "Cash in hand", "CASH IN HAND"},
        {"Counter Drawer", "Cash in hand", "CASH IN HAND"},
        {"HDFC Current", "A/c 50100234  |  UPI shop@hdfc", "BANK ACCOUNTS"},
        {"SBI Savings", "Bank", "BANK ACCOUNTS"},
        {"Axis OD", "Bank", "BANK ACCOUNTS"},
        {"Ravi Runner", "Staff account", "STAFF PAYMENT ACCOUNTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto name = drawn(c.name);
        ASSERT_EQ(name.size(), 1u);
        bool note_below = false;
        for (const auto& t : drawn(c.note))
            note_below = note_below || (t.rect.x1 == name[0].rect.x1 && t.rect.y1 == name[0].rect.y1 + 22);
        EXPECT_TRUE(note_below);
        // The nearest heading above the card is its kind's.
        int nearest = -1;
        std::string heading;
        for (const char* k : {"CASH IN HAND", "BANK ACCOUNTS", "STAFF PAYMENT ACCOUNTS"})
            for (const auto& t : drawn(k))
                if (t.rect.y1 < name[0].rect.y1 && t.rect.y1 > nearest) {
                    nearest = t.rect.y1;
                    heading = k;
                }
        EXPECT_EQ(heading, c.heading);
    }
    // Four cards to a line: the fourth cash card would start a new line, the
    // three here share one.
    EXPECT_EQ(drawn("Cash")[0].rect.y1, drawn("Counter Drawer")[0].rect.y1);
}

// The chosen account's entries, newest first, named as the Modern lists name
// them, with money in, money out and the balance after each entry.
TEST_F(CashBankScreen, EntriesShowTheRunningBalanceNewestFirst) {
    Ledger c = *books().ledger_by_id(cash());
    c.opening = 100000;  // 1,000.00
    books().save_ledger(c);
    const std::int64_t hdfc = make_bank("HDFC Current");
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    const std::int64_t rent = make_ledger("Shop Rent", "Indirect Expenses");
    const std::int64_t asha = make_party("Asha Traders");
    const std::int64_t kiran = make_party("Kiran Supplies");
    classic("Receipt", 20260510, {{cash(), 500000}, {sales, -500000}});
    quick_money("in", asha, 120000, cash(), 20260512);
    quick_money("out", kiran, 70000, cash(), 20260520);
    classic("Contra", 20260601, {{hdfc, 200000}, {cash(), -200000}});
    classic("Payment", 20260610, {{rent, 450000}, {cash(), -450000}});
    classic("Payment", 20260612, {{rent, 30000}, {cash(), -30000}});
    quick_money("expense", rent, 10000, cash(), 20260613);
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    ASSERT_EQ(s.chosen, cash());

    struct Case {
        const char* date;
        std::vector<std::string> cells;  // type, party, money in, money out, balance (the number left out)
    };
    const Case cases[] = {
        {"13-Jun-26", {"Expense", "Shop Rent", "", "100.00", "400.00 Cr"}},
        {"12-Jun-26", {"Payment-Out", "Shop Rent", "", "300.00", "300.00 Cr"}},
        {"10-Jun-26", {"Payment-Out", "Shop Rent", "", "4,500.00", "0.00 Dr"}},
        {"1-Jun-26", {"Transfer", "HDFC Current", "", "2,000.00", "4,500.00 Dr"}},
        {"20-May-26", {"Payment-Out", "Kiran Supplies", "", "700.00", "6,500.00 Dr"}},
        {"12-May-26", {"Payment-In", "Asha Traders", "1,200.00", "", "7,200.00 Dr"}},
        {"10-May-26", {"Payment-In", "Counter Sales", "5,000.00", "", "6,000.00 Dr"}},
    };
    int last_y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const auto at = drawn(c.date);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_GT(at[0].rect.y1, last_y);  // newest first
        last_y = at[0].rect.y1;
        std::vector<std::string> line = line_of(c.date);
        ASSERT_GE(line.size(), 2u);
        // The cells after the date and type, with the voucher number taken out.
        std::vector<std::string> got = {line[1]};
        const mui::CashRow* row = nullptr;
        for (const mui::CashRow& r : s.rows)
            if (date_text(r.date) == c.date) row = &r;
        ASSERT_TRUE(row);
        for (std::size_t i = 2; i < line.size(); ++i)
            if (line[i] != row->number) got.push_back(line[i]);
        std::vector<std::string> want = c.cells;
        want.erase(std::remove(want.begin(), want.end(), std::string()), want.end());
        EXPECT_EQ(got, want);
    }
    // The card carries the same balance, with its sign, in the money-out colour.
    const auto card = drawn(mui::money_text(-40000, true));
    ASSERT_EQ(card.size(), 1u);
    EXPECT_EQ(card[0].color, mui::bad_colour());
}

// A first click chooses a card; a second click edits a bank account in its
// form and a staff account in the party form, and leaves cash alone.
TEST_F(CashBankScreen, ASecondClickOnACardEditsTheAccount) {
    make_bank("HDFC Current");
    make_party("Ravi Runner", true);
    struct Case {
        const char* name;
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {"Cash", [&] { return h.top<mui::CashBank>() != nullptr; }},
        {"HDFC Current", [&] { return h.top<mui::BankForm>() != nullptr; }},
        {"Ravi Runner", [&] { return h.top<mui::PartyForm>() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::CashBank& s = show<mui::CashBank>("cashbank");
        if (std::string(c.name) != "Cash") {
            ASSERT_TRUE(click_text(c.name));
            EXPECT_EQ(h.top<mui::CashBank>(), &s) << "the first click only chooses";
            EXPECT_EQ(books().ledger_name(s.chosen), c.name);
            EXPECT_TRUE(h.drawn_text_contains(std::string(c.name) + " - transactions"));
        }
        ASSERT_TRUE(click_text(c.name));
        EXPECT_TRUE(c.opened());
        EXPECT_EQ(books().ledger_name(h.find<mui::CashBank>()->chosen), c.name);
    }
}

// "+ Add Bank Account" saves a new account that then is the chosen one.
TEST_F(CashBankScreen, ANewBankAccountIsChosenWithNoTransactions) {
    classic("Receipt", 20260510, {{cash(), 500000}, {make_ledger("Counter Sales", "Sales Accounts"), -500000}});
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    ASSERT_TRUE(click_text("+ Add Bank Account"));
    auto* form = h.top<mui::BankForm>();
    ASSERT_TRUE(form);
    h.type("Kotak Current");
    h.ctrl('S');
    h.pump();
    ASSERT_EQ(h.top<mui::CashBank>(), &s) << form->kit.error;
    h.repaint();
    const Ledger* kotak = books().ledger_by_name("Kotak Current");
    ASSERT_TRUE(kotak);
    EXPECT_EQ(s.chosen, kotak->id);
    EXPECT_TRUE(h.drawn_text_contains("Kotak Current - transactions"));
    EXPECT_EQ(count_drawn("No transactions"), 1);
}

// Once shown, pointer moves, wheel turns and repaints run no statement; a
// refresh reads everything again.
TEST_F(CashBankScreen, FramesRunNoStatements) {
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    for (int d = 1; d <= 28; ++d) classic("Receipt", 20260500 + d, {{cash(), 1000 * d}, {sales, -1000 * d}});
    make_bank("HDFC Current");
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    ASSERT_EQ(s.rows.size(), 28u);
    {
        modern_test::StatementCount count(books().db.handle());
        for (int i = 0; i < 30; ++i) {
            h.move(h.app().sidebar_w + 40 + i * 31, 100 + i * 21);
            if (i % 5 == 0) h.wheel(i % 10 == 0 ? -120 : 120);
            h.repaint();
        }
        EXPECT_EQ(count.count(), 0);
    }
    classic("Receipt", 20260530, {{cash(), 99900}, {sales, -99900}});
    h.repaint();
    EXPECT_EQ(s.rows.size(), 28u) << "a paint does not read again";
    h.press(plat::VK_F5, false, true);  // Alt+F5
    h.repaint();
    EXPECT_EQ(s.rows.size(), 29u);
}

// Balances beyond the 64-bit range are held at its end, never wrapped into
// an overdrawn account.
TEST_F(CashBankScreen, HugeBalancesDoNotWrap) {
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    const std::int64_t v = classic("Receipt", 20260510, {{cash(), 100}, {sales, -100}});
    // Figures no form takes, written straight into the file.
    exec_sql(books().db, "UPDATE ledgers SET opening=9000000000000000000 WHERE name='Cash'");
    exec_sql(books().db, "UPDATE entries SET amount=500000000000000000 WHERE voucher=" + std::to_string(v) +
                             " AND amount>0");
    exec_sql(books().db, "UPDATE entries SET amount=-500000000000000000 WHERE voucher=" + std::to_string(v) +
                             " AND amount<0");
    books().load_masters();
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    ASSERT_FALSE(s.accounts.empty());
    EXPECT_GT(s.accounts[0].balance, 0);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_GT(s.rows[0].balance, 0);
    EXPECT_EQ(count_drawn(mui::money_text(s.accounts[0].balance, true)), 1);
    EXPECT_EQ(line_of("10-May-26").back(), format_paise(s.rows[0].balance, false) + " Dr");
}

// Nine accounts of one kind fill three lines of cards (4, 4, 1), and the
// wheel reaches the oldest entry of a long list and no further.
TEST_F(CashBankScreen, CardsWrapAndTheWheelReachesEveryRow) {
    for (int i = 1; i <= 9; ++i) make_bank("Bank " + std::to_string(i));
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    for (int d = 1; d <= 28; ++d) classic("Receipt", 20260500 + d, {{cash(), 1000 * d}, {sales, -1000 * d}});
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    const auto first = drawn("Bank 1");
    const auto fifth = drawn("Bank 5");
    const auto ninth = drawn("Bank 9");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(fifth.size(), 1u);
    ASSERT_EQ(ninth.size(), 1u);
    EXPECT_EQ(drawn("Bank 4")[0].rect.y1, first[0].rect.y1);
    EXPECT_EQ(fifth[0].rect.x1, first[0].rect.x1);
    EXPECT_EQ(fifth[0].rect.y1 - first[0].rect.y1, 98);
    EXPECT_EQ(ninth[0].rect.x1, first[0].rect.x1);
    EXPECT_EQ(ninth[0].rect.y1 - first[0].rect.y1, 196);

    // The cards leave room for a few rows only: the newest show first.
    EXPECT_EQ(count_drawn("28-May-26"), 1);
    EXPECT_EQ(count_drawn("1-May-26"), 0);
    ASSERT_GT(s.scroll_max, 0);
    for (int i = 0; i < 40; ++i) h.wheel(-120);
    h.repaint();
    EXPECT_EQ(s.scroll, s.scroll_max);
    EXPECT_EQ(count_drawn("1-May-26"), 1);
    EXPECT_EQ(count_drawn("28-May-26"), 0);
}

// An account of more entries than the limit is read behind the progress
// screen, with the same rows as a direct read; stopping it says so.
TEST_F(CashBankScreen, ALongAccountIsReadBehindTheProgressScreen) {
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    for (int d = 1; d <= 9; ++d) classic("Receipt", 20260500 + d, {{cash(), 1000 * d}, {sales, -1000 * d}});
    const std::int64_t keep = mui::cash_rows_step_limit();
    mui::cash_rows_step_limit() = 3;
    mui::CashRowsWork direct(h.app(), cash());
    direct.run_all();

    h.app().show_section("cashbank");
    h.repaint();
    EXPECT_TRUE(h.top<ProgressScreen>());
    for (int k = 0; k < 200 && h.top<ProgressScreen>(); ++k) h.advance(20);
    mui::CashBank* s = h.top<mui::CashBank>();
    ASSERT_TRUE(s);
    h.repaint();
    EXPECT_FALSE(h.top<ProgressScreen>()) << "the run is not started again";
    ASSERT_EQ(s->rows.size(), direct.rows().size());
    for (std::size_t i = 0; i < s->rows.size(); ++i) {
        EXPECT_EQ(s->rows[i].voucher, direct.rows()[i].voucher);
        EXPECT_EQ(s->rows[i].balance, direct.rows()[i].balance);
        EXPECT_EQ(s->rows[i].type, direct.rows()[i].type);
    }

    // Stopped: the section says so and does not start over by itself.
    h.press(plat::VK_F5, false, true);
    h.repaint();
    ASSERT_TRUE(h.top<ProgressScreen>());
    h.press(plat::VK_ESCAPE);
    h.type("y");
    h.pump();
    h.repaint();
    EXPECT_FALSE(h.find<ProgressScreen>());
    EXPECT_TRUE(h.drawn_text_contains("Stopped - the entries were not read"));
    mui::cash_rows_step_limit() = keep;
}

// The columns are measured from the rows once they are read, not at every
// frame: frames keep them; an entry of a larger amount and a longer number
// changes them only once the entries are read again (Alt+F5), and then as
// a fresh opening of the section measures them.
TEST_F(CashBankScreen, ColumnsAreMeasuredWhenTheRowsAreRead) {
    const auto header_xs = [this] {
        std::vector<int> out;
        const auto head = drawn("Party / Account");
        if (head.empty()) return out;
        for (const auto& item : h.drawn_text_items())
            if (item.rect.y1 == head.front().rect.y1 && item.rect.x1 >= h.app().sidebar_w) out.push_back(item.rect.x1);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    for (int d = 1; d <= 5; ++d) classic("Receipt", 20260500 + d, {{cash(), 1000 * d}, {sales, -1000 * d}});
    show<mui::CashBank>("cashbank");
    const std::vector<int> before = header_xs();
    ASSERT_EQ(before.size(), 7u);
    for (int i = 0; i < 5; ++i) {
        h.wheel(-120);
        h.repaint();
    }
    EXPECT_EQ(header_xs(), before);

    Voucher v;
    v.vtype = books().vtype_by_name("Receipt")->id;
    v.date = 20260520;
    v.number = "CASH-RECEIPT-2026-000000123";
    for (const auto& [ledger, paise] : {std::pair{cash(), std::int64_t{999999900}}, std::pair{sales, std::int64_t{-999999900}}}) {
        Entry e;
        e.ledger = ledger;
        e.amount = paise;
        v.entries.push_back(e);
    }
    books().save_voucher(v);
    h.repaint();
    EXPECT_EQ(header_xs(), before) << "the rows are read once";
    h.press(plat::VK_F5, false, true);
    h.repaint();
    const std::vector<int> after = header_xs();
    EXPECT_NE(after, before);

    h.press(plat::VK_ESCAPE);
    show<mui::CashBank>("cashbank");
    EXPECT_EQ(header_xs(), after);
}

// Vouchers entered out of date order (and two entries of the account in one
// voucher): the rows come newest first with the running balance a plain SQL
// sum over (date, voucher, entry) gives, and a reading told how many entries
// to expect keeps every row where it first put it (a long account's rows
// are never moved or copied whole while it is read).
TEST_F(CashBankScreen, RowsOutOfDateOrderAreSortedInTheRoomMadeForThem) {
    Ledger c = *books().ledger_by_id(cash());
    c.opening = 250000;
    books().save_ledger(c);
    const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
    const std::int64_t rent = make_ledger("Shop Rent", "Indirect Expenses");
    const int days[] = {17, 3, 25, 3, 9, 30, 1, 17, 12, 6, 21};
    for (int i = 0; i < 11; ++i) {
        const std::int64_t paise = 1000 * (i + 1);
        if (i % 3 == 2)
            classic("Payment", 20260500 + days[i], {{rent, paise}, {cash(), -paise}});
        else
            classic("Receipt", 20260500 + days[i], {{cash(), paise}, {sales, -paise}});
    }
    classic("Journal", 20260511, {{cash(), 700}, {cash(), 300}, {sales, -1000}});

    const std::int64_t entries = mui::cash_entry_count(books(), cash());
    ASSERT_EQ(entries, 13);
    mui::CashRowsWork work(h.app(), cash(), entries);
    const mui::CashRow* room = work.rows().data();
    work.run_all();
    EXPECT_EQ(work.rows().data(), room) << "the rows were moved while read";

    db::Statement st(books().db,
                     "SELECT e.voucher, e.amount, ?2 + SUM(e.amount) OVER (ORDER BY v.date, v.id, e.id) "
                     "FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=?1 "
                     "ORDER BY v.date DESC, v.id DESC, e.id DESC");
    st.bind_int(cash()).bind_int(250000);
    std::size_t i = 0;
    while (st.step()) {
        SCOPED_TRACE(i);
        ASSERT_LT(i, work.rows().size());
        const mui::CashRow& r = work.rows()[i++];
        EXPECT_EQ(r.voucher, sqlite3_column_int64(st, 0));
        EXPECT_EQ(r.amount, sqlite3_column_int64(st, 1));
        EXPECT_EQ(r.balance, sqlite3_column_int64(st, 2));
    }
    EXPECT_EQ(i, work.rows().size());

    // The section reads the same rows.
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    ASSERT_EQ(s.rows.size(), work.rows().size());
    for (std::size_t k = 0; k < s.rows.size(); ++k) {
        EXPECT_EQ(s.rows[k].voucher, work.rows()[k].voucher);
        EXPECT_EQ(s.rows[k].balance, work.rows()[k].balance);
    }
}

}  // namespace
}  // namespace mcash_test
