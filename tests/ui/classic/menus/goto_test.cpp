// The go-to picker in its three modes, the master and voucher type pickers,
// and the voucher type chooser.
#include "tests/ui/classic/menus/menus_fixture.h"

#include <algorithm>

#include "app/painter.h"
#include "books/books.h"

namespace menus_test {
namespace {

// Opens the go-to screen in one of its modes, and turns its entries into plain texts that can be
// counted. The two voucher type helpers change the list in memory without saving, which is enough
// because the pickers under test read that list. What a choice opens is recorded in the fixture's
// reports, registers, vouchers and forms.
class GoToTest : public MenusTest {
protected:
    // The screen belongs to the app once it is pushed; the reference is good for as long as the
    // app keeps it.
    GoTo& open_goto(const std::string& mode = "goto") {
        auto g = classic::make_goto(h.app(), mode);
        // Taken before the pointer is moved away. A screen of another type throws here and fails
        // the test at once.
        GoTo& ref = dynamic_cast<GoTo&>(*g);
        h.app().push(std::move(g));
        h.repaint();
        return ref;
    }
    // Texts of the entries, headings as "#" + text.
    static std::vector<std::string> texts(const std::vector<Opt>& opts) {
        std::vector<std::string> out;
        for (const Opt& o : opts) out.push_back((o.heading ? "#" : "") + o.text);
        return out;
    }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        return static_cast<int>(std::count(v.begin(), v.end(), s));
    }
    // Adds the type to the list in memory alone, without an id from the database.
    void add_vtype(const std::string& name, const std::string& base, bool active = true) {
        VoucherType t;
        t.name = name;
        t.base = base;
        t.active = active;
        h.app().books.vtypes.push_back(t);
    }
    // Removes the types with this base and leaves all others, so a test can then add exactly the
    // ones it wants for that base.
    void only_vtypes_of(const std::string& base) {
        auto& v = h.app().books.vtypes;
        v.erase(std::remove_if(v.begin(), v.end(), [&](const VoucherType& t) { return t.base == base; }), v.end());
    }
};

TEST_F(GoToTest, GotoListHasReportsPickEntriesVouchersMastersAndCompany) {
    open_company();
    GoTo& g = open_goto();
    EXPECT_EQ(g.title(), "Go To");
    EXPECT_FALSE(g.is_popup());
    // Headings carry a "#", so a heading and an entry with the same text are counted apart.
    const std::vector<std::string> t = texts(g.options());
    EXPECT_EQ(count(t, "#Statements of Accounts"), 2);  // the short test menu comes back once
    EXPECT_EQ(count(t, "#Statutory Reports"), 2);
    EXPECT_EQ(count(t, "#Account Books"), 2);           // registers, then the pick entries
    EXPECT_EQ(count(t, "Ledger Vouchers"), 1);
    EXPECT_EQ(count(t, "Create Master: Stock Item"), 1);
    EXPECT_EQ(count(t, "Alter Master: Pay Head"), 1);
    EXPECT_EQ(count(t, "Backup Company"), 1);
    EXPECT_EQ(count(t, "Create Voucher: Sales"), 1);
    int masters = 0;
    // rfind with position 0 matches at the start only, so this counts texts beginning with either
    // prefix.
    for (const std::string& s : t) masters += s.rfind("Create Master: ", 0) == 0 || s.rfind("Alter Master: ", 0) == 0;
    // Twelve kinds, each with a Create and an Alter entry.
    EXPECT_EQ(masters, 24);  // all twelve kinds whatever the features
    EXPECT_TRUE(h.drawn_text_contains("Type a report, voucher or master name"));
}

TEST_F(GoToTest, VoucherModeListsActiveTypesWithTheirBase) {
    open_company();
    // The stock Sales types go first, so the three added below are the only ones with that base.
    only_vtypes_of("Sales");
    add_vtype("Sales", "Sales");
    add_vtype("Export Sales", "Sales");
    add_vtype("Old Sales", "Sales", false);
    GoTo& g = open_goto("voucher");
    EXPECT_EQ(g.title(), "Change Voucher Type");
    EXPECT_TRUE(g.is_popup());
    bool seen_sales = false, seen_export = false;
    for (const Opt& o : g.options()) {
        EXPECT_FALSE(o.heading);
        EXPECT_NE(o.text, "Old Sales");
        // A type named like its base shows no detail, as it would just repeat the name; other
        // types show their base. Each flag is set only if the entry is there and its detail is
        // right.
        if (o.text == "Sales") seen_sales = o.detail.empty();
        if (o.text == "Export Sales") seen_export = o.detail == "Sales";
    }
    EXPECT_TRUE(seen_sales);
    EXPECT_TRUE(seen_export);
    // Typing narrows the list, and Enter then opens a voucher of the type found.
    h.type("export");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(vouchers, (std::vector<std::string>{"Export Sales"}));
}

struct GoCase {
    const char* name;
    const char* keys;
    const char* top;     // title of the top screen afterwards
    const char* opened;  // report key, register, voucher type or form ("" nothing)
};

TEST_F(GoToTest, TypingAndEnterOpenTheChoice) {
    open_company();
    const GoCase cases[] = {
        {"a report", "balance{ENTER}", "Report bs", "bs"},
        {"a register", "sales reg{ENTER}", "Sales Register", "Sales"},
        {"a pick entry asks for the ledger", "ledger vou{ENTER}", "Select Ledger", ""},
        {"a new voucher", "create voucher: sales{ENTER}", "Voucher Sales", "Sales"},
        {"a new stock item", "create master: stock item{ENTER}", "Form item", "item 0"},
        {"altering a unit asks for it", "alter master: unit{ENTER}", "Select Unit", ""},
        {"text not in the list stays", "qqq{ENTER}", "Go To", ""},
        {"esc opens nothing", "bal{ESC}", "Home", ""},
    };
    for (const GoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All four lists are cleared, since the check below takes whatever it finds in them.
        reports.clear();
        registers.clear();
        vouchers.clear();
        forms.clear();
        open_goto();
        h.script(c.keys);
        EXPECT_EQ(h.top_title(), c.top);
        // Gathers what was opened from the four lists into one text to compare with the table; it
        // stays empty when nothing was opened.
        std::string opened;
        if (!reports.empty()) opened = reports[0].key;
        if (!registers.empty()) opened = registers[0];
        if (!vouchers.empty()) opened = vouchers[0];
        if (!forms.empty()) opened = forms[0];
        EXPECT_EQ(opened, c.opened);
        // Closes whatever the case left open, such as a picker or the go-to screen itself, before
        // the next one starts.
        h.app().pop_to_home();
        h.app().destroy_retired();
    }
}

TEST_F(GoToTest, LedgerVouchersPicksALedgerByNameOrAlias) {
    open_company();
    const std::int64_t cash = h.app().books.ledger_by_name("Cash")->id;
    open_goto();
    // An entry that needs a ledger opens a picker first; the report waits for the choice.
    h.script("ledger vouchers{ENTER}");
    auto* pick = h.top<PickOne>();
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->is_popup());
    ASSERT_EQ(pick->cells.size(), 1u);
    EXPECT_EQ(pick->cells[0].list_title, "List of Ledger");
    h.script("cash{ENTER}");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].key, "ledger");
    // The typed "cash" finds "Cash" whatever the case, and the report gets the id of the ledger,
    // not its name.
    EXPECT_EQ(reports[0].id, cash);
    // Neither the go-to screen nor the picker is left underneath, so Esc from the report leads
    // back to the home menu.
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"Home", "Report ledger"}));
}

TEST_F(GoToTest, PickOneLooksUpEachKind) {
    open_company();
    Books& b = h.app().books;
    EXPECT_EQ(PickOne::lookup(h.app(), "ledger", "CASH"), b.ledger_by_name("Cash")->id);
    // Pay heads are looked up among the ledgers, so a ledger name gives the ledger's id.
    EXPECT_EQ(PickOne::lookup(h.app(), "payhead", "Cash"), b.ledger_by_name("Cash")->id);
    EXPECT_EQ(PickOne::lookup(h.app(), "group", "Sundry Debtors"), b.group_by_name("Sundry Debtors")->id);
    EXPECT_EQ(PickOne::lookup(h.app(), "unit", "nos"), b.unit_by_symbol("Nos")->id);
    EXPECT_EQ(PickOne::lookup(h.app(), "vtype", "Sales"), b.vtype_by_name("Sales")->id);
    // 0 stands for nothing found: an unknown name, a budget that does not exist and a kind the
    // lookup does not know all end the same way.
    EXPECT_EQ(PickOne::lookup(h.app(), "ledger", "No Such Ledger"), 0);
    EXPECT_EQ(PickOne::lookup(h.app(), "budget", "Plan"), 0);
    EXPECT_EQ(PickOne::lookup(h.app(), "other", "Cash"), 0);
    // An unknown category is created; a blank one is not.
    const std::int64_t id = PickOne::lookup(h.app(), "category", "Export Goods");
    // For this kind the lookup writes to the books, so calling it just to test whether a name
    // exists would leave a new category behind.
    EXPECT_NE(id, 0);
    EXPECT_EQ(b.stock_category_by_name("Export Goods")->id, id);
    // Spaces alone count as blank, otherwise a category without a visible name would be made.
    EXPECT_EQ(PickOne::lookup(h.app(), "category", "  "), 0);
}

TEST_F(GoToTest, PickerEscCallsNothingAndCtrlEnterNeedsTheRight) {
    open_company();
    int called = 0;
    // The callback counts its calls, so a call made with id 0 on Esc would be noticed as well.
    classic::pick_master(h.app(), "ledger", "Select Ledger", [&](std::int64_t) { ++called; });
    h.repaint();
    auto* pick = h.top<PickOne>();
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(pick->cells.size(), 1u);
    // The cell names the kind of master that may be opened from it; an empty text, as below, turns
    // that off.
    EXPECT_EQ(pick->cells[0].master, "ledger");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(h.top_title(), "Home");
    // A role without manage_masters cannot open the master from the picker.
    h.app().role = "viewer";
    classic::pick_master(h.app(), "ledger", "Select Ledger", [&](std::int64_t) { ++called; });
    h.repaint();
    pick = h.top<PickOne>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->cells[0].master, "");
}

TEST_F(GoToTest, VoucherTypeChooser) {
    open_company();
    only_vtypes_of("Sales");
    add_vtype("Sales (Cash)", "Sales");
    add_vtype("Sales", "Sales");
    add_vtype("Export Sales", "Sales");
    std::string chosen;
    classic::open_vtype(h.app(), "Sales", [&](const std::string& n) { chosen = n; });
    auto* pick = h.top<TypePick>();
    ASSERT_NE(pick, nullptr);
    // The type named like the base comes first and the rest follow by name, whatever the order in
    // which they were added.
    EXPECT_EQ(pick->names, (std::vector<std::string>{"Sales", "Export Sales", "Sales (Cash)"}));
    EXPECT_EQ(pick->title(), "Select Voucher Type");
    h.press(plat::VK_RETURN);
    // Enter without typing takes the first entry, which is why the plain type is put there.
    EXPECT_EQ(chosen, "Sales");
    EXPECT_EQ(h.top_title(), "Home");
    // Without a callback the first sorted type opens at once.
    classic::open_vtype(h.app(), "Sales", {});
    EXPECT_EQ(vouchers, (std::vector<std::string>{"Sales"}));
    h.app().pop();
    // One type and a callback: no picker.
    only_vtypes_of("Sales");
    add_vtype("Sales (Cash)", "Sales");
    // The variable still holds "Sales" from the first choice, so the new value shows that the
    // callback ran.
    classic::open_vtype(h.app(), "Sales", [&](const std::string& n) { chosen = n; });
    EXPECT_EQ(chosen, "Sales (Cash)");
    EXPECT_EQ(h.top_title(), "Home");
}

TEST_F(GoToTest, VoucherTypeChooserRefusals) {
    open_company();
    // Credit notes depend on a company feature, and the message tells the user where to turn it
    // on.
    set_meta("f_cdnotes", "0");
    classic::open_vtype(h.app(), "Credit Note", {});
    EXPECT_EQ(h.status(), "Enable 'Use debit and credit notes' in F11 (Company Features)");
    EXPECT_TRUE(h.status_error());
    // Types that exist but are switched off do not count, so this leaves no Journal type to
    // choose.
    for (VoucherType& t : h.app().books.vtypes)
        if (t.base == "Journal") t.active = false;
    classic::open_vtype(h.app(), "Journal", {});
    EXPECT_EQ(h.status(), "No active voucher type of type Journal");
    // Neither refusal may open a voucher; it also makes sure the one found below comes from the
    // last call.
    EXPECT_TRUE(vouchers.empty());
    // A last-used type that no longer exists: the chooser for the base runs.
    set_meta("cfg.last_vtype.acc", "Gone Sales");
    classic::open_last_vtype(h.app(), "acc", "Sales");
    // The remembered name is passed over without an error and a voucher of the plain Sales type
    // opens.
    EXPECT_EQ(vouchers, (std::vector<std::string>{"Sales"}));
}

TEST_F(GoToTest, CompanyActionsNeedAnOpenCompany) {
    // No company has been opened in this test, so the choice is made by name through go, without a
    // screen.
    GoTo::go(h.app(), "goto", "Alter Company");
    EXPECT_EQ(h.status(), "No company is open");
    GoTo::go(h.app(), "goto", "Balance Sheet");
    EXPECT_TRUE(reports.empty());
    // The screen can be made without a company but offers nothing to choose.
    EXPECT_TRUE(open_goto().options().empty());
}

TEST_F(GoToTest, AlterListTitlesAndTheBusinessGroupsSwitch) {
    open_company();
    classic::open_alter_list(h.app(), "sgroup");
    EXPECT_EQ(h.top_title(), "Select Stock Group");
    h.app().pop();
    classic::open_alter_list(h.app(), "nothing");
    // An unknown kind is no error: the picker opens with nothing after "Select".
    EXPECT_EQ(h.top_title(), "Select ");
    h.app().pop();
    h.app().destroy_retired();
    // The switch holds even when the settings file cannot be written.
    h.app().groups_on = true;
    // The folder does not exist, so writing the settings fails and only the change in memory can
    // succeed.
    h.app().settings_path = (h.home() / "no such folder" / "KestoPlen.ini").string();
    classic::toggle_business_groups(h.app());
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Business groups are ON. Switch them off?");
    h.type("y");
    // The switch takes effect for this session although it could not be saved.
    EXPECT_FALSE(h.app().groups_on);
    EXPECT_EQ(h.status(), "Business groups off (Select Company F12 too)");
}

TEST_F(GoToTest, AShortPanelShowsOneRowAndTheCounter) {
    open_company();
    GoTo& g = open_goto("voucher");
    plat::Canvas canvas(600, 150);
    Painter p(canvas, 1.0);
    g.paint(p, plat::Rect{0, 0, 600, 150});
    // However low the panel is, one row is kept, so the selected entry can be seen.
    EXPECT_EQ(g.visible_rows, 1);
    h.press(plat::VK_DOWN);
    g.paint(p, plat::Rect{0, 0, 600, 150});
    // After Down the list has to scroll: with a single visible row, the first row shown must be
    // the selected one.
    EXPECT_EQ(g.first_row, g.sel);
}

}  // namespace
}  // namespace menus_test
