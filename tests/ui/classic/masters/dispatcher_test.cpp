// The dispatcher: titles by kind, F12 gates, the GST rule, name checks,
// what follows a save, display forms and opening by name.
#include "tests/ui/classic/masters/masters_fixture.h"

namespace masters_test {
namespace {

using classic::masters::make_master_display;
using classic::masters::make_master_form;
using classic::masters::name_in_use;

// The id picks the verb of the title: 0 makes a creation form, the id of a stored master an
// alteration form. Display has its own function and title.
TEST_F(MastersTest, TitlesByKind) {
    const struct {
        const char* kind;
        const char* title;
    } cases[] = {
        {"group", "Group Creation"},     {"ledger", "Ledger Creation"},          {"payhead", "Pay Head Creation"},
        {"unit", "Unit Creation"},       {"sgroup", "Stock Group Creation"},     {"godown", "Godown Creation"},
        {"category", "Stock Category Creation"}, {"cc", "Cost Centre Creation"}, {"employee", "Employee Creation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto s = make_master_form(h.app(), c.kind, 0, {}, "");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->title(), c.title);
    }
    // Relies on the fixture's books already holding a godown; front() on an empty list would be
    // undefined.
    const Godown& g = books().godowns.front();
    EXPECT_EQ(make_master_form(h.app(), "godown", g.id, {}, "")->title(), "Godown Alteration");
    EXPECT_EQ(make_master_display(h.app(), "godown", g.id)->title(), "Godown Display");
}

TEST_F(MastersTest, KindsWithoutAFormHereSaySo) {
    // Every known kind has its form once the second set of forms is installed;
    // here only the first set is, so the stock item form is not in this build.
    classic::masters::form_builders().erase("item");
    auto item = make_master_form(h.app(), "item", 0, {}, "");
    // The cast gives null both for a null pointer and for a screen of another type, so this holds
    // whichever one comes back; the reason for the user is in the status line.
    EXPECT_EQ(dynamic_cast<FormEditor*>(item.get()), nullptr);
    EXPECT_NE(h.status().find("is not available in this build yet"), std::string::npos) << h.status();
    auto s = make_master_form(h.app(), "nonsense", 0, {}, "");
    EXPECT_EQ(dynamic_cast<FormEditor*>(s.get()), nullptr);
}

// Field visibility is worked out from the stored settings each time it is asked for, so one open
// form follows the set_meta calls without being reopened. The comparison with "Yes" is exact: a
// stored "yes" hides the fields just as "No" does.
TEST_F(MastersTest, GatesAndTheGstRule) {
    FormEditor* payhead = open("payhead");
    EXPECT_TRUE(payhead->cfg_options.empty());
    EXPECT_TRUE(payhead->cfg_scope.empty());
    h.app().pop();

    FormEditor* f = open("ledger");
    EXPECT_EQ(f->cfg_scope, "master.ledger");
    EXPECT_EQ(f->cfg_options.size(), 10u);
    // The address and tax fields depend on the group too, so a party group is set before the F12
    // gates are tried.
    f->values["under"] = "Sundry Debtors";
    EXPECT_TRUE(shown(f, "address"));
    EXPECT_TRUE(shown(f, "gstin"));
    books().set_meta("cfg.master.ledger.mailing", "No");
    EXPECT_FALSE(shown(f, "address"));
    EXPECT_FALSE(shown(f, "email"));
    books().set_meta("cfg.master.ledger.mailing", "yes");  // only "Yes" shows
    EXPECT_FALSE(shown(f, "state"));
    books().set_meta("cfg.master.ledger.mailing", "Yes");
    EXPECT_TRUE(shown(f, "state"));
    h.app().pop();

    // With GST off, GSTIN and registration type stay hidden whatever F12 says; PAN follows F12.
    books().set_meta("f_gst", "0");
    f = open("ledger");
    f->values["under"] = "Sundry Debtors";
    EXPECT_FALSE(shown(f, "gstin"));
    EXPECT_FALSE(shown(f, "regtype"));
    EXPECT_TRUE(shown(f, "pan"));
    books().set_meta("cfg.master.ledger.tax", "No");
    EXPECT_FALSE(shown(f, "pan"));
}

// Names are compared without regard to case, spaces or punctuation: "ravi  stores." meets Ravi
// Stores and "rs1" meets the alias RS-1. The refusal quotes the text with its outer spaces trimmed
// but its inner ones kept. A ledger name is also refused when a group has it, and a group name
// when a ledger has it.
TEST_F(MastersTest, NamesAlreadyInUse) {
    Ledger l;
    l.name = "Ravi Stores";
    l.alias = "RS-1";
    l.grp = group_id("Sundry Debtors");
    books().save_ledger(l);
    const std::int64_t ravi = books().ledger_by_name("Ravi Stores")->id;
    // An empty refusal means the name is free. The id is that of the record being edited, 0 for a
    // new one, and unchanged is the name it had before. A text without letters or digits, such as
    // "...", clashes with nothing, and the kind "budget" is not checked.
    const struct {
        const char* kind;
        std::int64_t id;
        const char* typed;
        const char* unchanged;
        const char* refusal;
    } cases[] = {
        {"ledger", 0, "ravi  stores.", "", "'ravi  stores.' is already used: Ravi Stores. Type another name."},
        {"ledger", 0, " rs1 ", "", "'rs1' is already used: Ravi Stores (alias RS-1). Type another name."},
        {"ledger", 0, "sundry debtors", "", "'sundry debtors' is already used: Sundry Debtors. Type another name."},
        {"group", 0, "Ravi-Stores", "", "'Ravi-Stores' is already used: Ravi Stores. Type another name."},
        {"group", 0, "RS-1", "", ""},  // groups are checked against ledger names only
        {"ledger", ravi, "RAVI STORES", "Ravi Stores", ""},
        {"ledger", ravi, "Ravi Stores", "", ""},  // its own record is skipped
        {"ledger", 0, "", "", ""},
        {"ledger", 0, "...", "", ""},
        {"budget", 0, "Ravi Stores", "", ""},
        {"godown", 0, "main location", "", "'main location' is already used: Main Location. Type another name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(name_in_use(h.app(), c.kind, c.id, c.typed, c.unchanged), c.refusal);
    }
    // On the form: an alias equal to the ledger's own name passes; another master's name does not.
    FormEditor* f = open("ledger", ravi);
    EXPECT_EQ(check(f, "alias", "Ravi Stores"), "");
    EXPECT_EQ(check(f, "alias", "Cash"), "'Cash' is already used: Cash. Type another name.");
    EXPECT_EQ(check(f, "name", "Ravi Stores"), "");
}

// Three endings of a save: a creation reports and leaves a blank form on top, an alteration
// reports and closes, and a form opened with a callback passes the new name to it and closes.
TEST_F(MastersTest, SavedFormsReportOrHandTheNameBack) {
    FormEditor* f = open("godown");
    f->values["name"] = "Back Store";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Created: Back Store");
    EXPECT_EQ(h.top_title(), "Godown Creation");  // a fresh blank form
    h.app().pop();
    const std::int64_t id = books().godown_by_name("Back Store")->id;
    f = open("godown", id);
    f->values["address"] = "Ring Road";
    // Counted with the form open, so depth - 1 is the stack once it has closed. The callback form
    // below opens at the same depth and is measured against the same number.
    const std::size_t depth = h.depth();
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Altered: Back Store");
    EXPECT_EQ(h.depth(), depth - 1);

    std::string got;
    // The last argument is the name the form starts with, so it can be accepted without typing.
    f = open("godown", 0, [&got](const std::string& n) { got = n; }, "Yard");
    EXPECT_EQ(f->values["name"], "Yard");
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(got, "Yard");
    EXPECT_EQ(h.depth(), depth - 1);
}

// The name is looked up without regard to case, and an unknown one opens nothing but sets the
// status. The user's rights then decide between the alteration and the display form.
TEST_F(MastersTest, OpenByName) {
    classic::masters::open_master_by_name(h.app(), "ledger", "no such ledger");
    EXPECT_EQ(h.status(), "Select a master first");
    classic::masters::open_master_by_name(h.app(), "ledger", "cash");
    EXPECT_EQ(h.top_title(), "Ledger Alteration");
    h.app().pop();
    h.app().user = "clerk";
    h.app().role = "viewer";
    // With viewing as the sole right the same call gives a display form, whose accept and delete
    // handlers are left empty so that it has no way to save or delete.
    h.app().rights = {"view_reports"};
    classic::masters::open_master_by_name(h.app(), "ledger", "Cash");
    EXPECT_EQ(h.top_title(), "Ledger Display");
    auto* f = h.top<FormEditor>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->display_only);
    EXPECT_FALSE(f->on_accept);
    EXPECT_FALSE(f->on_delete);
}

// Text typed in a list field that matches no godown becomes the name on the new form. Accepting
// that form closes it and writes the saved name into the field it was opened from.
TEST_F(MastersTest, AltCInAListFieldCreatesAndFillsTheField) {
    FormEditor* f = open("godown");
    h.press(plat::VK_RETURN);  // past the name to "Under"
    h.type("Cold Room");
    h.press('C', false, true);  // Alt+C
    EXPECT_EQ(h.top_title(), "Godown Creation");
    auto* inner = h.top<FormEditor>();
    ASSERT_NE(inner, f);
    EXPECT_EQ(inner->values["name"], "Cold Room");
    h.ctrl('A');
    // The outer form stayed on the stack below the inner one, so f still points to it.
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(f->values["under"], "Cold Room");
    EXPECT_TRUE(books().godown_by_name("Cold Room"));
}

// The options are stored under the form's scope, master.group, and the group form already open
// hides its alias field as soon as the configuration is accepted.
TEST_F(MastersTest, ConfigurationFormOfAMasterForm) {
    FormEditor* f = open("group");
    h.press(plat::VK_F12);
    auto* cfg = h.top<FormEditor>();
    ASSERT_NE(cfg, f);
    EXPECT_EQ(cfg->title_text, "Configuration (F12): Group Creation");
    ASSERT_EQ(cfg->fields.size(), 3u);
    EXPECT_EQ(cfg->fields[0].label, "Show alias");
    EXPECT_EQ(cfg->values["alias"], "Yes");
    cfg->values["alias"] = "No";
    EXPECT_EQ(accept(cfg), "");
    EXPECT_EQ(h.status(), "Configuration saved");
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(books().get_meta("cfg.master.group.alias"), "No");
    EXPECT_EQ(books().get_meta("cfg.master.group.sub"), "Yes");  // every option is written
    EXPECT_FALSE(shown(f, "alias"));

    h.app().pop();
    // The unit form offers no options, so F12 leaves it on top and explains itself in the status
    // line.
    open("unit");
    h.press(plat::VK_F12);
    EXPECT_EQ(h.status(), "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
}

}  // namespace
}  // namespace masters_test
