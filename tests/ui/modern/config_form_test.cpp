// The voucher and item configuration: stored options and their defaults,
// the rows each kind shows, saving (one savepoint, the right to alter the
// company), the "Voucher type" switch and its question, and the F12 form
// of the item options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/item_config_fixture.h"
#include "ui/modern/config_form.h"
#include "ui/modern/openers.h"

namespace mitem_test {
namespace {

using ConfigFormTest = ModernFormsTest;

// Every meta row under "mcfg.", as "key=value" lines in key order.
std::string stored_options(Books& books) {
    std::string out;
    // Sorted by key, so tests can compare the whole text whatever order the rows were written in.
    // An empty result means that no option is stored.
    db::Statement st(books.db, "SELECT k, v FROM meta WHERE k LIKE 'mcfg.%' ORDER BY k");
    while (st.step()) out += db::column_text(st, 0) + "=" + db::column_text(st, 1) + "\n";
    return out;
}

// The app holds the form, so the reference is good only while the form is open. After a save that
// should close it, the tests ask h.top again instead of using the reference.
mui::ConfigForm& open_config(testsupport::AppHarness& h, const std::string& kind) {
    mui::open_config_form(h.app(), kind);
    h.repaint();
    auto* f = h.top<mui::ConfigForm>();
    EXPECT_NE(f, nullptr);
    return *f;
}

TEST_F(ConfigFormTest, StoredValuesAndDefaults) {
    struct Case {
        const char* name;
        const char* kind;
        const char* key;
        // nullptr and "" are different cases: the first leaves no row at all, the second stores an
        // empty one. Both must read as the default.
        const char* stored;  // nullptr: nothing stored
        const char* value;
    } cases[] = {
        {"purchase reference defaults on", "purchase", "ref", nullptr, "Yes"},
        {"purchase return reference defaults on", "purrt", "ref", nullptr, "Yes"},
        {"sale reference defaults off", "sale", "ref", nullptr, "No"},
        {"payment reference defaults on", "payin", "ref", nullptr, "Yes"},
        {"an option of another kind still has its default", "purchase", "finance", nullptr, "No"},
        {"a key no table has", "sale", "no_such_option", nullptr, "No"},
        {"the numbering default", "salert", "numbering", nullptr, "Automatic"},
        {"an item option", "item", "hsn", nullptr, "Yes"},
        {"an item option off by default", "item", "low", nullptr, "No"},
        {"a kind of its own uses the voucher table", "journal", "note", nullptr, "Yes"},
        {"a stored value", "sale", "note", "No", "No"},
        {"a stored choice", "sale", "numbering", "Manual", "Manual"},
        {"the old 'As All vouchers' reads as the default", "sale", "note", "As All vouchers", "Yes"},
        {"an empty stored value reads as the default", "purchase", "ref", "", "Yes"},
        {"a stored value kept as written", "sale", "disc_pct", "yes", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("mcfg.") + c.kind + "." + c.key;
        // Several cases share a key, such as the sale note, so the row an earlier case left is
        // removed first.
        db::Statement(books().db, "DELETE FROM meta WHERE k=?").bind_text(key).run();
        if (c.stored) books().set_meta(key, c.stored);
        EXPECT_EQ(mui::cfg_value(app(), c.kind, c.key), c.value);
        // Only the exact text "Yes" counts as on: the stored "yes" comes back unchanged from
        // cfg_value, yet cfg_on is false for it, as it is for "Automatic".
        EXPECT_EQ(mui::cfg_on(app(), c.kind, c.key), std::string(c.value) == "Yes");
    }
}

TEST_F(ConfigFormTest, EachKindShowsItsRows) {
    struct Case {
        const char* kind;
        const char* title;
        // For payin these 4 are discount, billwise, ref and by; with the scope row the form shows
        // 5.
        std::size_t rows;  // option rows, without "Voucher type"
        bool scope;
        const char* scope_text;
    } cases[] = {
        {"sale", "Voucher Configuration (F12)", 16, true, "Sale Invoice"},
        {"all", "Voucher Configuration (F12)", 16, true, "Sale Invoice"},
        {"purchase", "Voucher Configuration (F12)", 14, true, "Purchase Bill"},
        {"salert", "Voucher Configuration (F12)", 14, true, "Sale Return"},
        {"purrt", "Voucher Configuration (F12)", 14, true, "Purchase Return"},
        {"payin", "Voucher Configuration (F12)", 4, true, "Payment-In"},
        {"payout", "Voucher Configuration (F12)", 4, true, "Payment-Out"},
        {"item", "Item Configuration (F12)", 9, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        mui::ConfigForm& f = open_config(h, c.kind);
        EXPECT_EQ(h.top_title(), c.title);
        const std::vector<std::string> shown = shown_keys(f);
        ASSERT_EQ(shown.size(), c.rows + (c.scope ? 1 : 0));
        // Where there is a "Voucher type" row it must come first, and the item form must not begin
        // with one.
        EXPECT_EQ(shown.front() == "scope", c.scope);
        if (c.scope) {
            EXPECT_EQ(text_of(f, "scope"), c.scope_text);
        }
        EXPECT_EQ(f.kit.focused, 0);
        // Every row fits above the buttons of the card.
        const plat::Rect card = f.popup_rect();
        // The limit comes to card.y2 - 10. Each field of the form is measured, so a row added to
        // the longest kind fails here once it no longer fits.
        for (const mui::Field& field : f.kit.fields) EXPECT_LE(field.box[3], card.y2 + 52 - 62) << field.key;
        app().pop();
    }
}

TEST_F(ConfigFormTest, SaveWritesEveryShownOptionOfTheKind) {
    // An old value that reads as the default Yes. Saving replaces it, so the stored text below has
    // note=Yes.
    books().set_meta("mcfg.sale.note", "As All vouchers");
    mui::ConfigForm& f = open_config(h, "sale");
    put(f, "prefix", "INV/26-27/");
    put(f, "numbering", "Manual");
    put(f, "finance", "Yes");
    // Raises by hand the flag that typing into a field raises by itself.
    f.changed = true;
    h.ctrl('S');
    EXPECT_EQ(h.top<mui::ConfigForm>(), nullptr);
    EXPECT_EQ(h.status(), "Configuration saved: Sale Invoice");
    // 16 rows, one for each option the sale form shows: the three values set above, and the rest
    // as the form showed them, defaults included.
    EXPECT_EQ(stored_options(books()),
              "mcfg.sale.bill_disc=No\nmcfg.sale.disc_amt=No\nmcfg.sale.disc_pct=No\nmcfg.sale.exchange=No\n"
              "mcfg.sale.finance=Yes\nmcfg.sale.note=Yes\nmcfg.sale.numbering=Manual\nmcfg.sale.place=No\n"
              "mcfg.sale.prefix=INV/26-27/\nmcfg.sale.print_after=No\nmcfg.sale.rate_incl=No\nmcfg.sale.ref=No\n"
              "mcfg.sale.referred=No\nmcfg.sale.salesman=No\nmcfg.sale.series=No\nmcfg.sale.zero_rate=No\n");
    EXPECT_TRUE(mui::cfg_on(app(), "sale", "finance"));
}

TEST_F(ConfigFormTest, TheFreeTextOptionTakesCapitals) {
    mui::ConfigForm& f = open_config(h, "purchase");
    f.kit.focus_key("prefix");
    h.type("pb/");
    // The capitals are there while typing, before anything is saved.
    EXPECT_EQ(text_of(f, "prefix"), "PB/");
    EXPECT_TRUE(f.changed);
    // Ctrl+A saves this form just as Ctrl+S does.
    h.ctrl('A');
    EXPECT_EQ(books().get_meta("mcfg.purchase.prefix", "-"), "PB/");
    // The second argument comes back when the key is missing. The purchase form has no finance
    // row, so its save must not write one, though cfg_value has a default for it.
    EXPECT_EQ(books().get_meta("mcfg.purchase.finance", "absent"), "absent");
}

// The options of one save stand or fall together: a write that fails
// half-way leaves every option as it was, and the form stays open.
TEST_F(ConfigFormTest, AFailedWriteLeavesNoOptionSaved) {
    books().set_meta("mcfg.payin.discount", "No");
    // RAISE(ABORT) undoes just the insert that failed and leaves earlier writes of the same
    // transaction standing, so taking those back is up to the form's savepoint. As a TEMP trigger
    // it belongs to this connection and is not stored in the company file.
    db::Statement(books().db,
                  "CREATE TEMP TRIGGER refuse_ref BEFORE INSERT ON meta WHEN NEW.k='mcfg.payin.ref' "
                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
        .run();
    mui::ConfigForm& f = open_config(h, "payin");
    put(f, "discount", "Yes");
    f.changed = true;
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ConfigForm>(), &f);
    EXPECT_NE(f.kit.error.find("disk is full"), std::string::npos) << f.kit.error;
    // Exactly the row stored at the start: discount has not become Yes, and no other payin option
    // has appeared.
    EXPECT_EQ(stored_options(books()), "mcfg.payin.discount=No\n");
    // The edits still count as unsaved, so the user can try again or be asked before leaving.
    EXPECT_TRUE(f.changed);
}

TEST_F(ConfigFormTest, SavingNeedsTheRightToAlterTheCompany) {
    app().set_user("clerk", "viewer");
    // Makes sure the role really lacks the right; otherwise the refusal below would prove nothing.
    ASSERT_FALSE(app().has_right("alter_company"));
    const std::string refusal = refusal_of("alter_company");
    mui::ConfigForm& f = open_config(h, "item");
    // Without the right the form still opens and can be edited; it is the save that is refused.
    put(f, "low", "Yes");
    f.changed = true;
    h.clear_sounds();
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ConfigForm>(), &f);
    EXPECT_EQ(f.kit.error, refusal);
    EXPECT_EQ(stored_options(books()), "");
    EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
}

// Picks a kind in the "Voucher type" field as the user does: its list is
// open while it has the focus, the label typed narrows it, Enter takes it.
void pick_kind(testsupport::AppHarness& h, mui::ConfigForm& f, const std::string& label) {
    f.kit.focus_key("scope");
    h.repaint();
    // Takes the label and not the kind: typing "Payment-In" selects the kind "payin".
    h.type(label);
    h.press(plat::VK_RETURN);
}

TEST_F(ConfigFormTest, SwitchingTheKindReadsItsOwnOptions) {
    books().set_meta("mcfg.payin.billwise", "No");
    mui::ConfigForm& f = open_config(h, "sale");
    pick_kind(h, f, "Payment-In");
    // The switch refills the same form object, so f stays valid and its kind, rows and values are
    // those of the new kind.
    EXPECT_EQ(f.kind, "payin");
    EXPECT_EQ(h.top_title(), "Voucher Configuration (F12)");
    h.repaint();
    EXPECT_EQ(shown_keys(f), (std::vector<std::string>{"scope", "discount", "billwise", "ref", "by"}));
    EXPECT_EQ(text_of(f, "billwise"), "No");
    EXPECT_EQ(text_of(f, "scope"), "Payment-In");
    EXPECT_FALSE(f.changed);  // the switch alone changes nothing
    // Saves although nothing was changed: the defaults of by, discount and ref are written beside
    // the billwise row that was already stored.
    h.ctrl('S');
    EXPECT_EQ(h.status(), "Configuration saved: Payment-In");
    EXPECT_EQ(stored_options(books()),
              "mcfg.payin.billwise=No\nmcfg.payin.by=Yes\nmcfg.payin.discount=No\nmcfg.payin.ref=Yes\n");
}

// A switch reads the other kind's stored values: options changed for the
// kind on show would go without a word, so the form asks first.
TEST_F(ConfigFormTest, SwitchingAfterAChangeAsksFirst) {
    struct Case {
        const char* name;
        char answer;
        const char* kind;       // edited afterwards
        const char* note;       // the sale "note" field afterwards ("<none>": not on the form)
        bool changed;
    } cases[] = {
        {"No keeps the kind and the change", 'n', "sale", "No", true},
        {"Yes drops the change and switches", 'y', "payout", "<none>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::ConfigForm& f = open_config(h, "sale");
        put(f, "note", "No");
        f.changed = true;
        pick_kind(h, f, "Payment-Out");
        // With a change pending, the pick must stop at the question; the kind moves on only after
        // a Yes.
        ASSERT_EQ(h.top_title(), "Confirm");
        EXPECT_TRUE(h.drawn_text_contains("Drop the unsaved Sale Invoice changes and switch to Payment-Out?"));
        h.type(std::string(1, c.answer));
        ASSERT_EQ(h.top<mui::ConfigForm>(), &f);
        EXPECT_EQ(f.kind, c.kind);
        // After No, the field must show Sale Invoice again, although Payment-Out had just been
        // picked in it.
        EXPECT_EQ(text_of(f, "scope"), mui::cfg_kind_label(c.kind));
        EXPECT_EQ(text_of(f, "note"), c.note);
        EXPECT_EQ(f.changed, c.changed);
        // Neither answer writes anything: Yes drops the edit, and No keeps it on the form alone.
        EXPECT_EQ(stored_options(books()), "");
        f.changed = false;
        app().pop();
    }
}

TEST_F(ConfigFormTest, EscAfterAChangeAsksBeforeClosing) {
    mui::ConfigForm& f = open_config(h, "item");
    f.kit.focus_key("low");
    h.repaint();
    h.type("Yes");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(text_of(f, "low"), "Yes");
    EXPECT_TRUE(f.changed);
    h.press(plat::VK_ESCAPE);
    if (h.top<mui::ConfigForm>() == &f) h.press(plat::VK_ESCAPE);  // a key closed the list first
    ASSERT_EQ(h.top_title(), "Confirm");
    EXPECT_TRUE(h.drawn_text_contains("Close without saving?"));
    h.press(plat::VK_RETURN);  // Yes (Esc would go back to the form)
    EXPECT_EQ(h.top<mui::ConfigForm>(), nullptr);
    // Closing through the question discards the typed Yes; nothing reaches the meta table.
    EXPECT_EQ(stored_options(books()), "");
}

// The settings hub's two configuration tiles open the form of their kind.
TEST_F(ConfigFormTest, TheSettingsTilesOpenTheForm) {
    struct Case {
        const char* tile;
        const char* kind;
        const char* title;
    } cases[] = {
        {"Voucher Configuration", "sale", "Voucher Configuration (F12)"},
        {"Item Configuration", "item", "Item Configuration (F12)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        app().show_section("settings");
        // The tile is found by its drawn text, so the section has to be painted before the click.
        h.repaint();
        ASSERT_TRUE(click_text(c.tile));
        auto* f = h.top<mui::ConfigForm>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(h.top_title(), c.title);
        app().pop();
    }
}

// The saved options as another program reads the company file.
using ConfigOutsideTest = ConfigFormTest;

TEST_F(ConfigOutsideTest, SqliteReadsTheSavedItemOptions) {
    // The check needs the command-line program, so a machine without it reports a skip and not a
    // failure.
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    mui::ConfigForm& f = open_config(h, "item");
    put(f, "low", "Yes");
    put(f, "hsn", "No");
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ConfigForm>(), nullptr) << f.kit.error;
    // Another process sees committed data alone, so these rows show that the save reached the
    // company file and was not left in an open transaction. The 9 rows match the 9 of the item
    // form.
    EXPECT_EQ(sqlite_rows("SELECT k || '=' || v FROM meta WHERE k LIKE 'mcfg.%' ORDER BY k"),
              "mcfg.item.batch=No\nmcfg.item.cess=Yes\nmcfg.item.expiry=No\nmcfg.item.hsn=No\nmcfg.item.incl=Yes\n"
              "mcfg.item.low=Yes\nmcfg.item.opening=Yes\nmcfg.item.purchase=Yes\nmcfg.item.unit=Yes\n");
}

TEST_F(ConfigFormTest, PictureAt1280x800) {
    mui::ConfigForm& f = open_config(h, "sale");
    put(f, "numbering", "Manual");
    put(f, "prefix", "INV/26-27/");
    put(f, "finance", "Yes");
    // The focus is part of the picture, so it is set before the repaint that draws the frame to
    // compare.
    f.kit.focus_key("prefix");
    h.advance(7000);  // the status line of opening the company has gone
    h.repaint();
    // The whole frame is compared, so a change to the form's rows, labels or layout shows up here
    // and calls for a new stored picture.
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_config_form"));
}

}  // namespace
}  // namespace mitem_test
