// The global keys, the company, data and import menus, the Modern sections
// and the mode switch, the working place and the voucher key table.
#include "app/popups.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

// Builds a key press that carries a code and no character (the second field is 0). The modifiers
// come in the order Ctrl, Alt, so vk('P', false, true) is Alt+P and vk('P', true) is Ctrl+P.
Key vk(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

}  // namespace

// Runs one table of keys over a single company. Each row gets the company open or closed as it
// asks, presses its key, and compares the status text, the menu on top and the depth of the screen
// stack. A row must leave the stack as it found it, because the next row starts from there.
TEST_F(ShellTest, HintsAndMenusOfTheGlobalKeys) {
    struct Case {
        const char* name;
        // Whether the company is open when the key is pressed; the same key can differ by it, as
        // F4 gives a hint with a company and nothing without one.
        bool company;
        Key key;
        // Compared as a whole text, so "" checks that the key stayed silent.
        const char* status;  // expected status; "" none
        const char* menu;    // title of the menu pushed; "" none
    };
    const Case cases[] = {
        {"F12 without options", true, vk(plat::VK_F12),
         "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)", ""},
        {"Ctrl+P", false, vk('P', true), "Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)", ""},
        {"Alt+P", true, vk('P', false, true), "Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)", ""},
        {"Ctrl+Alt+P", true, vk('P', true, true), "", ""},
        {"Alt+E", false, vk('E', false, true), "Export works in reports (Alt+E)", ""},
        {"F4 outside vouchers", true, vk(plat::VK_F4),
         "Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first", ""},
        {"F10", true, vk(plat::VK_F10),
         "Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first", ""},
        {"Ctrl+F8", true, vk(plat::VK_F8, true),
         "Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first", ""},
        {"F4 without company", false, vk(plat::VK_F4), "", ""},
        {"Alt+K", false, vk('K', false, true), "", "Company"},
        {"Alt+K with company", true, vk('K', false, true), "", "Company"},
        {"Alt+Y", true, vk('Y', false, true), "", "Data"},
        {"Alt+O", true, vk('O', false, true), "", "Import into Kappa Co"},
        {"Alt+O without company", false, vk('O', false, true), "", ""},
        {"Alt+F3 without company", false, vk(plat::VK_F3, false, true), "", "Company"},
        {"Alt+F1 at home", true, vk(plat::VK_F1, false, true), "", "Company"},
        {"F5 at home", true, vk(plat::VK_F5), "Refreshed", ""},
        {"Alt+F5", true, vk(plat::VK_F5, false, true), "Refreshed", ""},
    };
    const std::string path = make_company("Kappa Co");
    // The open or closed state carries over from row to row and is changed only when a row needs
    // the other one: the F12 row opens the company, the Ctrl+P row after it closes it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.company && !app().company_open) app().load_company(path);
        if (!c.company && app().company_open) app().close_company();
        // Cleared after the opening or closing above, so that neither their messages nor the last
        // row's text can be taken for the answer to this key.
        app().status_text.clear();
        // Taken after the company is opened or closed, since both may change the stack.
        const std::size_t depth = h.depth();
        h.key(c.key);
        EXPECT_EQ(h.status(), c.status);
        // An empty title means that no menu is expected; the depth check below then shows that
        // nothing was pushed.
        if (*c.menu) {
            ASSERT_TRUE(menu());
            EXPECT_EQ(menu()->heading, c.menu);
            EXPECT_TRUE(menu()->popup);
            // Takes the menu off again, so the depth check holds for rows with a menu as well.
            h.press(plat::VK_ESCAPE);
        }
        EXPECT_EQ(h.depth(), depth);
    }
}

// Two ways out of a company that end on the same list: the row of the Alt+F1 menu closes at once,
// while Ctrl+F3 asks first and "n" keeps the company open.
TEST_F(ShellTest, AltF1ExitAndCtrlF3ShutCloseTheCompany) {
    const std::string path = make_company("Lambda Mills");
    app().load_company(path);
    h.press(plat::VK_F1, false, true);
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->labels(), std::vector<std::string>{"Exit Lambda Mills - go to Select Company"});
    menu()->choose("Exit Lambda Mills - go to Select Company");
    EXPECT_FALSE(app().company_open);
    EXPECT_EQ(h.top_title(), "Select Company");

    app().load_company(path);
    h.press(plat::VK_F3, true);
    auto* ask = h.top<ConfirmBox>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->question, "Shut Lambda Mills?");
    h.type("n");
    EXPECT_TRUE(app().company_open);
    // Asked afresh after the "n": the refusal must not have used up the key.
    h.press(plat::VK_F3, true);
    h.type("y");
    EXPECT_FALSE(app().company_open);
    EXPECT_EQ(h.top_title(), "Select Company");
}

// Compares both menus row by row, order included, first without a company and then for no login, a
// viewer and an accountant. Adding, renaming or moving a row in either menu means changing the
// lists here.
TEST_F(ShellTest, MenuRowsFollowTheCompanyAndTheRole) {
    const std::string path = make_company("Mu Agencies");
    using Rows = std::vector<std::string>;
    // With no office server set up, the sign-in row says so.
    const std::string sign_in = "Sign in (office login): no server is set up";
    EXPECT_EQ(company_menu_rows(app()).size(), 6u);
    Rows none;
    for (auto& r : company_menu_rows(app())) none.push_back(r.first);
    EXPECT_EQ(none, (Rows{"#Company", "Create Company", "Select Company", sign_in, "#", "Quit"}));
    Rows data_none;
    for (auto& r : data_menu_rows(app())) data_none.push_back(r.first);
    EXPECT_EQ(data_none, (Rows{"#Backup and Restore", "Backup", "Restore (as a new company)", "#Data Path",
                               "Data Path / Specify Path (" + data() + ")", "#Import and Export",
                               "Import from Tally - new company (running Tally, live)",
                               "Import from Tally - new company (XML files)"}));

    struct Case {
        const char* role;  // "" no login
        Rows company, data;
    };
    const std::string dp = "Data Path / Specify Path (" + data() + ")";
    // Rows that a role may not use are left out. The accountant keeps Backup and the imports but
    // loses Restore, Create Company and Alter Company; the viewer's data menu keeps just the data
    // path and the export.
    const Case cases[] = {
        {"",
         {"#Company", "Create Company", "Switch Company  (Alt+F1 on Home)", "Alter Company  (Alt+F3)",
          "Print Settings (what to print, page, copies)", "Users and Passwords (company login)", sign_in,
          "Shut Company  (Ctrl+F3)", "#", "Quit"},
         {"#Backup and Restore", "Backup", "Restore (as a new company)", "#Data Path", dp, "#Import and Export",
          "Import into this company", "Import from Excel or a bank statement",
          "Export to Tally (XML for Tally's Import Data)",
          "Import from Tally - new company (running Tally, live)", "Import from Tally - new company (XML files)"}},
        {"viewer",
         {"#Company", "Switch Company  (Alt+F1 on Home)", sign_in, "Shut Company  (Ctrl+F3)", "#", "Quit"},
         {"#Data Path", dp, "#Import and Export", "Export to Tally (XML for Tally's Import Data)"}},
        {"accountant",
         {"#Company", "Switch Company  (Alt+F1 on Home)", sign_in, "Shut Company  (Ctrl+F3)", "#", "Quit"},
         {"#Backup and Restore", "Backup", "#Data Path", dp, "#Import and Export", "Import into this company",
          "Import from Excel or a bank statement", "Export to Tally (XML for Tally's Import Data)", "Import from Tally - new company (running Tally, live)",
          "Import from Tally - new company (XML files)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.role ? c.role : "no login");
        app().load_company(path);
        // The role is set straight on the app after loading. The file itself has no users, so
        // loading enters the company without waiting for a login.
        if (*c.role) app().set_user("u", c.role);
        Rows company, data_rows;
        for (auto& r : company_menu_rows(app())) company.push_back(r.first);
        for (auto& r : data_menu_rows(app())) data_rows.push_back(r.first);
        EXPECT_EQ(company, c.company);
        EXPECT_EQ(data_rows, c.data);
        // Closing drops the user and the role, so the next row starts without restrictions until
        // it sets its own.
        app().close_company();
    }

    // A data-entry login has no import right: the import menu says so.
    app().load_company(path);
    app().set_user("v", "viewer");
    h.press('O', false, true);
    // The message carries the title of the role, not its key: "viewer" reads as "Viewer (reports
    // only)". The refusal comes instead of the menu, so none may be on top.
    EXPECT_EQ(h.status(), "Your role (Viewer (reports only)) cannot import data into this company");
    EXPECT_FALSE(menu());
}

// Without a company the list is already under the menu, so "Select Company" has only to take the
// menu away. "Quit" asks first, and the quit is posted after the "y".
TEST_F(ShellTest, SelectCompanyRowOnlyClosesTheMenu) {
    h.alt('K');
    ASSERT_TRUE(menu());
    // Counted with the menu open, hence one less once the row is chosen.
    const std::size_t depth = h.depth();
    menu()->choose("Select Company");
    EXPECT_EQ(h.depth(), depth - 1);
    EXPECT_EQ(h.top_title(), "Select Company");
    h.alt('K');
    menu()->choose("Quit");
    auto* ask = h.top<ConfirmBox>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->question, "Quit Kesto ERP?");
    h.type("y");
    EXPECT_TRUE(h.quit_posted());
}

// Checks the type that each key gives, with "" for keys that give none. The current type matters
// for Ctrl+F6, where "Sales" gives Rejections In but "Purchase" gives Rejections Out, and for
// Ctrl+F8. That comparison minds the case: "Purchase" leads to Purchase Order, "purchase" to Sales
// Order.
TEST_F(ShellTest, VoucherTypeForKey) {
    struct Case {
        Key key;
        const char* current;
        const char* type;
    };
    const Case cases[] = {
        {vk(plat::VK_F4), "", "Contra"},          {vk(plat::VK_F4, true), "", "Payroll"},
        {vk(plat::VK_F4, false, true), "", ""},   {vk(plat::VK_F5), "", "Payment"},
        {vk(plat::VK_F5, true), "", ""},          {vk(plat::VK_F5, false, true), "", "Debit Note"},
        {vk(plat::VK_F6), "", "Receipt"},         {vk(plat::VK_F6, true), "Receipt Note", "Rejections Out"},
        {vk(plat::VK_F6, true), "Purchase", "Rejections Out"}, {vk(plat::VK_F6, true), "Sales", "Rejections In"},
        {vk(plat::VK_F6, false, true), "", "Credit Note"},     {vk(plat::VK_F7), "", "Journal"},
        {vk(plat::VK_F7, true), "", "Physical Stock"},         {vk(plat::VK_F7, false, true), "", "Stock Journal"},
        {vk(plat::VK_F8), "", "Sales"},                        {vk(plat::VK_F8, true), "Purchase", "Purchase Order"},
        {vk(plat::VK_F8, true), "purchase", "Sales Order"},    {vk(plat::VK_F8, true, true), "", ""},
        {vk(plat::VK_F8, false, true), "", "Credit Note"},     {vk(plat::VK_F9), "", "Purchase"},
        {vk(plat::VK_F9, true), "", "Purchase Order"},         {vk(plat::VK_F9, false, true), "", "Debit Note"},
        {vk(plat::VK_F10), "", ""},                            {vk(plat::VK_F10, true), "", "Memorandum"},
        {Key{0, u'a', false, false, false}, "", ""},           {vk(plat::VK_F11), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.vk) + (c.key.ctrl ? " ctrl" : "") + (c.key.alt ? " alt" : "") + " " + c.current);
        EXPECT_EQ(voucher_type_for_key(app(), c.key, c.current), c.type);
    }
    EXPECT_EQ(role_title("owner"), "Office Administrator");
    EXPECT_EQ(role_title("data_entry"), "Data Entry");
    // A role without a title of its own comes back unchanged.
    EXPECT_EQ(role_title("auditor"), "auditor");
}

// Stepping wraps at the ends (Alt+Up from home gives settings) and passes over sections that are
// switched off: from expenses, with assets and service both off, Alt+Down lands on dims.
TEST_F(ModernTest, SectionKeysStepAroundTheRing) {
    struct Case {
        const char* name;
        const char* from;
        Key key;
        const char* off;  // qsec switched off ("" none; "both": assets and service)
        const char* to;
    };
    const Case cases[] = {
        {"Alt+Down from items", "items", vk(plat::VK_DOWN, false, true), "service", "sale"},
        {"Alt+Down from expenses", "expenses", vk(plat::VK_DOWN, false, true), "", "assets"},
        {"Alt+Down past two sections off", "expenses", vk(plat::VK_DOWN, false, true), "both", "dims"},
        {"Alt+Up from home", "home", vk(plat::VK_UP, false, true), "", "settings"},
        {"Alt+Up past service", "dims", vk(plat::VK_UP, false, true), "service", "assets"},
        {"Ctrl+5", "home", vk('5', true), "", "purchase"},
        {"Ctrl+9", "home", vk('9', true), "", "settings"},
        {"Alt+G", "home", vk('G', false, true), "", "reports"},
        {"from a section outside the ring", "salary", vk(plat::VK_DOWN, false, true), "", "parties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string off = c.off;
        // Both switches are written for each row, "Yes" included, because the rows share one
        // company and a "No" from the row before would otherwise stay.
        app().books.set_meta("qsec.service", off == "service" || off == "both" ? "No" : "Yes");
        app().books.set_meta("qsec.assets", off == "both" ? "No" : "Yes");
        app().show_section(c.from);
        // Makes sure the start was really reached; otherwise the key would be tested from the
        // wrong section.
        ASSERT_EQ(app().section, c.from);
        h.key(c.key);
        EXPECT_EQ(app().section, c.to);
        // A section replaces the one before it and is not stacked on top, so the depth stays 1.
        ASSERT_EQ(h.depth(), 1u);
        EXPECT_EQ(h.top_title(), std::string("Section ") + c.to);
    }
}

// A refused section leaves the user where they were, so each key in the loop starts from home
// again. Alt+M then drops the screens above the open section without leaving it.
TEST_F(ModernTest, SectionsNeedTheirRightsAndGoHomeKeepsTheSection) {
    app().set_user("e", "viewer");
    for (const char* key : {"expenses", "assets", "salary", "sale", "payout"}) {
        SCOPED_TRACE(key);
        app().show_section(key);
        EXPECT_EQ(h.status(), "Your role cannot open this section");
        EXPECT_EQ(app().section, "home");
    }
    app().show_section("parties");
    EXPECT_EQ(app().section, "parties");

    auto* base = h.top<SectionScreen>();
    app().push(std::make_unique<SectionScreen>("x"));
    app().push(std::make_unique<SectionScreen>("y"));
    h.alt('M');
    EXPECT_EQ(h.depth(), 1u);
    // Compares the pointers: the same screen object must have survived, not a new one for the same
    // section.
    EXPECT_EQ(h.top<SectionScreen>(), base);
    EXPECT_GE(base->refreshed, 1);
}

TEST_F(ModernTest, ModeSwitchAsksOverAnOpenEntry) {
    // A screen that reports an entry in progress, which is what makes the mode switch ask before
    // it goes on.
    class Entry : public SectionScreen {
    public:
        Entry() : SectionScreen("entry") {}
        bool is_editing() override { return true; }
    };
    app().push(std::make_unique<Entry>());
    h.window_key('T', true, true);
    auto* ask = h.top<ConfirmBox>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->question, "An entry is open and will not be saved. Switch the mode?");
    h.type("n");
    EXPECT_FALSE(app().classic_mode);
    EXPECT_EQ(h.top_title(), "Section entry");
    h.window_key('T', true, true);
    h.type("y");
    EXPECT_TRUE(app().classic_mode);
    // The new mode must also have reached the settings file, not just the running app.
    EXPECT_NE(testsupport::read_file(h.home() / "KestoPlen.ini").find("Mode=Tally"), std::string::npos);
}

TEST_F(ShellTest, BranchAndTenderChooser) {
    const std::string path = make_company("Xi Builders");
    {
        // These books live in a block of their own, so they are gone before the app loads the same
        // file.
        Books b;
        b.open_company(path);
        Dim branch;
        branch.dkind = "Branch";
        branch.name = "Jaipur";
        b.save_dim(branch);
        // Reads the masters again after the first save, so that the branch can be looked up for
        // its id; at(0) throws if the list is empty.
        b.load_masters();
        Dim tender;
        tender.dkind = "Tender";
        tender.name = "Bridge";
        tender.branch = b.dims_of_kind("Branch").at(0).id;
        tender.status = "Closed";
        b.save_dim(tender);
        Dim plain;
        // Has neither branch nor status, so its row shows the bare name, where Bridge shows its
        // branch and "Closed".
        plain.dkind = "Tender";
        plain.name = "Road";
        b.save_dim(plain);
    }
    app().load_company(path);
    h.ctrl('B');
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->heading, "Work in (entries and reports)");
    EXPECT_EQ(menu()->labels(), (std::vector<std::string>{"All branches and tenders (the whole business)",
                                                         "Head Office (no branch)", "Branch:  Jaipur",
                                                         "Tender:  Bridge   (Jaipur)  - Closed", "Tender:  Road"}));
    menu()->choose("Head Office (no branch)");
    // Stored as branch, then tender: -1 is the head office and 0 is no tender.
    EXPECT_EQ(app().books.get_meta("cfg.mbview"), "-1|0");
    EXPECT_EQ(app().books.working_branch, -1);
    EXPECT_EQ(h.status(), "Working in " + app().books.place_caption());

    h.ctrl('B');
    menu()->choose("Tender:  Bridge   (Jaipur)  - Closed");
    EXPECT_EQ(app().books.working_branch, 0);  // the tender's branch is not used
    EXPECT_GT(app().books.working_tender, 0);

    h.ctrl('B');
    h.press(plat::VK_ESCAPE);  // leaving without a choice changes nothing
    EXPECT_GT(app().books.working_tender, 0);

    // Set by hand in place of a login tied to one place. Ctrl+B must then answer with a message
    // that names the place still in use, the tender chosen above.
    app().scope_locked = true;
    h.ctrl('B');
    EXPECT_EQ(h.status(), "Your login works in " + app().books.place_caption() + " only");
}

// The menus as the menu screen shows them: each row answers to its hot key.
TEST_F(ShellTest, MenuHotKeysThroughTheMenuScreen) {
    // The fixture holds the real menu screen in saved.menu. It has to be joined back before the
    // first menu opens, since the hot keys are answered by that screen.
    if (!saved.menu) GTEST_SKIP() << "no menu screen in this build";
    joins().menu = saved.menu;
    const std::string path = make_company("Rho Keys");
    app().load_company(path);
    struct Case {
        const char* name;
        char menu_key;
        char hot;
        const char* top;  // title on top afterwards
    };
    const Case cases[] = {
        {"data menu, Backup", 'Y', 'b', "Backup"},
        {"data menu, Restore", 'Y', 'r', "Restore"},
        {"data menu, Data Path", 'Y', 'd', "Select from Specify Path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.alt(c.menu_key);
        h.type(std::string(1, c.hot));
        EXPECT_EQ(h.top_title(), c.top);
        h.press(plat::VK_ESCAPE);
        while (h.depth() > 1 && h.top<ConfirmBox>()) h.type("y");
        // Goes back to home whatever the row opened, so the next menu key starts from the same
        // screen.
        app().pop_to_home();
    }
    // Company menu: "Shut Company" answers to h (S belongs to Switch Company).
    h.alt('K');
    // One letter is enough: this row closes the company without the question that Ctrl+F3 asks.
    h.type("h");
    EXPECT_FALSE(app().company_open);
}
