// The classic tender screens through the real key dispatch: the tender menu
// and its chooser, the partners grid (rows keep their own ledgers, a loss
// share of 0 shows, the footer, refusals, the sharing-basis menu), the
// partner's money and deposit forms with their strict readers and messages,
// posting from the menu, and a place-locked login kept inside its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "books/company_create.h"
#include "foundation/db.h"
#include "dims/classic_tender.h"
#include "dims/tender.h"
#include "tests/books/master_fixture.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/menu.h"
#include "ui/modern/hooks.h"

namespace {

// Plays the tender menu, the partners grid and the two money forms against a company made anew for
// each test. SetUp makes and opens that company, sets its dates and saves a branch, a tender and a
// bank ledger. The tests then press keys or write straight into the values of the top screen,
// accept with Ctrl+A, and look at three things: the status line or the screen's own error, the
// depth of the screen stack, and what the books hold afterwards. Partners must be saved with
// give() before the money form or the posting can be used for a tender.
class TenderScreens : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    // These are 0 until SetUp has saved the records, and give() reads a tender of 0 as the road
    // tender.
    std::int64_t road = 0, north = 0, bank = 0;

    void SetUp() override {
        CompanyInfo info;
        info.name = "Tender Screens Ltd";
        info.state = "Rajasthan";
        const std::string path = new_company(h.app().data_path, info, 0);
        h.app().load_company(path);
        // A fatal failure in SetUp keeps the test body from running, so no test works on books
        // that did not open.
        ASSERT_TRUE(h.app().company_open) << h.status();
        App& a = h.app();
        // Dates are whole numbers of the form yyyymmdd. This one is what the money form opens
        // with, shown as 1-Jun-26.
        a.books.working_date = 20260601;
        // The posting question names this period, 1-Apr-26 to 31-Mar-27, and the refusal of a
        // second posting names its end.
        a.period_from = 20260401;
        a.period_to = 20270331;
        north = dim("Branch", "North");
        // Saved with branch 0, so it belongs to no branch. The test of the locked login needs
        // that, since the tender then lies outside North.
        road = dim("Tender", "Road Work");
        Ledger l;
        l.name = "State Bank";
        l.grp = books().group_id_by_name("Bank Accounts");
        bank = books().save_ledger(l);
    }

    Books& books() { return h.app().books; }
    // Returns the id of the saved record. A branch other than 0 ties a tender to that branch,
    // which the chooser shows in brackets after its name.
    std::int64_t dim(const std::string& kind, const std::string& name, std::int64_t branch = 0) {
        Dim d;
        d.dkind = kind;
        d.name = name;
        d.branch = branch;
        return books().save_dim(d);
    }
    // The list is taken by value and handed back after the save, because saving fills in each
    // partner's ledger id. Callers read ps[0].ledger and the like from the result, not from what
    // they passed in.
    std::vector<dims::TenderPartner> give(std::vector<dims::TenderPartner> ps, std::int64_t t = 0) {
        dims::save_partners(books(), t ? t : road, ps);
        return ps;
    }
    static dims::TenderPartner partner(const std::string& name, double pp, double lp, bool so = false,
                                       std::int64_t sal = 0) {
        dims::TenderPartner p;
        p.name = name;
        p.profit_pct = pp;
        p.loss_pct = lp;
        p.salary_only = so;
        p.salary_month = sal;
        return p;
    }
    // Headings are left out, so the lists compared hold just the rows that can be chosen. With no
    // menu on top the result is empty, and the comparison fails instead of crashing.
    std::vector<std::string> labels(MenuScreen* m) {
        std::vector<std::string> out;
        if (m)
            for (const auto& it : m->items)
                if (!it.heading) out.push_back(it.label);
        return out;
    }
    // Chooses the menu row whose label starts with the text.
    void choose(const std::string& start) {
        // An ASSERT or FAIL in here ends only this helper, not the test that called it, so the
        // checks after a failed choice still run and may fail as well.
        auto* m = h.top<MenuScreen>();
        ASSERT_NE(m, nullptr);
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].label.rfind(start, 0) == 0) {
                // Activating a row can take the menu off the stack, so m must not be touched after
                // this. The loop therefore ends with a return and not with another turn.
                m->activate(static_cast<int>(i));
                h.pump();
                return;
            }
        FAIL() << "no row " << start;
    }
    // Counts the vouchers of the whole company, so a test can show that a refused form or posting
    // wrote nothing.
    std::int64_t vouchers() { return db::query_int(books().db, "SELECT COUNT(*) FROM vouchers"); }
    template <class F>
    static std::string error_of(F&& f) {
        // Gives the message of the error thrown by the call, or an empty text when it throws none.
        return mt::NewCompany::error_of(std::forward<F>(f));
    }
};

TEST_F(TenderScreens, MenuAndChooser) {
    const std::size_t base = h.depth();
    dims::open_tender_menu(h.app());
    ASSERT_EQ(h.top_title(), "Tenders: partners and deposits");
    EXPECT_EQ(labels(h.top<MenuScreen>()),
              (std::vector<std::string>{"Tender Partners (shares, salary partners)",
                                        "Partner's Money (capital, drawings, expense paid)",
                                        "Security Deposit / Retention", "Partner Statement (profit / loss split)",
                                        "Post Partners' Salary and Share (period)",
                                        "Tender Register (value, billed, deposit, retention)"}));
    // The small first letter tests the order of the chooser. By byte values "apron" would come
    // after "Road Work"; the list must put it first, so letter case does not count.
    dim("Tender", "apron");
    dim("Tender", "Bridge", north);
    choose("Tender Partners");
    EXPECT_EQ(h.top_title(), "Partners of which tender?");
    EXPECT_EQ(labels(h.top<MenuScreen>()),
              (std::vector<std::string>{"apron   Running", "Bridge   (North)   Running", "Road Work   Running"}));
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.depth(), base);  // the menu does not come back

    // Partner's money needs partners; the register asks for no tender.
    dims::open_tender_menu(h.app());
    choose("Partner's Money");
    choose("Road Work");
    // Road Work has no partners here, so choosing it ends in a status error. Both menus are gone
    // by then and no form is opened.
    EXPECT_EQ(h.status(), "Give the tender's partners first");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.depth(), base);
    dims::open_tender_menu(h.app());
    choose("Tender Register");
    // One screen above the base means that the register took the menu's place and does not lie on
    // top of it.
    EXPECT_EQ(h.depth(), base + 1);
    EXPECT_TRUE(h.drawn_text_contains("Tender Register"));
    EXPECT_TRUE(h.drawn_text_contains("Deposit held"));

    // The Modern mode's hook opens the same menu.
    h.app().screens.resize(base);
    mui::open_tender_menu(h.app());
    EXPECT_EQ(h.top_title(), "Tenders: partners and deposits");
}

TEST_F(TenderScreens, NoTenderYet) {
    CompanyInfo info;
    info.name = "Empty Works";
    // The company from SetUp already has a tender, so a second one is made in the same data folder
    // and loaded in its place.
    h.app().load_company(new_company(h.app().data_path, info, 1));
    ASSERT_TRUE(h.app().company_open);
    // Makes sure that the refusal below comes from the missing tenders and from nothing else.
    ASSERT_TRUE(h.app().books.dims_of_kind("Tender").empty());
    const std::size_t base = h.depth();
    dims::open_tender_menu(h.app());
    choose("Security Deposit");
    EXPECT_EQ(h.status(), "No tender yet - Tender Creation first");
    EXPECT_EQ(h.depth(), base);
}

TEST_F(TenderScreens, PartnersGridKeepsEachRowOnItsOwnLedger) {
    Ledger plain;
    plain.name = "Ravi";  // a partner ledger without the tender in its name
    plain.grp = books().group_id_by_name("Capital Account");
    const std::int64_t ravi = books().save_ledger(plain);
    dims::TenderPartner third = partner("Ravi", 20, 40);
    // A partner given with a ledger keeps that one. Asha and Bala come without, so the save gives
    // them ledgers named after the tender, such as "Asha (Road Work)".
    third.ledger = ravi;
    // Profit shares are 50 + 30 + 20 and loss shares 0 + 60 + 40, so both add up to 100.
    const auto ps = give({partner("Asha", 50, 0), partner("Bala", 30, 60), third});
    const std::int64_t asha = ps[0].ledger, bala = ps[1].ledger;

    dims::partners_grid(h.app(), road);
    auto* g = h.top<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Partners of Road Work (profit % and loss % of the sharing partners add up to 100)");
    ASSERT_GE(g->rows.size(), 3u);
    // The cell shows the short name although the ledger is called "Asha (Road Work)".
    EXPECT_EQ(g->cell_text(0, "name"), "Asha");
    EXPECT_EQ(g->cell_text(0, "lp"), "0");  // a loss share of 0 shows
    EXPECT_EQ(g->cell_text(2, "name"), "Ravi");
    EXPECT_EQ(g->footer(), "Profit shares: 100%    Loss shares: 100%  (each must be 100)");

    // Asha leaves; the rows below her keep their own ledgers.
    g->rows[0]["name"] = "";
    g->rows[1]["pp"] = "80";
    g->rows[1]["lp"] = "60";
    h.ctrl('A');
    // The basis is asked after the grid has been accepted; the partners count as saved once it is
    // chosen.
    ASSERT_EQ(h.top_title(), "What do the partners share? (now: Books)");
    choose("Share the profit with GST");
    EXPECT_EQ(h.status(), "Partners saved - GST counted as a cost for them");
    EXPECT_EQ(dims::tender_basis(books(), road), "GST as cost");
    const auto back = dims::load_partners(books(), road);
    ASSERT_EQ(back.size(), 2u);
    // Bala moves from the second place to the first. Matching ledgers by place would hand her
    // Asha's account, so the id has to travel with the row.
    EXPECT_EQ(back[0].ledger, bala);
    EXPECT_EQ(back[0].name, "Bala (Road Work)");
    EXPECT_EQ(back[1].ledger, ravi);
    EXPECT_EQ(back[1].name, "Ravi");  // unchanged, not renamed to "Ravi (Road Work)"
    EXPECT_EQ(back[1].loss_pct, 40);
    EXPECT_EQ(books().ledger_name(asha), "Asha (Road Work)");  // her ledger stays, untouched
}

TEST_F(TenderScreens, PartnersGridRefusalsKeepItOpen) {
    struct Case {
        const char* name;
        std::vector<std::map<std::string, std::string>> rows;
        std::string message;
    };
    // Each case breaks one rule and keeps the others. The shares of 60 and 30 give 90, "1OO" is
    // written with two letters O, and the two partners of one name have 50 + 50 so that only the
    // name can be refused; "A" and "a" count as the same.
    const std::vector<Case> cases = {
        {"profit shares of 60 and 30",
         {{{"name", "A"}, {"pp", "60"}, {"so", "No"}}, {{"name", "B"}, {"pp", "30"}, {"so", "No"}}},
         "The profit shares add up to 90%, not 100%"},
        {"a share that is no number", {{{"name", "A"}, {"pp", "1OO"}, {"so", "No"}}}, "Not a number: 1OO"},
        {"a salary that is no amount",
         {{{"name", "A"}, {"pp", "100"}, {"so", "No"}, {"sal", "5k"}}},
         "Not an amount: 5k"},
        {"two of one name",
         {{{"name", "A"}, {"pp", "50"}, {"so", "No"}}, {{"name", "a"}, {"pp", "50"}, {"so", "No"}}},
         "Partner a (Road Work) is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dims::partners_grid(h.app(), road);
        auto* g = h.top<GridPopup>();
        ASSERT_NE(g, nullptr);
        g->rows = c.rows;
        h.ctrl('A');
        // The same popup must still be on top, so what was typed can be corrected.
        ASSERT_EQ(h.top<GridPopup>(), g);
        // Only the beginning is compared, so the grid may add more words after the message.
        EXPECT_EQ(g->error.substr(0, c.message.size()), c.message);
        // The tender's partner entry in the company's settings must still be empty, as none of the
        // earlier cases may have saved either.
        EXPECT_EQ(books().get_meta("tp." + std::to_string(road)), "");
        // Takes the refused grid away so that the next case opens a fresh one.
        h.app().pop();
    }
}

TEST_F(TenderScreens, PartnersGridFillsTheLossShare) {
    dims::partners_grid(h.app(), road);
    auto* g = h.top<GridPopup>();
    ASSERT_NE(g, nullptr);
    g->rows = {{{"name", "A"}}};
    // Writing into rows does not run the change handler, so the test calls it as the grid would
    // after an edit. A named row gets "No" for salary only.
    g->on_change(*g, 0, "name");
    EXPECT_EQ(g->cell_text(0, "so"), "No");
    g->rows[0]["pp"] = "60";
    g->on_change(*g, 0, "pp");
    // The loss share was empty and takes over the profit share.
    EXPECT_EQ(g->cell_text(0, "lp"), "60");
    g->rows[0]["pp"] = "70";
    g->on_change(*g, 0, "pp");
    // Once filled, the loss share is left alone: the profit share goes from 60 to 70 and the loss
    // share stays at 60, so a figure typed by the user would not be lost.
    EXPECT_EQ(g->cell_text(0, "lp"), "60");
    EXPECT_EQ(g->footer(), "Profit shares: 70%    Loss shares: 60%  (each must be 100)");
}

TEST_F(TenderScreens, PartnerMoneyForm) {
    // Sam gets a salary and no share, so the shares of Asha and Bala alone make up the 100.
    const auto ps = give({partner("Asha", 40, 40), partner("Bala", 60, 60), partner("Sam", 0, 0, true, 100)});
    auto form = dims::partner_money_form(h.app(), road);
    // The form is moved onto the screen stack later, and this pointer is the way to reach it
    // there. It may be followed only while the form is open.
    FormEditor* f = form.get();
    EXPECT_EQ(f->title_text, "Partner's Money - Road Work");
    EXPECT_EQ(f->values["kind"], "Capital put in");
    EXPECT_EQ(f->values["acct"], "Cash");
    EXPECT_EQ(f->values["date"], "1-Jun-26");
    std::vector<Opt> partners = f->fields[0].list();
    ASSERT_EQ(partners.size(), 3u);
    EXPECT_EQ(partners[0].detail, "40% profit");
    EXPECT_EQ(partners[2].detail, "salary only");
    // The list is built anew at each call because the accounts on offer depend on the kind chosen
    // at that moment.
    auto accounts = [&] {
        std::vector<std::string> out;
        for (const Opt& o : f->fields[3].list()) out.push_back(o.text);
        return out;
    };
    EXPECT_EQ(accounts(), (std::vector<std::string>{"Cash", "State Bank"}));
    f->values["kind"] = "Paid a tender expense himself";
    const auto expenses = accounts();
    // An expense the partner paid himself touches no cash of the firm, so Cash is not offered and
    // other ledgers are.
    EXPECT_EQ(std::count(expenses.begin(), expenses.end(), "Cash"), 0);
    EXPECT_FALSE(expenses.empty());
    // Set back to a kind that offers Cash and the bank, so the cases below fail for the reason
    // they name.
    f->values["kind"] = "Drawings (taken out)";
    h.app().push(std::move(form));

    struct Case {
        const char* name;
        const char* partner;
        const char* amount;
        const char* account;
        const char* date;
        std::string message;
    };
    // Each case spoils one field and keeps the rest valid, so the message must be about that
    // field. 31-Sep-26 has the right form, but September has 30 days.
    const Case refused[] = {
        {"no partner", "", "100", "Cash", "1-Jun-26", "Choose the partner"},
        {"no account", "Asha (Road Work)", "100", "Nowhere", "1-Jun-26", "Choose the account"},
        {"a blank amount", "Asha (Road Work)", "", "Cash", "1-Jun-26", "Enter the amount"},
        {"an amount that does not read", "Asha (Road Work)", "12abc", "Cash", "1-Jun-26", "Not an amount: 12abc"},
        {"a date that does not read", "Asha (Road Work)", "100", "Cash", "31-Sep-26", "Not a date: 31-Sep-26"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // All four fields are written each time, so nothing wrong is left over from the case
        // before.
        f->values["partner"] = c.partner;
        f->values["amt"] = c.amount;
        f->values["acct"] = c.account;
        f->values["date"] = c.date;
        h.ctrl('A');
        ASSERT_EQ(h.top<FormEditor>(), f);
        EXPECT_EQ(f->error.substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(vouchers(), 0);
    // The good entry is typed loosely: the name in small letters, a comma in the amount, a date
    // without its year and blanks around the note.
    f->values["partner"] = "asha (road work)";
    f->values["amt"] = "1,500";
    f->values["acct"] = "State Bank";
    f->values["date"] = "5-6";
    f->values["note"] = "  cheque 4 ";
    h.ctrl('A');
    // The form has closed, so f is only compared here and no longer followed.
    EXPECT_NE(h.top<FormEditor>(), f);
    EXPECT_EQ(h.status(), "Saved: Drawings (taken out) - Asha (Road Work)");
    const Voucher v = books().load_voucher(db::query_int(books().db, "SELECT MAX(id) FROM vouchers"));
    EXPECT_EQ(books().vtype_by_id(v.vtype)->name, "Payment");
    // "5-6" is read as day and month, and the year comes out as 2026.
    EXPECT_EQ(v.date, 20260605);
    EXPECT_EQ(v.narration, "Drawings of Asha (Road Work) - cheque 4");
    // Amounts are kept in hundredths: 1,500.00 becomes 150000.
    EXPECT_EQ(v.entries.at(0).amount, 150000);
}

TEST_F(TenderScreens, DepositForm) {
    Ledger client;
    client.name = "PWD Division";
    client.grp = books().group_id_by_name("Sundry Debtors");
    const std::int64_t pwd = books().save_ledger(client);
    auto form = dims::deposit_form(h.app(), road);
    FormEditor* f = form.get();
    EXPECT_EQ(f->title_text, "Security Deposit / Retention - Road Work");
    const std::vector<Opt> kinds = f->fields[0].list();
    ASSERT_EQ(kinds.size(), 5u);
    EXPECT_EQ(kinds[3].detail, "from a bill");
    std::vector<std::string> accounts;
    for (const Opt& o : f->fields[2].list()) accounts.push_back(o.text);
    // The client's ledger stands beside cash and bank, because a retention is kept back from his
    // account and not paid in money.
    EXPECT_EQ(accounts, (std::vector<std::string>{"Cash", "PWD Division", "State Bank"}));
    h.app().push(std::move(form));
    f->values["kind"] = "Retention kept back by the client";
    f->values["acct"] = "PWD Division";
    f->values["amt"] = "50000";
    h.ctrl('A');
    EXPECT_EQ(h.status(), "Saved: Retention kept back by the client");
    const Voucher v = books().load_voucher(db::query_int(books().db, "SELECT MAX(id) FROM vouchers"));
    // No money moves when the client keeps back a retention, so it is a journal between the
    // retention ledger and the client.
    EXPECT_EQ(books().vtype_by_id(v.vtype)->name, "Journal");
    EXPECT_EQ(books().ledger_name(v.entries.at(0).ledger), "Retention Money - Road Work");
    EXPECT_EQ(v.entries.at(1).ledger, pwd);
}

TEST_F(TenderScreens, PostingFromTheMenu) {
    // Nothing is booked to the tender, so the monthly salary gives the posting something to write.
    give({partner("Asha", 100, 100, false, 100000)});
    const std::size_t base = h.depth();
    dims::open_tender_menu(h.app());
    choose("Post Partners'");
    choose("Road Work");
    ASSERT_TRUE(h.drawn_text_contains("Post the salaries and shares of Road Work for 1-Apr-26 to 31-Mar-27?"));
    // Answering no writes nothing and leaves neither the question nor a menu behind.
    h.type("n");
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(h.depth(), base);

    dims::open_tender_menu(h.app());
    choose("Post Partners'");
    choose("Road Work");
    h.type("y");
    EXPECT_EQ(h.status(), "Posted to the partners' accounts");
    // One voucher carries the posting for the whole period.
    EXPECT_EQ(vouchers(), 1);
    dims::open_tender_menu(h.app());
    choose("Post Partners'");
    choose("Road Work");
    h.type("y");
    EXPECT_EQ(h.status(), "The shares to 31-Mar-27 are already posted");
    EXPECT_TRUE(h.status_error());
}

TEST_F(TenderScreens, PlaceLockedLoginStaysInItsPlace) {
    const std::int64_t asha = give({partner("Asha", 100, 100, false, 100000)})[0].ledger;
    const std::int64_t bridge = dim("Tender", "Bridge", north);
    give({partner("Bala", 100, 100, false, 100000)}, bridge);
    App& a = h.app();
    // The lock is set after the ledgers, tenders and partners are saved, so it bears only on the
    // screens under test.
    a.scope_locked = true;
    a.books.working_branch = north;
    a.books.working_tender = 0;
    const std::string refusal = "Your login works in Branch: North only";

    // Partner money for a head-office tender: refused, nothing saved.
    auto form = dims::partner_money_form(a, road);
    FormEditor* f = form.get();
    a.push(std::move(form));
    f->values["partner"] = "Asha (Road Work)";
    f->values["amt"] = "100";
    h.ctrl('A');
    // The form stays open and shows the refusal itself, while the posting from the menu has no
    // form and uses the status line.
    EXPECT_EQ(f->error, refusal);
    a.pop();
    auto dep = dims::deposit_form(a, road);
    FormEditor* d = dep.get();
    a.push(std::move(dep));
    d->values["amt"] = "100";
    h.ctrl('A');
    EXPECT_EQ(d->error, refusal);
    a.pop();
    // Posting outside the place: refused; the tender of its own branch posts,
    // also though the figures clear the working place while they are read.
    dims::open_tender_menu(a);
    choose("Post Partners'");
    choose("Road Work");
    h.type("y");
    EXPECT_EQ(h.status(), refusal);
    EXPECT_EQ(vouchers(), 0);
    dims::open_tender_menu(a);
    choose("Post Partners'");
    choose("Bridge");
    h.type("y");
    EXPECT_EQ(h.status(), "Posted to the partners' accounts");
    // Posting must put the working branch back, or the login would be left outside its place.
    EXPECT_EQ(a.books.working_branch, north);
    const Voucher v = a.books.load_voucher(db::query_int(a.books.db, "SELECT MAX(id) FROM vouchers"));
    EXPECT_EQ(v.branch, north);
    EXPECT_EQ(v.tender, bridge);

    // Locked to a tender: only that tender.
    a.books.working_branch = 0;
    a.books.working_tender = bridge;
    EXPECT_EQ(error_of([&] { dims::require_tender_in_place(a, road); }), "Your login works in Tender: Bridge only");
    EXPECT_EQ(error_of([&] { dims::require_tender_in_place(a, bridge); }), "");
    // The working tender is still Bridge, but without the lock it no longer limits anything.
    a.scope_locked = false;
    EXPECT_EQ(error_of([&] { dims::require_tender_in_place(a, road); }), "");
    (void)asha;
}

}  // namespace
