// The classic Branches & Tenders screens on a headless App: the menu's rows
// and hot keys, the alter chooser, the branch / tender form (its starting
// values, its strict reading of figures, save and delete messages), the
// openings split, and the money and goods transfer forms from their opening
// values to the vouchers they post, with the refusals that keep them open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/popups.h"
#include "books/company_create.h"
#include "dims/classic_screens.h"
#include "dims/places.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"
#include "reports/screen.h"
#include "ui/classic/voucher/voucher_screen.h"
#include "ui/modern/viewer.h"

namespace dplaces_test {
namespace {

// Each test drives real screens against a company file made in SetUp, so a value goes from a
// form's fields through the dims module and the books into the database. Forms are put on the
// App's stack and filled by writing their value maps, then accepted. The result is read from the
// error line, the status line, the depth of the stack and SQL counts. SetUp must have opened the
// company before any helper runs, since the helpers work on the books inside the harness's App.
class DplacesScreens : public ::testing::Test {
protected:
    testsupport::AppHarness h;

    void SetUp() override {
        // The hooks go in before any voucher is stored, because the last test needs a delete to
        // take linked vouchers along and to name them in its question.
        dims::install_places();
        CompanyInfo info;
        info.name = "Places Screen Traders";
        info.state = "Karnataka";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        const std::string db = new_company(h.app().data_path, info, 0);
        h.app().classic_mode = true;
        h.app().load_company(db);
        ASSERT_TRUE(h.app().company_open) << h.status();
        // The dates are pinned so that no result depends on the clock of the machine; 1 June 2026
        // lies inside the financial year set below.
        h.app().today = 20260601;
        books().working_date = 20260601;
        h.app().period_from = 20260401;
        h.app().period_to = 20270331;
    }

    Books& books() { return h.app().books; }
    std::int64_t count(const std::string& sql) { return db::query_int(books().db, sql); }
    // Returns the new id, which the tests compare with stored vouchers. A branch of 0 makes a
    // tender run by no branch.
    std::int64_t make_dim(const std::string& kind, const std::string& name, std::int64_t branch = 0) {
        Dim d;
        d.dkind = kind;
        d.name = name;
        d.branch = branch;
        return books().save_dim(d);
    }
    // The raw pointer is taken before the move, because afterwards the App's stack owns the form
    // and the unique_ptr here is empty.
    FormEditor* push(std::unique_ptr<FormEditor> f) {
        FormEditor* p = f.get();
        h.app().push(std::move(f));
        h.repaint();
        return p;
    }
    // Ctrl+A on the form; its error line ("" when it saved).
    std::string accept(FormEditor* f) {
        // An earlier refusal is wiped first, so the text returned belongs to this attempt alone.
        f->error.clear();
        f->ctrl_accept = true;
        f->accept();
        f->ctrl_accept = false;
        h.repaint();
        return f->error;
    }
    // A grid is accepted directly, without the Ctrl flag that the form overload sets around its
    // call.
    std::string accept(GridPopup* g) {
        g->error.clear();
        g->accept();
        h.repaint();
        return g->error;
    }
    // Compares addresses only and never reads through the pointer, so it can also be asked about a
    // form that has left the stack.
    bool on_stack(Screen* s) {
        for (auto& p : h.app().screens)
            if (p.get() == s) return true;
        return false;
    }
};

TEST_F(DplacesScreens, MenuRowsTakeTheirHotKeysAndCloseFirst) {
    // The depth is noted before the menu opens, so home + 1 later means the chosen form is up and
    // the menu below it is gone.
    const std::size_t home = h.depth();
    classic::open_dims_tally(h.app());
    auto* menu = h.top<MenuScreen>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Branches & Tenders");
    struct Row {
        const char* label;
        char hotkey;
    };
    // Each key is the first letter of its label that no earlier row has taken, in the label's own
    // case. For "Tender Register" T, e and n are already used by three other tender rows, which
    // leaves d; a row inserted higher up can therefore shift the keys below it.
    const Row expected[] = {{"Branch Creation", 'B'},
                            {"Tender Creation", 'T'},
                            {"Alter Branch / Tender", 'A'},
                            {"Opening Balances by Branch", 'O'},
                            {"Opening Balances by Tender", 'p'},
                            {"Money Transfer (branch / tender)", 'M'},
                            {"Goods Transfer (godown to godown)", 'G'},
                            {"Tender Partners, Deposits, Retention", 'e'},
                            {"Branch-wise Summary", 'r'},
                            {"Tender-wise Summary", 'n'},
                            {"Tender Register", 'd'},
                            {"Work in Branch / Tender (Ctrl+B)", 'W'}};
    std::vector<const MenuItem*> rows;
    for (const MenuItem& m : menu->items)
        if (!m.heading) rows.push_back(&m);
    // This must stop the test on a mismatch, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(rows[i]->label, expected[i].label);
        EXPECT_EQ(rows[i]->hotkey, expected[i].hotkey);
    }
    // A row closes the menu before it opens its screen; Esc goes home.
    h.type("m");
    EXPECT_EQ(h.top_title(), "Money Transfer (branch / tender)");
    EXPECT_EQ(h.depth(), home + 1);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.depth(), home);
    // With nothing to alter or split the menu is gone and the message says so.
    struct Empty {
        const char* key;
        const char* message;
    };
    // The new company has no places and no ledger openings, so both rows find nothing. The menu is
    // opened anew on each pass because the row typed before has closed it.
    for (const Empty& e : {Empty{"a", "No branch or tender yet"}, Empty{"p", "No ledger has an opening balance"}}) {
        SCOPED_TRACE(e.key);
        classic::open_dims_tally(h.app());
        h.type(e.key);
        EXPECT_EQ(h.status(), e.message);
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(h.depth(), home);
    }
}

TEST_F(DplacesScreens, AlterChooserLabelsEachPlace) {
    const std::int64_t north = make_dim("Branch", "North");
    make_dim("Tender", "Dam", north);
    make_dim("Tender", "Canal");
    make_dim("Tender", "Kiosk");
    // Canal is run by a branch that is no longer there.
    exec_sql(books().db, "UPDATE dims SET branch=9999 WHERE name='Canal'");
    // The UPDATE went straight to the database, past the books, so the masters are read again
    // before the chooser is built from them.
    books().load_masters();
    classic::open_dims_tally(h.app());
    h.type("a");
    auto* chooser = h.top<MenuScreen>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title(), "Alter Branch / Tender");
    std::vector<std::string> labels;
    for (const MenuItem& m : chooser->items)
        if (!m.heading) labels.push_back(m.label);
    // Branches come first, then tenders by name and not by creation: Canal was made after Dam but
    // stands before it. A tender with no branch shows only its kind, while one whose branch id
    // finds nothing falls back to Head Office.
    EXPECT_EQ(labels, (std::vector<std::string>{"North   (Branch)", "Canal   (Tender, Head Office)",
                                                "Dam   (Tender, North)", "Kiosk   (Tender)"}));
}

TEST_F(DplacesScreens, TenderFormStartsAtTheWorkingBranchAndReadsFiguresStrictly) {
    const std::int64_t north = make_dim("Branch", "North");
    // Set before the form is built, since the form takes its starting branch from the working
    // branch at that moment.
    books().working_branch = north;
    FormEditor* f = push(dims::dim_form(h.app(), "Tender", 0));
    EXPECT_EQ(f->title(), "Tender Creation");
    EXPECT_EQ(f->values["branch"], "North");
    EXPECT_EQ(f->values["status"], "Running");
    f->values["name"] = "Dam";
    struct Bad {
        const char* key;
        const char* text;
        const char* error;
    };
    // Each text begins with something a lenient reader could use: 12 from "12 lakh", a float from
    // "1e5", a rolled-over day from 31 September. All must be refused rather than saved as a
    // different figure.
    for (const Bad& c : {Bad{"value", "12 lakh", "Not an amount: 12 lakh"}, Bad{"deposit", "1e5", "Not an amount: 1e5"},
                         Bad{"start", "31-Sep-2026", "Not a date: 31-Sep-2026"}}) {
        SCOPED_TRACE(c.key);
        f->values[c.key] = c.text;
        // Only the start of the message is compared, so the form may add advice after the quoted
        // text.
        EXPECT_EQ(accept(f).substr(0, std::string(c.error).size()), c.error);
        EXPECT_TRUE(on_stack(f));
        EXPECT_EQ(count("SELECT COUNT(*) FROM dims WHERE dkind='Tender'"), 0);
        // The field is emptied again so that the next refusal can only come from its own field.
        f->values[c.key] = "";
    }
    f->values["value"] = "5,00,000";
    f->values["end"] = "31-3-2027";
    EXPECT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Tender saved: Dam (its own godown is made too)");
    const Dim* dam = books().dim_by_name("Tender", "Dam");
    ASSERT_TRUE(dam);
    EXPECT_EQ(dam->branch, north);
    // Amounts are held in paise: 5,00,000 rupees in Indian grouping is 500000 x 100 = 50000000.
    // The deposit left empty is stored as 0, not refused.
    EXPECT_EQ(dam->value, 50000000);
    EXPECT_EQ(dam->deposit, 0);
    EXPECT_EQ(dam->end_d, 20270331);

    // Altered: no godown note; a branch with an empty state shows the company's.
    f = push(dims::dim_form(h.app(), "Branch", north));
    EXPECT_EQ(f->title(), "Branch Alteration");
    EXPECT_EQ(f->values["state"], "Karnataka");
    EXPECT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Branch saved: North");
    // A branch whose godown is still there is not deleted; the form stays.
    f = push(dims::dim_form(h.app(), "Branch", north));
    ASSERT_TRUE(f->on_delete);
    // The handler is called directly, and its refusal arrives as an exception, not as text in the
    // form's error line.
    EXPECT_THROW(f->on_delete(), std::runtime_error);
    // Id 0 opens the creation form, which has nothing stored to delete and so carries no delete
    // handler.
    EXPECT_FALSE(push(dims::dim_form(h.app(), "Branch", 0))->on_delete);
}

TEST_F(DplacesScreens, OpeningsGridSplitsALedgersOpening) {
    const std::int64_t north = make_dim("Branch", "North");
    make_dim("Branch", "South");
    Ledger capital;
    capital.name = "Owner Capital";
    capital.grp = books().group_id_by_name("Capital Account");
    // Credits are negative paise, so -100000 is the 1,000.00 Cr that the grid's title shows.
    capital.opening = -100000;
    const std::int64_t cap = books().save_ledger(capital);
    dims::dim_openings(h.app(), "Branch");
    auto* chooser = h.top<MenuScreen>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title(), "Opening balance by branch - choose the ledger");
    // Owner Capital is the only ledger with an opening here, so Return on the chooser's starting
    // row picks it.
    h.press(plat::VK_RETURN);
    auto* grid = h.top<GridPopup>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "Opening of Owner Capital by branch (1,000.00 Cr; the rest: Head Office)");
    // The two lines add up to the full 1,000.00, so the only thing wrong is the repeated branch.
    // Names match whatever their case, and the message uses the stored spelling.
    grid->rows = {{{"dim", "north"}, {"amt", "600"}, {"side", "Cr"}}, {{"dim", "NORTH"}, {"amt", "400"}, {"side", "Cr"}}};
    EXPECT_EQ(accept(grid), "North is given twice");
    grid->rows = {{{"dim", "North"}, {"amt", "6 hundred"}, {"side", "Cr"}}};
    EXPECT_EQ(accept(grid).substr(0, 24), "Not an amount: 6 hundred");
    // 600 of the 1,000 goes to North as -60000, and the remaining 400 needs no line because the
    // rest belongs to Head Office. South's zero line is accepted but leaves no stored row.
    grid->rows = {{{"dim", "North"}, {"amt", "600"}, {"side", "Cr"}}, {{"dim", "South"}, {"amt", "0"}, {"side", "Dr"}}};
    EXPECT_EQ(accept(grid), "");
    EXPECT_EQ(h.status(), "Openings by branch saved");
    EXPECT_FALSE(h.top<GridPopup>());
    EXPECT_EQ(books().ledger_dim_openings(cap, "Branch"),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{north, -60000}}));
}

TEST_F(DplacesScreens, MoneyFormPostsOneEntryInEachPlace) {
    const std::int64_t north = make_dim("Branch", "North");
    const std::int64_t dam = make_dim("Tender", "Dam", north);
    books().working_branch = north;
    books().working_tender = dam;
    FormEditor* f = push(dims::money_form(h.app()));
    EXPECT_EQ(f->values["from"], "North / Dam");
    EXPECT_EQ(f->values["fl"], "Cash");
    struct Refusal {
        const char* name;
        const char* to;
        const char* amount;
        const char* error;
    };
    // The loop sets both fields on every pass, so no case depends on what the one before it left
    // in the form.
    const Refusal refusals[] = {
        {"unreadable amount", "Head Office", "5,000 rs", "Not an amount: 5,000 rs"},
        {"no amount", "Head Office", "", "Enter the amount"},
        {"same place", "North / Dam", "100", "Both are the same branch / tender - use Transfer"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        f->values["to"] = r.to;
        f->values["amt"] = r.amount;
        EXPECT_EQ(accept(f).substr(0, std::string(r.error).size()), r.error);
        EXPECT_TRUE(on_stack(f));
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    }
    // An empty destination posts to branch 0 and tender 0, the head office. The status line
    // repeats the field as it stands, which is why no name follows the arrow.
    f->values["to"] = "";
    f->values["from"] = "North / Dam";
    f->values["amt"] = "5000";
    EXPECT_EQ(accept(f), "");
    EXPECT_FALSE(on_stack(f));
    EXPECT_EQ(h.status(), "Money moved: 5,000.00  North / Dam ->  (an entry in each, through Inter-Branch Account)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE tender=" + std::to_string(dam)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE branch=0 AND tender=0"), 1);
    // Posting an entry in another place must not move the user's own working place.
    EXPECT_EQ(books().working_tender, dam);
}

TEST_F(DplacesScreens, GoodsHeaderThenGridPostTheTransfer) {
    const std::int64_t north = make_dim("Branch", "North");
    StockItem widget;
    widget.name = "Widget";
    ItemOpening o;
    o.godown = books().godown_by_name("Main Location")->id;
    o.qty = 10;
    o.rate = 50;
    // The opening is 10 pieces at 50.00, that is 500.00 or 50000 paise.
    o.amount = 50000;
    books().save_item(widget, std::vector<ItemOpening>{o});
    // The branch's godown is asked from the books instead of being spelled out, so the test does
    // not depend on how it is named.
    const std::string north_godown = books().godown_by_id(books().place_godown(north, 0))->name;
    const std::size_t home = h.depth();
    FormEditor* f = push(dims::goods_form(h.app()));
    // Typed in lower case on purpose: the godown is still found, "Main Location" counts as the
    // same one, and the grid's title shows the stored name.
    f->values["from"] = "main location";
    EXPECT_EQ(accept(f), "Choose both godowns");
    f->values["to"] = "Main Location";
    EXPECT_EQ(accept(f), "Both godowns are the same");
    f->values["to"] = north_godown;
    f->values["date"] = "40-1";
    EXPECT_EQ(accept(f), "Not a date: 40-1");
    f->values["date"] = "1-6-2026";
    EXPECT_EQ(accept(f), "");
    auto* grid = h.top<GridPopup>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "Items: Main Location -> " + north_godown);
    struct Refusal {
        const char* name;
        std::vector<std::map<std::string, std::string>> rows;
        std::string error;
    };
    // A line with a blank item is dropped even though it has a quantity, which leaves no lines at
    // all. In the last case 6 and 5 would each fit within the stock of 10, but lines of the same
    // item are added up first, whatever the case of the name, and 11 is too many.
    const Refusal refusals[] = {
        {"unknown item", {{{"item", "Gizmo"}, {"qty", "1"}}}, "Unknown item Gizmo"},
        {"unreadable quantity", {{{"item", "Widget"}, {"qty", "4 nos"}}}, "Not a number: 4 nos"},
        {"no lines", {{{"item", "  "}, {"qty", "4"}}}, "Add the items"},
        {"two lines above the stock", {{{"item", "Widget"}, {"qty", "6"}}, {{"item", "widget"}, {"qty", "5"}}},
         "Widget: only 10 in Main Location"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        grid->rows = r.rows;
        EXPECT_EQ(accept(grid), r.error);
        EXPECT_EQ(h.top<GridPopup>(), grid);
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    }
    // With the rate left empty the goods move at their stock cost: 4 x 50.00 = 200.00, the value
    // in the status line.
    grid->rows = {{{"item", "Widget"}, {"qty", "4"}, {"rate", ""}}};
    EXPECT_EQ(accept(grid), "");
    EXPECT_EQ(h.status(), "Goods moved (value 200.00) - the value went through the Inter-Branch Account");
    EXPECT_EQ(h.depth(), home);
    // The godowns belong to different branches, so the stock journal is joined by a journal in
    // each place to carry the value.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 3);
}

TEST_F(DplacesScreens, DeletingOneVoucherOnScreenAsksAndTakesTheTransferAlong) {
    const std::int64_t north = make_dim("Branch", "North");
    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    const std::int64_t rent = dims::ledger_or_create(books(), "Rent", "Indirect Expenses");
    enum class Road { classic_voucher, modern_view, day_book_line, day_book_chosen };
    struct Path {
        const char* name;
        Road road;
        const char* question;
    };
    const Path paths[] = {
        {"classic voucher screen, Alt+D", Road::classic_voucher, "Delete this voucher and its 1 linked voucher?"},
        {"Modern voucher view, Delete", Road::modern_view, "Delete this voucher and its 1 linked voucher?"},
        {"Day Book, Alt+D on the line", Road::day_book_line, "Delete this voucher and its 1 linked voucher?"},
        {"Day Book, Alt+D on two chosen lines", Road::day_book_chosen,
         "Delete 2 vouchers and their 1 linked voucher?"},
    };
    // Each pass stores a linked payment and receipt plus one unrelated payment, and must leave the
    // books empty again for the next pass.
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        dims::MoneyMove m;
        m.date = 20260601;
        m.amount = 100000;
        m.to_branch = north;
        m.from_account = cash;
        m.to_account = cash;
        const dims::TransferResult r = dims::money_transfer(books(), m);
        Voucher plain;
        plain.vtype = books().vtype_by_name("Payment")->id;
        plain.date = 20260601;
        plain.entries = {Entry{}, Entry{}};
        plain.entries[0].ledger = rent;
        plain.entries[0].amount = 5000;
        plain.entries[1].ledger = cash;
        plain.entries[1].amount = -5000;
        const std::int64_t plain_id = books().save_voucher(plain);
        ASSERT_EQ(count("SELECT COUNT(*) FROM vouchers"), 3);
        if (p.road == Road::modern_view) {
            auto view = std::make_unique<mui::MVoucher>(h.app(), r.received, books().load_voucher(r.received));
            mui::MVoucher* v = view.get();
            h.app().push(std::move(view));
            h.repaint();
            // The view's own delete request is called here in place of the key press.
            v->ask_delete();
        } else if (p.road == Road::classic_voucher) {
            h.app().push(classic::make_voucher_screen(h.app(), "Receipt", r.received));
            h.repaint();
            h.alt('D');
        } else {
            ReportOpen o;
            o.key = "daybook";
            o.from = o.to = 20260601;
            h.app().push(classic_report_screen(h.app(), o));
            h.repaint();
            auto* day_book = h.top<reports::ReportScreen>();
            ASSERT_TRUE(day_book);
            // Down to the receipt's line; with two chosen, the plain payment's too.
            std::vector<std::string> want = {"voucher:" + std::to_string(r.received)};
            if (p.road == Road::day_book_chosen) want.push_back("voucher:" + std::to_string(plain_id));
            std::size_t met = 0;
            for (const RRow& row : day_book->table.sections[0].rows) {
                const bool wanted = std::find(want.begin(), want.end(), row.link) != want.end();
                // Counted before the break, so the single-line path also reaches met == 1.
                met += wanted ? 1 : 0;
                // Stopping here leaves the cursor on the receipt's line, which Alt+D then acts on.
                // With two chosen, Space marks each wanted row and Down follows every row, keeping
                // the cursor in step with the loop.
                if (wanted && p.road == Road::day_book_line) break;
                if (wanted) h.type(" ");
                h.press(plat::VK_DOWN);
            }
            ASSERT_EQ(met, want.size());
            h.alt('D');
        }
        auto* question = h.top<ConfirmBox>();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->question, p.question);
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 3);  // nothing goes before the answer
        h.type("y");
        // The delete may be spread over several ticks, so time is moved on until the count
        // changes, for at most 20 rounds.
        for (int i = 0; i < 20 && count("SELECT COUNT(*) FROM vouchers") == 3; ++i) h.advance(100);
        // With two chosen, the receipt, its linked payment and the plain payment all go, 3 - 3 =
        // 0. Otherwise only the plain payment remains.
        const std::int64_t left = p.road == Road::day_book_chosen ? 0 : 1;
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), left);
        EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'mbx.%'"), 0);
        h.app().pop_to_home();
        // The surviving plain payment is removed, or the next pass would start with one voucher
        // too many and fail its count of 3.
        if (left) books().delete_voucher(plain_id);
    }
}

}  // namespace
}  // namespace dplaces_test
