// The invoice declaration form: what a company that never saved it shows,
// saving by keys and by the Save button (trimmed lines, "No" kept with its
// lines), reading back what was stored (also with the sqlite3 program), the
// right to alter the company, all five keys or none, and the question before
// typed lines are dropped.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/popups.h"
#include "foundation/db.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/decl_form.h"

namespace mdecl_form_test {
namespace {

// Drives the declaration form with keys and clicks, then compares what reached the meta table
// under these five keys. A test opens the form with open_form(), acts on it, and reads the result
// through stored(), get_meta() or the sqlite3 program. A null h.top<mui::DeclForm>() after a save
// means the form has closed, so a form pointer holds only until a save or a confirmed leave. The
// books live on through a whole test, so a loop over cases has to reset the keys itself.
const char* const kDeclKeys[] = {"prt.decl_show", "prt.decl1", "prt.decl2", "prt.decl3", "prt.decl4"};

class DeclFormTest : public modern_test::ModernApp {
protected:
    void SetUp() override { open_company(); }

    mui::DeclForm* open_form() {
        h.app().push(std::make_unique<mui::DeclForm>(h.app()));
        h.repaint();
        return h.top<mui::DeclForm>();
    }
    // The five stored values in key order; "(absent)" for a key never written.
    std::map<std::string, std::string> stored() {
        std::map<std::string, std::string> out;
        // The default text keeps a key that was never written apart from one stored as an empty
        // line; both would otherwise look blank.
        for (const char* k : kDeclKeys) out[k] = h.app().books.get_meta(k, "(absent)");
        return out;
    }
    // Clicks the middle of the button drawn with this caption.
    void click_button(mui::DeclForm& f, const std::string& caption) {
        // The form's targets: Save, then Cancel (drawing order).
        const mui::Target& t = f.kit.targets[caption == "Save" ? 0 : 1];
        // Targets are in the form's own coordinates, which start right of the side bar, so its
        // width is added to x before the click.
        h.click(h.app().sidebar_w + (t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2);
    }
};

TEST_F(DeclFormTest, NeverSavedShowsYesAndTheHintsWithTheFocusOnLineOne) {
    auto* f = open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(h.top_title(), "Invoice Declaration / Terms");
    EXPECT_EQ(f->kit.value("show"), "Yes");
    for (const char* k : {"d1", "d2", "d3", "d4"}) EXPECT_EQ(f->kit.value(k), "") << k;
    // A negative index would turn into a huge one in the cast below, so the test stops here when
    // no field has the focus.
    ASSERT_GE(f->kit.focused, 0);
    EXPECT_EQ(f->kit.fields[static_cast<std::size_t>(f->kit.focused)].key, "d1");
    for (const char* hint : {"and that all particulars are true and correct.",
                             "e.g. Goods once sold will not be taken back.", "e.g. Subject to local jurisdiction."})
        EXPECT_TRUE(h.drawn_text_contains(hint)) << hint;
    EXPECT_TRUE(h.drawn_text_contains("Print the declaration"));
    EXPECT_TRUE(h.drawn_text_contains("Line 4"));
    EXPECT_FALSE(f->changed);

    // An empty stored show value counts as "Yes" too.
    h.press(plat::VK_ESCAPE);
    // Writing an empty value is a different case from the first half, where the key did not exist
    // at all.
    h.app().books.set_meta("prt.decl_show", "");
    f = open_form();
    EXPECT_EQ(f->kit.value("show"), "Yes");
}

struct DeclSaveCase {
    const char* name;
    const char* keys;  // key script typed into the form, starting on line 1
    // Has to name all five keys, because stored() returns all five and the maps are compared
    // whole.
    std::map<std::string, std::string> expected;
};

TEST_F(DeclFormTest, SavesTheLinesTrimmedAndTheSwitchAsChosen) {
    const DeclSaveCase cases[] = {
        {"lines 1 and 2 empty, a term in line 3", "{TAB}{TAB}Goods once sold will not be taken back.^s",
         {{"prt.decl_show", "Yes"}, {"prt.decl1", ""}, {"prt.decl2", ""},
          {"prt.decl3", "Goods once sold will not be taken back."}, {"prt.decl4", ""}}},
        {"blanks around a line and a line of blanks", "   Certified true   {TAB}     {TAB}{TAB}  Jaipur only  ^a",
         {{"prt.decl_show", "Yes"}, {"prt.decl1", "Certified true"}, {"prt.decl2", ""}, {"prt.decl3", ""},
          {"prt.decl4", "Jaipur only"}}},
        {"Ctrl+S while a line is typed", "{TAB}{TAB}{TAB}Subject to Jaipur jurisdiction^s",
         {{"prt.decl_show", "Yes"}, {"prt.decl1", ""}, {"prt.decl2", ""}, {"prt.decl3", ""},
          {"prt.decl4", "Subject to Jaipur jurisdiction"}}},
        {"no declaration, lines kept", "\u0935\u093f\u0915\u094d\u0930\u0940 \u0905\u0902\u0924\u093f\u092e+{TAB}No{ENTER}^s",
         {{"prt.decl_show", "No"}, {"prt.decl1", "\u0935\u093f\u0915\u094d\u0930\u0940 \u0905\u0902\u0924\u093f\u092e"},
          {"prt.decl2", ""}, {"prt.decl3", ""}, {"prt.decl4", ""}}},
    };
    for (const DeclSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* k : kDeclKeys) h.app().books.set_meta(k, "");
        ASSERT_NE(open_form(), nullptr);
        h.script(c.keys);
        EXPECT_EQ(h.top<mui::DeclForm>(), nullptr);
        EXPECT_EQ(h.status(), "Declaration saved - it prints on the next invoice");
        EXPECT_FALSE(h.status_error());
        EXPECT_EQ(stored(), c.expected);
    }
}

TEST_F(DeclFormTest, SaveButtonSavesAndTheFormReopensWithTheStoredValues) {
    h.app().books.set_meta("prt.decl_show", "No");
    // Only two keys are seeded; the save below must write them back unchanged although the test
    // never visits their fields.
    h.app().books.set_meta("prt.decl3", "E. & O.E.");
    auto* f = open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kit.value("show"), "No");
    EXPECT_EQ(f->kit.value("d3"), "E. & O.E.");
    h.type("Thank you");
    click_button(*f, "Save");
    EXPECT_EQ(h.top<mui::DeclForm>(), nullptr);
    EXPECT_EQ(h.app().books.get_meta("prt.decl1"), "Thank you");
    EXPECT_EQ(h.app().books.get_meta("prt.decl_show"), "No");
    EXPECT_EQ(h.app().books.get_meta("prt.decl3"), "E. & O.E.");

    // The earlier pointer went with the closed form, so it is set again before it is read.
    f = open_form();
    EXPECT_EQ(f->kit.value("d1"), "Thank you");
}

TEST_F(DeclFormTest, TypedLinesAreNotDroppedWithoutAQuestion) {
    auto* f = open_form();
    ASSERT_NE(f, nullptr);
    h.type("Draft");
    h.press(plat::VK_TAB);
    EXPECT_TRUE(f->changed);
    click_button(*f, "Cancel");
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Close without saving?");
    h.press(plat::VK_ESCAPE);  // Esc goes back to the form: nothing is lost
    ASSERT_EQ(h.top<ConfirmBox>(), nullptr);
    EXPECT_NE(h.top<mui::DeclForm>(), nullptr);
    // The same pointer still works: the box was on top of the form, and Esc removed only the box.
    click_button(*f, "Cancel");
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.press(plat::VK_RETURN);  // Yes: leave without saving
    EXPECT_EQ(h.top<mui::DeclForm>(), nullptr);
    // Reading the default back shows that leaving wrote no key, not even an empty one.
    EXPECT_EQ(h.app().books.get_meta("prt.decl1", "(absent)"), "(absent)");
}

TEST_F(DeclFormTest, SavingNeedsTheRightToAlterTheCompany) {
    log_in_with({"sales", "view_reports"});
    // The refusal quotes this role, so the text expected below depends on it.
    h.app().online_company.role = "Clerk";
    ASSERT_NE(open_form(), nullptr);
    h.script("Our terms^s");
    auto* f = h.top<mui::DeclForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("Your role (Clerk) cannot alter company details in this company"), std::string::npos)
        << h.status();
    for (const auto& [k, v] : stored()) EXPECT_EQ(v, "(absent)") << k;

    // The form was opened and refused without this right and is still the same one. The second
    // Ctrl+S succeeds, so the right is checked at each save, and the typed line survived the
    // refusal.
    h.app().rights.insert("alter_company");
    h.ctrl('S');
    EXPECT_EQ(h.top<mui::DeclForm>(), nullptr);
    EXPECT_EQ(h.app().books.get_meta("prt.decl1"), "Our terms");
}

TEST_F(DeclFormTest, AFailedWriteKeepsEveryKeyAsItWasAndTheFormOpen) {
    h.app().books.set_meta("prt.decl1", "Old line");
    db::exec_sql(h.app().books.db,
                 "CREATE TRIGGER mdecl_no_line3 BEFORE INSERT ON meta WHEN NEW.k='prt.decl3' "
                 "BEGIN SELECT RAISE(ABORT, 'line 3 refused'); END");
    ASSERT_NE(open_form(), nullptr);
    // Typing replaces the "Old line" the field opened with; the last check expects "New line"
    // alone, not the two joined.
    h.script("New line^s");
    auto* f = h.top<mui::DeclForm>();
    ASSERT_NE(f, nullptr);
    // Still set after the failed save, so the form goes on treating the text as unsaved.
    EXPECT_TRUE(f->changed);
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("line 3 refused"), std::string::npos) << h.status();
    const std::map<std::string, std::string> before = {{"prt.decl_show", "(absent)"},
                                                       {"prt.decl1", "Old line"},
                                                       {"prt.decl2", "(absent)"},
                                                       {"prt.decl3", "(absent)"},
                                                       {"prt.decl4", "(absent)"}};
    EXPECT_EQ(stored(), before);

    // With the cause gone, the same open form saves on a second try without retyping.
    db::exec_sql(h.app().books.db, "DROP TRIGGER mdecl_no_line3");
    h.ctrl('S');
    EXPECT_EQ(h.top<mui::DeclForm>(), nullptr);
    EXPECT_EQ(h.app().books.get_meta("prt.decl1"), "New line");
}

// The sqlite3 program reads the saved keys from the company file as written.
class DeclOutside : public DeclFormTest {};

TEST_F(DeclOutside, Sqlite3ReadsTheSavedKeys) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    ASSERT_NE(open_form(), nullptr);
    h.script("  We deliver in 7 days \u2013 \u0927\u0928\u094d\u092f\u0935\u093e\u0926  {TAB}{TAB}{TAB}E. & O.E.'s^s");
    ASSERT_EQ(h.top<mui::DeclForm>(), nullptr);
    // Reads the file from a second process while the app still has the company open, so the save
    // must already be committed. ORDER BY puts decl_show last because digits sort before the
    // underscore.
    const testsupport::CommandRun r = testsupport::run_command(
        "sqlite3 -readonly -separator '|' '" + db_path +
        "' \"SELECT k, v FROM meta WHERE k IN ('prt.decl_show','prt.decl1','prt.decl2','prt.decl3','prt.decl4') "
        "ORDER BY k\"");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "prt.decl1|We deliver in 7 days \u2013 \u0927\u0928\u094d\u092f\u0935\u093e\u0926\n"
              "prt.decl2|\n"
              "prt.decl3|\n"
              "prt.decl4|E. & O.E.'s\n"
              "prt.decl_show|Yes\n");
}

}  // namespace
}  // namespace mdecl_form_test
