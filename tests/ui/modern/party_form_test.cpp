// The Modern party form driven through the App: saves and alterations read
// back through the quick layer, the starting values of stored parties, the
// refusals that keep the form open, the question on leaving a changed form,
// the GSTIN fill (Alt+L) and the delete.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/painter.h"
#include "books/books.h"
#include "foundation/db.h"
#include "quick/masters.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/classic/company_gst.h"
#include "ui/modern/bank_form.h"
#include "ui/modern/head_form.h"
#include "ui/modern/party_form.h"

namespace mparty_test {
namespace {

using mui::PartyForm;

// Drives the party form through its opener, with keys and clicks, and reads the results back from
// the books. open() puts a form on screen and paints it; stored() writes a party straight through
// the quick layer, so the form's callback list stays empty. The company hooks are shared by the
// whole process, so each test takes a copy before it starts and puts it back at the end; a test
// may therefore replace a hook without changing the tests that run after it.
class PartyFormTest : public MasterForms {
protected:
    classic::CompanyHooks kept_hooks;
    void SetUp() override {
        MasterForms::SetUp();
        kept_hooks = classic::company_hooks();
    }
    void TearDown() override { classic::company_hooks() = kept_hooks; }

    // An id of 0 opens a form for a new party, with the name and kind as its starting values;
    // another id opens that stored party. The paint is needed before text or boxes on the form can
    // be looked for. The reference is good only while the form lives, so a test must not read it
    // once the form has closed.
    PartyForm& open(std::int64_t id, const std::string& name = {}, int kind = 0) {
        mui::open_party_form(h.app(), id, name, record(), kind);
        h.repaint();
        PartyForm* f = h.top<PartyForm>();
        EXPECT_TRUE(f);
        return *f;
    }
    // The opening is in paise and signed: above zero the party owes us, below zero we owe the
    // party. The id returned is the ledger's, as open() takes it.
    std::int64_t stored(const std::string& name, std::int64_t opening, const std::string& state = "Maharashtra",
                        const std::string& gstin = {}, const std::string& reg_type = "Regular") {
        quick::Party p;
        p.name = name;
        p.opening = opening;
        p.state = state;
        p.gstin = gstin;
        p.reg_type = reg_type;
        return quick::save_party(books(), p);
    }
};

// One field of a case: a text typed into it, or a choice picked in a list.
struct Typed {
    const char* key;
    const char* text;
    // True sends the text through pick(), which types the whole label and presses Tab; false sends
    // it through enter(), which leaves the focus in the field.
    bool list = false;
};

// Each case fills a new form in the order of its steps, saves with Ctrl+S and reads the party back
// by the id the callback received, so what is compared is what the books hold and not what the
// form shows.
TEST_F(PartyFormTest, NewPartiesAreSavedAsTypedAndTheCallbackGetsTheLedger) {
    struct Case {
        const char* name;
        int kind;
        // Given to the opener as it stands. The spaces round "  Mohan Suppliers " must be gone by
        // the time the saved message names the party.
        const char* opener_name;
        const char* message;  // the name as the saved message gives it
        std::vector<Typed> steps;  // picks first, then texts: the last text keeps the focus at Ctrl+S
        // Signed paise. 5000 under To Pay is -500000, and 1500.50 left on the receiving side is
        // 150050. The sum 1200*3+18% is 3600 plus 648, that is 4248.00, so 424800.
        std::int64_t opening;
        // With nothing picked it is the company's Maharashtra. In the Jaipur case Goa is picked
        // first and the GSTIN typed after it begins with 08, the code of Rajasthan, so Rajasthan
        // is stored.
        const char* state;
        // The kind only sets the starting choices and the picks can undo them: the last case
        // starts as an employee (kind 2), is made Normal and given a payment account, and so is
        // stored with employee false and staff true.
        bool finance, employee, staff;
    } cases[] = {
        {"a supplier owed 5000", 0, "  Mohan Suppliers ", "Mohan Suppliers",
         {{"side", "To Pay (supplier)", true}, {"opening", "5000"}}, -500000, "Maharashtra", false, false, false},
        {"a customer in Karnataka owing paise", 0, "Ravi Stores", "Ravi Stores",
         {{"state", "Karnataka", true}, {"phone", "98450 11223"}, {"opening", "1500.50"}}, 150050, "Karnataka",
         false, false, false},
        {"the GSTIN's state wins over the one picked", 0, "Jaipur Agencies", "Jaipur Agencies",
         {{"state", "Goa", true}, {"gstin", "08aaacr5055k1z7"}}, 0, "Rajasthan", false, false, false},
        {"a sum typed as the opening", 0, "Sum Traders", "Sum Traders", {{"opening", "1200*3+18%"}}, 424800, "Maharashtra", false,
         false, false},
        {"a finance company", 1, "Easy Loans", "Easy Loans", {}, 0, "Maharashtra", true, false, false},
        {"a staff payment account", 3, "Suresh (staff)", "Suresh (staff)", {}, 0, "Maharashtra", false, true, true},
        {"an employee made an ordinary payment account", 2, "Anil", "Anil",
         {{"ptype", "Normal (customer / supplier)", true}, {"payac", "Yes", true}}, 0, "Maharashtra", false, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the ids of the case before must go, or the count of one
        // callback below would fail.
        saved.clear();
        PartyForm& form = open(0, c.opener_name, c.kind);
        for (const Typed& t : c.steps) {
            if (t.list)
                pick(form, t.key, t.text);
            else
                enter(form, t.key, t.text);
        }
        save();
        // The message after << is evaluated only when the check fails, which is when the form is
        // still open; on success the closed form is not read.
        ASSERT_FALSE(h.top<PartyForm>()) << form.kit.error;
        EXPECT_EQ(h.status(), std::string("Party saved: ") + c.message);
        ASSERT_EQ(saved.size(), 1u);
        const quick::Party p = quick::party_info(books(), saved[0]);
        EXPECT_EQ(p.opening, c.opening);
        EXPECT_EQ(p.state, c.state);
        EXPECT_EQ(p.finance_company, c.finance);
        EXPECT_EQ(p.employee, c.employee);
        EXPECT_EQ(p.staff_account, c.staff);
    }
}

// The State follows the GSTIN key by key, before any save: the two digits
// of the State code are enough; a code of no State leaves it.
TEST_F(PartyFormTest, TheStateFollowsTheGstinAsItIsTyped) {
    const struct {
        const char* typed;
        const char* state;
    } cases[] = {
        {"2", "Maharashtra"},  // one digit: no code yet
        {"29", "Karnataka"},
        {"29ABCPS1234F1ZT", "Karnataka"},
        {"08", "Rajasthan"},
        {"99", "Maharashtra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new form for each case, so that the State starts from the company's again and not from
        // what the last GSTIN made it.
        PartyForm& form = open(0, "Ganesh Stores");
        ASSERT_EQ(form.kit.value("state"), "Maharashtra");  // the company's State to begin with
        enter(form, "gstin", c.typed);
        EXPECT_EQ(form.kit.value("state"), c.state);
        // Closed directly and not with Esc, which would ask about the typed GSTIN.
        form.close_self();
    }
}

TEST_F(PartyFormTest, StoredPartiesOpenWithTheirValues) {
    struct Case {
        const char* name;
        std::int64_t opening;
        const char* state;  // as stored; "" for none
        bool finance, employee, staff;
        // The amount without its sign, which the side field carries: -150050 shows as 1500.50 with
        // To Pay, 120000 as 1200 with To Receive, and zero leaves the field empty with To Receive.
        const char* opening_text;
        const char* side;
        // A party stored without a state is shown with the company's.
        const char* shown_state;
        const char* ptype;
        const char* payac;
    } cases[] = {
        {"owed to a supplier with paise", -150050, "Goa", false, false, false, "1500.50", "To Pay (supplier)", "Goa",
         "Normal (customer / supplier)", "No"},
        {"whole rupees show no decimals", 120000, "Goa", true, false, false, "1200", "To Receive (customer)", "Goa",
         "Finance company", "No"},
        {"nothing open and no state", 0, "", false, true, true, "", "To Receive (customer)", "Maharashtra",
         "Employee / Salesman", "Yes"},
    };
    // Numbers the names, so that no two cases store a party under the same one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick::Party p;
        p.name = "Stored " + std::to_string(++n);
        p.opening = c.opening;
        p.finance_company = c.finance;
        p.employee = c.employee;
        p.staff_account = c.staff;
        // The state is written on the ledger after this save, so that the books hold exactly the
        // case's state, the empty one included, whatever saving a party would put there.
        const std::int64_t id = quick::save_party(books(), p);
        if (!*c.state) {  // a ledger kept without a state, as older books hold them
            Ledger l = *books().ledger_by_id(id);
            l.state.clear();
            books().save_ledger(l);
        } else {
            Ledger l = *books().ledger_by_id(id);
            l.state = c.state;
            books().save_ledger(l);
        }
        // The name and the kind are wrong on purpose: for a stored party both must give way to
        // what is stored. Kind 2 would otherwise show the first case as an employee.
        PartyForm& form = open(id, "ignored", 2);
        EXPECT_EQ(form.title_text, "Edit Party");
        EXPECT_EQ(form.kit.value("name"), p.name);
        EXPECT_EQ(form.kit.value("opening"), c.opening_text);
        EXPECT_EQ(form.kit.value("side"), c.side);
        EXPECT_EQ(form.kit.value("state"), c.shown_state);
        EXPECT_EQ(form.kit.value("ptype"), c.ptype);
        EXPECT_EQ(form.kit.value("payac"), c.payac);
        EXPECT_TRUE(h.drawn_text_contains("Delete"));
        // Esc closes without a question, so filling the form from the books does not count as a
        // change, not even where the company's State stands in for a missing one.
        h.press(plat::VK_ESCAPE);
        ASSERT_FALSE(h.top<PartyForm>());
    }
}

// The kind decides the title and two starting choices. Kinds 2 and 3 are both employees and differ
// only in the payment account, No for 2 and Yes for 3.
TEST_F(PartyFormTest, NewPartyTitlesAndStartingChoicesFollowTheKind) {
    struct Case {
        int kind;
        const char* title;
        const char* ptype;
        const char* payac;
    } cases[] = {
        {0, "Add Party", "Normal (customer / supplier)", "No"},
        {1, "Add Finance Company", "Finance company", "No"},
        {2, "Add Employee / Salesman", "Employee / Salesman", "No"},
        {3, "Add Staff Payment Account", "Employee / Salesman", "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PartyForm& form = open(0, "Someone", c.kind);
        EXPECT_EQ(form.title_text, c.title);
        EXPECT_EQ(form.kit.value("ptype"), c.ptype);
        EXPECT_EQ(form.kit.value("payac"), c.payac);
        EXPECT_EQ(form.kit.value("state"), "Maharashtra");
        // A new party has nothing to delete, so the button is drawn only for a stored one.
        EXPECT_FALSE(h.drawn_text_contains("Delete"));
        h.press(plat::VK_ESCAPE);
        ASSERT_FALSE(h.top<PartyForm>());
    }
}

// The form shows no registration type, so altering a party must not turn a
// composition dealer into a regular one.
TEST_F(PartyFormTest, AlteringKeepsWhatTheFormDoesNotShow) {
    const std::int64_t id = stored("Shah Composition", 0, "Rajasthan", "08AAACR5055K1Z7", "Composition");
    PartyForm& form = open(id);
    // Only the phone is typed; the registration type has to come through the save from the stored
    // party.
    enter(form, "phone", "98290 00000");
    save();
    ASSERT_FALSE(h.top<PartyForm>()) << form.kit.error;
    // The callback gets the id that was opened: the party was altered in place and no second
    // ledger made.
    ASSERT_EQ(saved, std::vector<std::int64_t>{id});
    const quick::Party p = quick::party_info(books(), id);
    EXPECT_EQ(p.reg_type, "Composition");
    EXPECT_EQ(p.phone, "98290 00000");
    EXPECT_EQ(h.status(), "Party saved: Shah Composition");
}

TEST_F(PartyFormTest, RefusedSavesKeepTheFormAndWriteNothing) {
    struct Case {
        const char* name;
        const char* party;
        // Puts the refused value into the form. It does nothing where the party's name, given to
        // the opener, is itself what is refused.
        std::function<void(PartyForm&)> fill;
        // The whole message, which repeats the text as it was entered. The GSTIN here differs from
        // the one the lookup tests use, 27AAPFU0939F1ZV, only in its last character, the check
        // character.
        const char* error;
    } cases[] = {
        {"a blank name", "   ", [](PartyForm&) {}, "Enter the party name"},
        {"a pasted exponent", "Exp Traders",
         [this](PartyForm& f) {
             h.platform().set_clipboard_text("1e30");
             f.kit.focus_key("opening");
             h.ctrl('V');
         },
         "Not an amount: 1e30"},
        {"a sum beyond any amount", "Big Traders", [this](PartyForm& f) { enter(f, "opening", "99999999*99999999"); },
         "Not an amount: 99999999*99999999"},
        {"a pasted hexadecimal number", "Hex Traders",
         [this](PartyForm& f) {
             h.platform().set_clipboard_text("0x1F");
             f.kit.focus_key("opening");
             h.ctrl('V');
         },
         "Not an amount: 0x1F"},
        {"a GSTIN with a wrong check character", "Check Traders",
         [this](PartyForm& f) { enter(f, "gstin", "27AAPFU0939F1ZO"); },
         "GSTIN '27AAPFU0939F1ZO' is invalid (check digit mismatch)"},
        {"the name of another ledger", "cash", [](PartyForm&) {}, "Name 'cash' already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = ledger_count();
        // The sounds add up over the cases; cleared here, the single warning expected below is
        // this case's own.
        h.clear_sounds();
        PartyForm& form = open(0, c.party);
        c.fill(form);
        save();
        // The very same form, not another opened in its place, so the rest of what was typed is
        // still there.
        ASSERT_EQ(h.top<PartyForm>(), &form);
        EXPECT_EQ(form.kit.error, c.error);
        // Kept as given, even the name of three blanks: a refusal does not tidy the field.
        EXPECT_EQ(form.kit.value("name"), c.party);
        EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
        EXPECT_EQ(ledger_count(), before);
        EXPECT_TRUE(saved.empty());
        // Takes the refused form away without the question Esc would ask, so that the next case
        // starts with none open.
        h.app().retire_all();
    }
}

TEST_F(PartyFormTest, LeavingAChangedFormAsksFirst) {
    struct Case {
        const char* name;
        std::function<void(PartyForm&)> change;
        // Each kind of change must be noticed by itself, lists as well as texts. The name given to
        // the opener is not a change, nor is the click on the name field that each case makes
        // before Esc.
        bool asks;
    } cases[] = {
        {"nothing changed", [](PartyForm&) {}, false},
        {"a phone typed", [this](PartyForm& f) { enter(f, "phone", "9"); }, true},
        {"a state picked", [this](PartyForm& f) { pick(f, "state", "Karnataka"); }, true},
        {"the opening side picked", [this](PartyForm& f) { pick(f, "side", "To Pay (supplier)"); }, true},
        {"the party type picked", [this](PartyForm& f) { pick(f, "ptype", "Finance company"); }, true},
        {"the payment account picked", [this](PartyForm& f) { pick(f, "payac", "Yes"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = ledger_count();
        PartyForm& form = open(0, "Leaving Traders");
        c.change(form);
        click_field(form, "name");  // off a list and off the Save position: Esc goes to the form
        h.press(plat::VK_ESCAPE);
        if (c.asks) {
            ASSERT_TRUE(question());
            EXPECT_EQ(question()->question, "Close without saving?");
            h.press(plat::VK_ESCAPE);  // Esc answers No: back to the form, nothing lost
            ASSERT_FALSE(question());
            ASSERT_TRUE(h.find<PartyForm>());
            h.press(plat::VK_ESCAPE);
            ASSERT_TRUE(question());
            h.press(plat::VK_RETURN);  // Enter answers Yes: leave
        }
        EXPECT_FALSE(h.find<PartyForm>());
        EXPECT_EQ(ledger_count(), before);
        EXPECT_TRUE(saved.empty());
    }
}

TEST_F(PartyFormTest, EnterPastTheLastFieldSaves) {
    PartyForm& form = open(0, "Enter Traders");
    // The payment account is the last field: Tab from it goes to the Save position, and Enter
    // there saves. The name from the opener is enough for the save to be accepted.
    form.kit.focus_key("payac");
    h.press(plat::VK_TAB);
    h.press(plat::VK_RETURN);
    ASSERT_FALSE(h.top<PartyForm>()) << form.kit.error;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(books().ledger_by_id(saved[0])->name, "Enter Traders");
}

class PartyFetchTest : public PartyFormTest {
protected:
    std::vector<std::string> asked;
    std::function<void(const GstinDetails&)> answer;
    void SetUp() override {
        PartyFormTest::SetUp();
        // Set after the base SetUp, which takes the copy of the hooks that TearDown puts back; the
        // other way round this lambda would be kept in the copy and outlive the fixture it points
        // to.
        classic::company_hooks().fetch_gstin = [this](App&, const std::string& gstin,
                                                      std::function<void(const GstinDetails&)> done) {
            asked.push_back(gstin);
            answer = std::move(done);
        };
    }
};

TEST_F(PartyFetchTest, OnlyAFifteenCharacterGstinIsLookedUp) {
    PartyForm& form = open(0, "Fetch Traders");
    // Fourteen characters, one short: the form refuses by itself and the hook is not called.
    enter(form, "gstin", "27AAPFU0939F1Z");
    h.alt('L');
    EXPECT_EQ(form.kit.error, "Type the 15-character GSTIN first");
    EXPECT_TRUE(asked.empty());

    enter(form, "gstin", "  27AAPFU0939F1ZV ");
    h.alt('L');
    // The spaces typed round the number are dropped before the lookup. One entry in the list also
    // shows that the short number was never sent.
    EXPECT_EQ(asked, std::vector<std::string>{"27AAPFU0939F1ZV"});
    form.kit.focus_key("name");
    h.press(plat::VK_ESCAPE);  // typed: asks
    ASSERT_TRUE(question());
}

// An empty text stands for a detail the lookup did not give.
GstinDetails portal(const char* gstin, const char* legal, const char* trade, const char* address, const char* city,
                    const char* state, const char* pin) {
    GstinDetails d;
    d.gstin = gstin;
    d.legal_name = legal;
    d.trade_name = trade;
    d.address = address;
    d.city = city;
    d.state = state;
    d.pin = pin;
    return d;
}

TEST_F(PartyFetchTest, TheDetailsFillTheForm) {
    struct Case {
        const char* name;
        GstinDetails d;
        // The trade name comes first, then the legal name; with neither, the name already typed
        // stays.
        const char* party;
        // City and PIN are added only where the address lacks them: "Shop 4, MG Road" gains ",
        // Pune 411001", while the Mysuru address holds both and stays as it is. A city alone
        // becomes the address, and with nothing given the old address is kept.
        const char* address;
        const char* state;
    } cases[] = {
        {"trade name, city and PIN added",
         portal("27AAPFU0939F1ZV", "Usha Pandey", "Usha Fabrics", "Shop 4, MG Road", "Pune", "Maharashtra", "411001"),
         "Usha Fabrics", "Shop 4, MG Road, Pune 411001", "Maharashtra"},
        {"legal name; the address holds city and PIN",
         portal("29AAPFU0939F1ZR", "Kaveri Traders", "", "12 Market St, Mysuru 570001", "Mysuru", "Karnataka",
                "570001"),
         "Kaveri Traders", "12 Market St, Mysuru 570001", "Karnataka"},
        {"no address but a city", portal("27AAPFU0939F1ZV", "", "", "", "Nashik", "", ""), "Typed Name", "Nashik",
         "Maharashtra"},
        {"nothing but the GSTIN", portal("27AAPFU0939F1ZV", "", "", "", "", "", ""), "Typed Name", "Old address",
         "Maharashtra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartyForm& form = open(0, "Typed Name");
        // Set on the field directly, so that each case has an address to replace or to keep.
        form.kit.find("address")->text = "Old address";
        enter(form, "gstin", "27AAPFU0939F1ZV");
        form.kit.focus_key("name");
        h.alt('L');
        ASSERT_TRUE(answer);
        answer(c.d);
        EXPECT_EQ(form.kit.value("name"), c.party);
        // The number in the answer wins over the typed one: the second case types a number
        // beginning with 27 and ends with the 29 one.
        EXPECT_EQ(form.kit.value("gstin"), c.d.gstin);
        EXPECT_EQ(form.kit.value("address"), c.address);
        EXPECT_EQ(form.kit.value("state"), c.state);
        EXPECT_TRUE(form.changed);
        // The focus is an index into the fields and is negative when no field has it, so it is
        // checked before it is used.
        ASSERT_GE(form.kit.focused, 0);
        EXPECT_EQ(form.kit.fields[form.kit.focused].key, "phone");
        h.app().retire_all();
        // Without this the check for an answer in the next case would pass on the callback left
        // from this one, even if Alt+L had asked for nothing.
        answer = nullptr;
    }
}

TEST_F(PartyFetchTest, AnAnswerAfterTheFormClosedIsDropped) {
    PartyForm& form = open(0, "Late Traders");
    // Written into the field and not typed, so the form counts as unchanged and the Esc below
    // closes it without a question.
    form.kit.find("gstin")->text = "27AAPFU0939F1ZV";
    form.fetch();
    ASSERT_TRUE(answer);
    h.press(plat::VK_ESCAPE);  // unchanged: closes at once
    ASSERT_FALSE(h.find<PartyForm>());
    h.press(plat::VK_ESCAPE);  // the next key destroys the retired form
    GstinDetails d;
    d.gstin = "27AAPFU0939F1ZV";
    d.trade_name = "Too Late";
    answer(d);  // must not touch the destroyed form (AddressSanitizer sees it)
    EXPECT_FALSE(h.find<PartyForm>());
}

TEST_F(PartyFormTest, DeleteRemovesAnUnusedPartyAndRefusesOneInUse) {
    const std::int64_t unused = stored("Unused Party", 0);
    const std::int64_t used = stored("Billed Party", 0);
    // The voucher is written straight into the table with no entries: being named as its party is
    // enough to make the ledger one in use.
    db::Statement st(books().db,
                     "INSERT INTO vouchers(vtype,number,date,party) VALUES((SELECT id FROM vtypes WHERE name='Sales'),"
                     "'1',20260501,?)");
    st.bind_int(used);
    st.run();

    open(unused);
    ASSERT_TRUE(click_caption("Delete"));
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Delete this party?");
    h.press(plat::VK_ESCAPE);  // No
    EXPECT_TRUE(h.top<PartyForm>());
    ASSERT_TRUE(click_caption("Delete"));
    h.type("y");
    EXPECT_FALSE(h.find<PartyForm>());
    EXPECT_EQ(h.status(), "Party deleted");
    EXPECT_EQ(books().ledger_by_id(unused), nullptr);

    open(used);
    ASSERT_TRUE(click_caption("Delete"));
    h.type("y");
    EXPECT_TRUE(h.top<PartyForm>());
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.status(), "Ledger has vouchers; it cannot be deleted");
    EXPECT_NE(books().ledger_by_id(used), nullptr);
    // A delete, done or refused, does not call the callback that saving calls.
    EXPECT_TRUE(saved.empty());
}

TEST_F(PartyFormTest, TheHintFollowsTypeAndPaymentAccount) {
    PartyForm& form = open(0, "Hint Traders");
    pick(form, "payac", "Yes");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Payments through it are Journals (Tally), listed as Payment-In / Out"));
    // An ordinary party has no sentence about its type, so the payments sentence must stand alone,
    // without the full stop and spaces that join it to one before it. The finance company below
    // shows both, joined.
    EXPECT_FALSE(h.drawn_text_contains(".  Payments"));
    pick(form, "ptype", "Finance company");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains(
        "Shown under Finance in the bill's payments.  Payments through it are Journals (Tally), listed as Payment-In / Out"));
}

TEST_F(PartyFormTest, ClickingAFieldFocusesItAndTheSaveButtonSaves) {
    PartyForm& form = open(0, "Click Traders");
    click_field(form, "email");
    ASSERT_GE(form.kit.focused, 0);
    EXPECT_EQ(form.kit.fields[form.kit.focused].key, "email");
    h.type("accounts@click.in");
    ASSERT_TRUE(click_caption("Save"));
    // One id means that the click on the button saved once.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(quick::party_info(books(), saved[0]).email, "accounts@click.in");
}

// The form reads the party once, when it opens: its paints, pointer moves,
// wheel turns over the State list and the typing of its filter run no
// statement. (The form is driven directly: the side bar of the window
// reads its switches on its own.)
TEST_F(PartyFormTest, FramesAndTypingInAListRunNoStatement) {
    const std::int64_t id = stored("Frame Traders", 99900);
    PartyForm& form = open(id);
    plat::Canvas canvas(1048, 800);
    // Paints the form alone on a canvas of its own, so that no other screen's reads are counted.
    const auto paint = [&] {
        Painter p(canvas, 1.0);
        form.paint(p, plat::Rect{0, 52, 1048, 760});
    };
    // A first paint before the counting starts, so that only the later frames are held to reading
    // nothing.
    paint();
    const modern_test::StatementCount statements(books().db.handle());
    form.kit.focus_key("state");
    // The list must be open, or the letters, the wheel and the pointer below would not be
    // exercising it.
    ASSERT_TRUE(form.kit.list_open);
    for (char16_t c : std::u16string(u"ma")) {
        Key k;
        k.ch = c;
        form.key(k);
        paint();
    }
    form.wheel(-120);
    paint();
    // Twelve pointer moves down the form, from 100 to 650, each followed by a paint as in a real
    // frame.
    for (int y = 100; y < 700; y += 50) {
        form.hover(500, y);
        paint();
    }
    form.key(key_of(plat::VK_TAB));
    paint();
    EXPECT_EQ(statements.count(), 0);
}

// A login whose role may not manage masters: each form keeps its values and
// shows the books' refusal, and nothing is written.
TEST_F(PartyFormTest, WithoutTheMastersRightEveryFormRefuses) {
    // Stored before the login changes, while masters may still be written.
    const std::int64_t party = stored("Kept Party", 0);
    App& a = h.app();
    log_in_with({"sales", "view_reports"});
    ASSERT_FALSE(a.has_right("manage_masters"));
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"a new party", [&] { mui::open_party_form(a, 0, "Clerk Party", record(), 0); }},
        {"an altered party", [&] { mui::open_party_form(a, party, "", record(), 0); }},
        {"a bank account", [&] { mui::open_bank_form(a, 0, "Clerk Bank", false, record()); }},
        {"an expense head", [&] { mui::open_head_form(a, false, "Clerk Tea", record()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = ledger_count();
        c.open();
        // The three kinds of form share this base, so one loop can fill, save and check them all.
        auto* form = dynamic_cast<mui::MasterPopup*>(a.top_screen());
        ASSERT_TRUE(form);
        enter(*form, "name", "Renamed by clerk");
        save();
        ASSERT_EQ(a.top_screen(), form);
        // Only a word of the refusal is looked for, so the rest of its wording may change.
        EXPECT_NE(form->kit.error.find("cannot"), std::string::npos) << form->kit.error;
        EXPECT_EQ(form->kit.value("name"), "Renamed by clerk");
        EXPECT_EQ(ledger_count(), before);
        a.retire_all();
    }
    EXPECT_EQ(books().ledger_by_id(party)->name, "Kept Party");
    EXPECT_TRUE(saved.empty());

    // Deleting needs the right too. Its refusal comes in the status line, where a refused save
    // shows its error in the form.
    open(party);
    ASSERT_TRUE(click_caption("Delete"));
    h.type("y");
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("cannot"), std::string::npos) << h.status();
    EXPECT_NE(books().ledger_by_id(party), nullptr);
}

}  // namespace
}  // namespace mparty_test
