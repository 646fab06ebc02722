// GST portal details on a party ledger, driven by keys with fixed portal
// answers: the values built from the details (address, PAN, registration),
// agreeing values taken silently, the comparison form and each of its
// choices, Esc, and "The GSTIN is of" for a ledger outside the party groups.
#include "tests/ui/classic/masters/masters_fixture.h"

#include <functional>
#include <optional>

#include "ui/classic/company_gst.h"
#include "ui/classic/masters/gst_portal.h"

namespace masters_test {
namespace {

using classic::masters::portal_values;
using Values = std::map<std::string, std::string>;

// Tries each possible last character until the check passes, so the tests need no hand-computed
// check digit. Gives an empty string when none fits.
std::string valid_gstin(const std::string& first14) {
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        if (gstin_check_ok(first14 + c)) return first14 + c;
    return {};
}

// What the portal says of a Pune paint dealer.
GstinDetails unnati() {
    GstinDetails d;
    d.gstin = valid_gstin("27AAPFU0939F1Z");
    d.legal_name = "Unnati Paints Private Limited";
    d.trade_name = "Unnati Paints";
    d.status = "Active";
    d.taxpayer_type = "Regular";
    d.address = "Plot 12, MIDC Bhosari";
    d.city = "Pune";
    // Same as the city on purpose: the address builder has to name Pune once, not twice.
    d.district = "Pune";
    d.state = "Maharashtra";
    d.pin = "411026";
    return d;
}
const char* const kUnnatiAddress = "Plot 12, MIDC Bhosari, Pune - 411026";

// Replaces the portal lookup with a stub that only counts the call and keeps its callback. A test
// thus decides when the answer arrives, what it says, or that it never comes, and can look at the
// screens in between.
class PortalTest : public MastersTest {
protected:
    int lookups = 0;
    std::string asked_gstin;
    std::function<void(const GstinDetails&)> answer;  // the pending lookup's callback

    // The hooks are shared by the whole program, so the replaced set is kept here and put back
    // after each test.
    classic::CompanyHooks saved_company_hooks;

    void SetUp() override {
        MastersTest::SetUp();
        saved_company_hooks = classic::company_hooks();
        h.advance(10000);  // the start-up message fades
        // The stub captures this fixture, so it must not outlive it; the hooks have to be saved
        // before this assignment and restored in TearDown.
        classic::company_hooks().fetch_gstin = [this](App&, const std::string& gstin, std::function<void(const GstinDetails&)> cb) {
            ++lookups;
            asked_gstin = gstin;
            answer = std::move(cb);
        };
    }

    void TearDown() override {
        classic::company_hooks() = saved_company_hooks;
        MastersTest::TearDown();
    }

    // A new ledger form under the group, with values set as if typed.
    FormEditor* ledger(const std::string& under, const Values& values) {
        // The group goes in first and its reactions run, because they set other fields, such as
        // the side. The given values follow so that they win over those reactions. Clearing dirty
        // last means that a later true can only come from what the test does.
        FormEditor* f = open("ledger");
        f->values["under"] = under;
        f->on_change(*f, "under");
        for (const auto& [k, v] : values) f->values[k] = v;
        f->rebuild();
        f->dirty = false;
        return f;
    }

    // Alt+L, then the portal answers with the details.
    void fetch(const GstinDetails& d) {
        h.press('L', false, true);
        // Calling an empty std::function would throw. A failed ASSERT leaves only this helper, so
        // the calling test carries on with its own checks.
        ASSERT_TRUE(answer) << "no lookup opened; status: " << h.status();
        answer(d);
        // The answer may have opened or changed a form; painting again lets the tests read the
        // drawn text of the new state.
        h.repaint();
    }

    std::string top_title() { return h.app().top_screen() ? h.app().top_screen()->title() : std::string(); }

    static void expect_values(FormEditor* f, const Values& expected) {
        // Indexing with [] adds a missing key as an empty string, so an expected "" is met by an
        // absent value as well as by an empty one.
        for (const auto& [k, v] : expected) EXPECT_EQ(f->values[k], v) << k;
    }
};

TEST(PortalValues, BuiltFromTheDetails) {
    struct Case {
        const char* name;
        std::function<void(GstinDetails&)> change;
        const char* key;
        const char* expected;
    };
    // The PAN cases sit on the boundary: "27AAPFU0939F" has just the 12 characters needed and
    // gives AAPFU0939F, while one character less gives nothing instead of a shortened PAN.
    const Case cases[] = {
        {"trade name first", [](GstinDetails&) {}, "name", "Unnati Paints"},
        {"legal name without a trade name", [](GstinDetails& d) { d.trade_name = ""; }, "name",
         "Unnati Paints Private Limited"},
        {"city already in the line, district equal to the city", [](GstinDetails&) {}, "address", kUnnatiAddress},
        {"city in the line in other capitals",
         [](GstinDetails& d) { d.address = "12 MG ROAD, PUNE"; }, "address", "12 MG ROAD, PUNE - 411026"},
        {"city and district both added",
         [](GstinDetails& d) {
             // The address line lacks Nashik, and "Nashik Rural" is not equal to the city, so both
             // are added. Without a PIN the " - " before it goes too.
             d.city = "Nashik";
             d.district = "Nashik Rural";
             d.pin = "";
         },
         "address", "Plot 12, MIDC Bhosari, Nashik, Nashik Rural"},
        {"no address line: the city starts the text",
         [](GstinDetails& d) {
             // With no line before it the city must start the text, without a leading comma.
             d.address = "";
             d.district = "";
         },
         "address", "Pune - 411026"},
        {"a PIN code alone gives no address",
         [](GstinDetails& d) { d.address = d.city = d.district = ""; }, "address", ""},
        {"PAN from characters 3 to 12", [](GstinDetails&) {}, "pan", "AAPFU0939F"},
        {"PAN from a 12-character GSTIN", [](GstinDetails& d) { d.gstin = "27AAPFU0939F"; }, "pan", "AAPFU0939F"},
        {"no PAN from 11 characters", [](GstinDetails& d) { d.gstin = "27AAPFU0939"; }, "pan", ""},
        {"composition in any case", [](GstinDetails& d) { d.taxpayer_type = "COMPOSITION Taxpayer"; }, "regtype",
         "Composition"},
        {"any other type is regular", [](GstinDetails& d) { d.taxpayer_type = "Input Service Distributor (ISD)"; }, "regtype",
         "Regular"},
        {"no type is regular", [](GstinDetails& d) { d.taxpayer_type = ""; }, "regtype", "Regular"},
        {"state as given", [](GstinDetails&) {}, "state", "Maharashtra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GstinDetails d = unnati();
        c.change(d);
        // at() throws for a missing key, so the result must hold every key asked for here, also
        // when its value is empty.
        EXPECT_EQ(portal_values(d).at(c.key), c.expected);
    }
}

TEST(PortalValues, WhichKeysDisagree) {
    using classic::masters::portal_disagreements;
    const Values portal = portal_values(unnati());
    struct Case {
        const char* name;
        Values form;
        // The order is fixed by the comparison and not by the map, which would sort address before
        // name and pan before state.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"empty form", {}, {}},
        {"blanks only count as empty", {{"name", "   "}, {"pan", " "}}, {}},
        {"other capitals and spaces around agree",
         {{"name", " unnati PAINTS "}, {"state", "MAHARASHTRA"}, {"pan", "aapfu0939f"}},
         {}},
        {"each compared key in order",
         {{"pan", "BBBPL1234C"}, {"state", "Gujarat"}, {"address", "Old Lane"}, {"name", "Unnati Paint House"}},
         {"name", "address", "state", "pan"}},
        {"GSTIN and registration are never compared",
         {{"gstin", "29AAAAA0000A1Z5"}, {"regtype", "Composition"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(portal_disagreements(c.form, portal), c.expected);
    }
    // An empty portal value never disagrees.
    GstinDetails d = unnati();
    // An empty portal value says nothing about the ledger, so Gujarat must not be reported as a
    // disagreement.
    d.state = "";
    EXPECT_EQ(portal_disagreements({{"state", "Gujarat"}}, portal_values(d)), std::vector<std::string>{});
}

// Values that agree (or are empty on either side) are written into the
// ledger without a question; the GSTIN and the registration are never compared.
TEST_F(PortalTest, AgreeingValuesAreTakenSilently) {
    const std::string gstin = unnati().gstin;
    struct Case {
        const char* name;
        std::string under;
        Values typed;
        std::function<void(GstinDetails&)> change;
        Values expected;
    };
    // The first case empties the state so that the portal's can fill it whatever the new form
    // starts with. In the short GSTIN case 11 characters yield no PAN, so the typed BBBPL1234C
    // stays, yet the GSTIN itself is still taken. Nothing but empty values and differences in case
    // or outer spaces may appear among the compared keys, or the comparison form would open.
    const Case cases[] = {
        {"a new party takes all six",
         "Sundry Debtors",
         {{"state", ""}},
         [](GstinDetails&) {},
         {{"name", "Unnati Paints"},
          {"address", kUnnatiAddress},
          {"state", "Maharashtra"},
          {"regtype", "Regular"},
          {"gstin", gstin},
          {"pan", "AAPFU0939F"}}},
        {"a typed name in other capitals takes the portal's",
         "Sundry Creditors",
         {{"name", "  UNNATI PAINTS "}, {"address", "plot 12, midc bhosari, pune - 411026"}},
         [](GstinDetails&) {},
         {{"name", "Unnati Paints"}, {"address", kUnnatiAddress}}},
        {"GSTIN and registration are replaced without a question",
         "Sundry Debtors",
         {{"gstin", "29AAAAA0000A1Z5"}, {"regtype", "Composition"}},
         [](GstinDetails&) {},
         {{"gstin", gstin}, {"regtype", "Regular"}}},
        {"a short GSTIN gives no PAN and keeps the typed one",
         "Sundry Debtors",
         {{"pan", "BBBPL1234C"}},
         [](GstinDetails& d) { d.gstin = "27AAPFU0939"; },
         {{"pan", "BBBPL1234C"}, {"gstin", "27AAPFU0939"}}},
        {"an empty portal value leaves the ledger's",
         "Sundry Debtors",
         {{"state", "Gujarat"}, {"address", "Old Lane"}},
         [](GstinDetails& d) { d.state = d.address = d.city = d.district = ""; },
         {{"state", "Gujarat"}, {"address", "Old Lane"}, {"name", "Unnati Paints"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases; without this reset, the callback of the previous
        // case would satisfy the check in fetch even if no lookup had opened.
        answer = nullptr;
        FormEditor* f = ledger(c.under, c.typed);
        GstinDetails d = unnati();
        c.change(d);
        fetch(d);
        // The ledger still being on top shows that no comparison form was opened.
        EXPECT_EQ(h.top<FormEditor>(), f) << top_title();
        expect_values(f, c.expected);
        EXPECT_TRUE(f->dirty);
        EXPECT_EQ(f->cur_key, "name");
        EXPECT_EQ(h.status(), "");
        // Takes the form away unsaved, so the next case starts from the same screen.
        h.app().pop();
    }
}

// A party whose typed address differs: the comparison form shows both sides.
TEST_F(PortalTest, DisagreementOpensTheComparison) {
    FormEditor* f = ledger("Sundry Debtors", {{"name", "Unnati Paints"}, {"address", "Old Address, Pune"},
                                              {"state", "Maharashtra"}, {"regtype", "Regular"}});
    // A copy taken before the lookup, to show at the end that opening the comparison writes
    // nothing into the ledger.
    const Values before = f->values;
    fetch(unnati());
    auto* cmp = h.top<FormEditor>();
    // Checked first, since the ledger is a FormEditor too and would pass the cast if no comparison
    // had opened.
    ASSERT_NE(cmp, f);
    ASSERT_TRUE(cmp);
    EXPECT_EQ(cmp->title_text, "Details: now and from the GST portal");
    EXPECT_TRUE(cmp->is_popup());
    EXPECT_EQ(cmp->cur_key, "new_name");
    // One differing address is enough to bring up all six values, each as a was_ and new_ pair.
    // Empty ledger values read "(blank)", which is display text and must not find its way back
    // into the ledger.
    expect_values(cmp, {{"was_name", "Unnati Paints"},
                        {"was_address", "Old Address, Pune"},
                        {"was_state", "Maharashtra"},
                        {"was_regtype", "Regular"},
                        {"was_gstin", "(blank)"},
                        {"was_pan", "(blank)"},
                        {"new_name", "Unnati Paints"},
                        {"new_address", kUnnatiAddress},
                        {"new_state", "Maharashtra"},
                        {"new_regtype", "Regular"},
                        {"new_gstin", unnati().gstin},
                        {"new_pan", "AAPFU0939F"}});
    EXPECT_TRUE(h.drawn_text_contains("Now in the ledger"));
    EXPECT_TRUE(h.drawn_text_contains("From the GST portal (correct it if needed)"));
    EXPECT_EQ(f->values, before);
}

TEST_F(PortalTest, ComparisonChoices) {
    const std::string gstin = unnati().gstin;
    struct Case {
        const char* name;
        const char* keys;
        Values expected;  // the ledger afterwards
        const char* status;
    };
    // The name and address as typed, with PAN and GSTIN still empty: both ways of leaving by Esc
    // must end here.
    const Values kept = {{"name", "Unnati Paint House"}, {"address", "Old Address, Pune"}, {"pan", ""}, {"gstin", ""}};
    // The keys start on the new name. In the second case {DEL} clears it, {ENTER} moves to the new
    // address, {DEL} clears that and Ctrl+A accepts: the two cleared values fall back to the
    // ledger's, while PAN and GSTIN are still taken. In the last case the edit makes Esc ask
    // first, and the final {ENTER} confirms.
    const Case cases[] = {
        {"Ctrl+A takes the right-hand column",
         "^a",
         {{"name", "Unnati Paints"}, {"address", kUnnatiAddress}, {"pan", "AAPFU0939F"}, {"gstin", gstin}},
         "Details taken from the GST portal"},
        {"a cleared right-hand value keeps the ledger's",
         "{DEL}{ENTER}{DEL}^a",
         {{"name", "Unnati Paint House"}, {"address", "Old Address, Pune"}, {"pan", "AAPFU0939F"}, {"gstin", gstin}},
         "Details taken from the GST portal"},
        {"a corrected value is taken as typed",
         "{ENTER}Unit 5, MIDC Bhosari, Pune{ENTER}^a",
         {{"name", "Unnati Paints"}, {"address", "Unit 5, MIDC Bhosari, Pune"}, {"gstin", gstin}},
         "Details taken from the GST portal"},
        {"Esc leaves the ledger as it was", "{ESC}", kept, ""},
        {"Esc after an edit, once confirmed, too", "{ENTER}Elsewhere{ENTER}{ESC}{ENTER}", kept, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = nullptr;
        FormEditor* f = ledger("Sundry Debtors", {{"name", "Unnati Paint House"}, {"address", "Old Address, Pune"}});
        fetch(unnati());
        // Stops here if no comparison opened, as the scripted keys would otherwise be typed into
        // the ledger itself.
        ASSERT_NE(h.top<FormEditor>(), f);
        h.script(c.keys);
        EXPECT_EQ(h.top<FormEditor>(), f) << top_title();
        expect_values(f, c.expected);
        // Only the cases that take details expect a status message, so a non-empty status also
        // tells that the ledger must be marked as changed.
        EXPECT_EQ(f->dirty, std::string(c.status) != "");
        if (f->dirty) {
            EXPECT_EQ(f->cur_key, "name");
        }
        EXPECT_EQ(h.status(), c.status);
        h.app().pop();
        // Without the wait, the message of a case that took details could still be showing when
        // the Esc case expects an empty status.
        h.advance(10000);  // the status message fades
    }
}

// Taken details pass the ledger's own checks and are stored.
TEST_F(PortalTest, TakenDetailsAreSavedWithTheLedger) {
    // Nothing is typed, so every value stored below, including the name used to find the ledger,
    // came from the portal.
    FormEditor* f = ledger("Sundry Debtors", {});
    fetch(unnati());
    ASSERT_EQ(accept(f), "");
    const Ledger* l = books().ledger_by_name("Unnati Paints");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->address, kUnnatiAddress);
    EXPECT_EQ(l->state, "Maharashtra");
    EXPECT_EQ(l->gstin, unnati().gstin);
    EXPECT_EQ(l->pan, "AAPFU0939F");
    EXPECT_EQ(l->reg_type, "Regular");
}

// Outside the party groups Alt+L first asks whose GSTIN it is; the choice
// moves the ledger (with the group's reactions) before the lookup opens and
// stays when the lookup is left without a result.
TEST_F(PortalTest, GstinIsOfMovesTheLedgerFirst) {
    struct Case {
        const char* name;
        const char* keys;
        const char* under;
        const char* side;
    };
    const Case cases[] = {
        {"customer", "{ENTER}", "Sundry Debtors", "Dr"},
        {"supplier", "{DOWN}{ENTER}", "Sundry Creditors", "Cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on across the cases, so each starts from zero to make the checks for 0
        // and then 1 hold.
        lookups = 0;
        FormEditor* f = ledger("Sales Accounts", {{"name", "Ravi Stores"}});
        // Sales Accounts puts the ledger on Cr. For the customer the side must turn to Dr, which
        // shows that the new group's reactions ran and not just that the group's name was
        // replaced.
        EXPECT_EQ(f->values["side"], "Cr");
        h.press('L', false, true);
        EXPECT_EQ(top_title(), "The GSTIN is of");
        // No lookup may start while the question is open, because the group has to be settled
        // first.
        EXPECT_EQ(lookups, 0);
        h.script(c.keys);
        EXPECT_EQ(lookups, 1);
        // The stub never answers here, so the group and side checked next are what remains after
        // an abandoned lookup.
        EXPECT_EQ(h.top<FormEditor>(), f);
        EXPECT_EQ(f->values["under"], c.under);
        EXPECT_EQ(f->values["side"], c.side);
        EXPECT_TRUE(shown(f, "address"));
        h.app().pop();
    }
}

// A ledger already in a party group skips the question: the lookup opens at once and receives the
// GSTIN from the form.
TEST_F(PortalTest, PartyLedgerLooksUpItsOwnGstin) {
    FormEditor* f = ledger("Sundry Creditors", {{"gstin", "27AAPFU0939F1ZV"}});
    h.press('L', false, true);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(asked_gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(h.top<FormEditor>(), f);
}

TEST_F(PortalTest, WithoutThePortalNothingHappens) {
    // An empty hook is how a build without the portal looks to the form, so Alt+L has to test it
    // before calling. TearDown restores the saved hook.
    classic::company_hooks().fetch_gstin = nullptr;
    FormEditor* f = ledger("Sundry Debtors", {{"name", "Ravi Stores"}});
    const Values before = f->values;
    h.press('L', false, true);
    EXPECT_EQ(h.status(), "Fetching GSTIN details from the GST portal is not available in this build yet");
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(f->values, before);
    EXPECT_FALSE(f->dirty);
}

// An answer that arrives after the ledger form was closed is dropped.
TEST_F(PortalTest, LateAnswerAfterTheFormClosed) {
    // The returned pointer is not kept, because the form is destroyed before the test ends.
    ledger("Sundry Debtors", {{"address", "Old Address"}});
    h.press('L', false, true);
    ASSERT_TRUE(answer);
    h.press(plat::VK_ESCAPE);
    // Destroys the closed form now instead of later, so the answer below arrives when the form is
    // really gone. A callback that still used its pointer would touch freed memory.
    h.app().destroy_retired();
    Screen* below = h.app().top_screen();
    answer(unnati());
    // The late answer must neither open a comparison nor change which screen is on top.
    EXPECT_EQ(h.app().top_screen(), below);
}

}  // namespace
}  // namespace masters_test
