// The ledger form and its save: visibility by group, the under list, the
// order of checks with their exact texts, cleaned values, bill-wise
// openings, parties grouped by balance, the duty head rule and GST changes.
#include "tests/ui/classic/masters/masters_fixture.h"

#include "app/popups.h"
#include "books/gst_rates.h"
#include "ui/classic/masters/gst_history.h"

namespace masters_test {
namespace {

// A GSTIN with the right check character after the 14 given characters.
std::string valid_gstin(const std::string& first14) {
    // Tries the 36 possible characters in turn and keeps the one the books' own check accepts, so
    // the tests need no second copy of the check digit rule.
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        if (gstin_check_ok(first14 + c)) return first14 + c;
    // Reached when no character fits; the test would then type an empty GSTIN and fail on its
    // expectations.
    return {};
}

// Adds a helper that fills a new ledger form the way a user would, up to the point of accepting
// it. The form stays on the stack and the stack owns it, so a test pops it or accepts it.
class LedgerTest : public MastersTest {
protected:
    // A new ledger form under the group with the values given.
    FormEditor* ledger(const std::string& name, const std::string& under,
                       const std::vector<std::pair<std::string, std::string>>& values = {}) {
        FormEditor* f = open("ledger");
        f->values["name"] = name;
        f->values["under"] = under;
        // Setting a value directly does not tell the form, so this call stands in for leaving the
        // field. It sets defaults that follow the group, such as the side: Cr for Capital Account,
        // Dr for Fixed Assets.
        f->on_change(*f, "under");
        // Written after the group's defaults so that the test's values win. No change is announced
        // for them; a test that needs the effect, such as a GSTIN filling the state, calls
        // on_change itself.
        for (const auto& [k, v] : values) f->values[k] = v;
        return f;
    }
};

// Visibility is computed from the values the form holds at that moment, so setting them directly
// is enough here and on_change is not needed.
TEST_F(LedgerTest, FieldsFollowTheGroup) {
    books().set_meta("f_costcentre", "1");
    FormEditor* f = open("ledger");
    EXPECT_EQ(f->values["under"], "");
    // With no group chosen, the fields that belong to certain groups are hidden. The side is
    // hidden for a different reason: there is no opening amount yet, and it appears once 100 is
    // typed.
    for (const char* key : {"billwise", "inventory", "roundoff", "interest", "taxtype", "gstapp", "address", "dep",
                            "acno", "side"})
        EXPECT_FALSE(shown(f, key)) << key;
    EXPECT_TRUE(shown(f, "cc"));
    EXPECT_TRUE(shown(f, "open"));
    f->values["open"] = "100";
    EXPECT_TRUE(shown(f, "side"));

    f->values["under"] = "Duties & Taxes";
    // Within Duties & Taxes the tax type chooses the next fields: "Others" asks for a plain rate,
    // "GST" for the duty head. A Cess head on quantity then asks for its unit.
    f->values["taxtype"] = "Others";
    EXPECT_TRUE(shown(f, "dutyrate"));
    EXPECT_FALSE(shown(f, "duty"));
    f->values["taxtype"] = "GST";
    f->values["duty"] = "Cess";
    f->values["cesstype"] = "On Quantity";
    EXPECT_TRUE(shown(f, "cessunit"));
    EXPECT_FALSE(shown(f, "dutyrate"));

    f->values["under"] = "Sundry Debtors";
    f->values["regtype"] = "Consumer";
    EXPECT_FALSE(shown(f, "gstin"));
    f->values["regtype"] = "Regular";
    EXPECT_TRUE(shown(f, "gstin"));
    EXPECT_TRUE(shown(f, "billwise"));
    // Bill-wise is switched off for the whole company here, so the field stays hidden even under a
    // party group that showed it before.
    books().set_meta("f_billwise", "0");
    h.app().pop();
    f = open("ledger");
    f->values["under"] = "Sundry Debtors";
    EXPECT_FALSE(shown(f, "billwise"));
}

// The ledger form offers debtors and creditors as one entry. Its text names both, but choosing it
// stores "Sundry Debtors", and the search words let someone who types "supplier" find it. The
// group a party ends up in is settled on saving, by the sign of its balance.
TEST_F(LedgerTest, UnderListJoinsDebtorsAndCreditors) {
    auto list = classic::masters::master_list(h.app(), "group");
    EXPECT_EQ(list.front().text, "Bank Accounts");
    FormEditor* f = open("ledger");
    std::vector<Opt> entries;
    // The list is read through the field itself, since the joined entry belongs to this form's
    // list.
    for (const FormField& field : f->fields)
        if (field.key == "under") entries = field.list();
    int debtors = 0, creditors = 0;
    for (const Opt& o : entries) {
        if (o.text == "Sundry Creditors") ++creditors;
        if (o.text == "Sundry Debtors / Creditors") {
            ++debtors;
            EXPECT_EQ(o.value, "Sundry Debtors");
            EXPECT_EQ(o.detail, "Party");
            EXPECT_NE(o.search.find("supplier"), std::string::npos);
        }
    }
    EXPECT_EQ(debtors, 1);
    EXPECT_EQ(creditors, 0);
}

TEST_F(LedgerTest, ChecksInOrder) {
    const std::string mh = valid_gstin("27AAPFU0939F1Z");
    // Each row opens a fresh form and names the refusal that must come back. In row D the
    // registration is Consumer, which hides the GSTIN, so its clash with Gujarat is passed over
    // and the PAN is what gets refused. The last row has a GSTIN whose check character is wrong
    // and an empty state, so there is no state to disagree with.
    const struct {
        const char* name;
        const char* under;
        std::vector<std::pair<std::string, std::string>> values;
        std::string refusal;
    } cases[] = {
        {"A", "", {}, "Select Under (group)"},
        {"B", "No Such Group", {}, "Select Under (group)"},
        {"C", "Sundry Debtors", {{"state", "Gujarat"}, {"gstin", mh}},
         "GSTIN 27... is of Maharashtra, but the state is Gujarat - correct the GSTIN or the state"},
        {"D", "Sundry Debtors", {{"state", "Gujarat"}, {"gstin", mh}, {"regtype", "Consumer"}, {"pan", "ABCD1234EF"}},
         "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)"},
        {"E", "Sundry Debtors", {{"phone", "98765x"}}, "Phone / mobile can have only digits"},
        {"F", "Sales Accounts", {{"eco", "27AAPFU0939F1ZX"}}, "E-commerce operator GSTIN is invalid (check digit mismatch)"},
        {"G", "Fixed Assets", {{"dep", "Yes"}, {"depr", ""}},
         "Enter the depreciation rate % (or set Activate depreciation = No)"},
        {"H", "Sundry Debtors", {{"open", "1e3"}},
         "Not an amount: 1e3 (digits with at most two decimals, up to 10,00,00,00,00,00,000.00)"},
        {"", "Sundry Debtors", {}, "Name cannot be blank"},
        {"Cash", "Sundry Debtors", {}, "Name 'Cash' already exists"},
        {"I", "Sundry Debtors", {{"gstin", "27AAPFU0939F1ZX"}, {"state", ""}},
         "GSTIN '27AAPFU0939F1ZX' is invalid (check digit mismatch)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = ledger(c.name, c.under, c.values);
        EXPECT_EQ(accept(f), c.refusal);
        // Matters for the last row, where it shows that a refused form stored nothing.
        EXPECT_FALSE(books().ledger_by_name("I"));
        // A refused form stays open, so it has to be removed before the next row.
        h.app().pop();
    }
    // The form's own GSTIN check against the state.
    FormEditor* f = ledger("J", "Sundry Debtors", {{"state", "Karnataka"}});
    // The field check and the check on saving find the same clash, code 27 against another state,
    // but end their messages differently, so both texts are pinned.
    EXPECT_EQ(check(f, "gstin", mh),
              "GSTIN 27... is of Maharashtra, but the state is Karnataka - check the GSTIN or change the state first");
    // The state is compared without regard to case, so this spelling agrees with code 27.
    f->values["state"] = "maharashtra";
    EXPECT_EQ(check(f, "gstin", mh), "");
}

// The PAN loses its spaces and turns to capitals. E-mail addresses turn to small letters, with a
// semicolon replaced by a comma and a space, while UPI ids are joined by a bare comma. The phone
// passes with its plus, spaces, slash and hyphen, where a letter would be refused.
TEST_F(LedgerTest, ValuesAreCleanedWhenSaved) {
    const std::string mh = valid_gstin("27AAPFU0939F1Z");
    FormEditor* f = ledger("Mehta Traders", "Sundry Creditors",
                           {{"pan", "abcde 1234 f"},
                            {"email", "Accounts@Mehta.IN; sales@mehta.in"},
                            {"upi", "Mehta @ OKbank, m2@ybl"},
                            {"phone", "+91 98200 12345 / 022-2345678"},
                            {"state", ""},
                            {"gstin", mh}});
    // Announces the GSTIN the helper wrote. The state is empty, so it is filled from the first two
    // digits, 27.
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["state"], "Maharashtra");
    ASSERT_EQ(accept(f), "");
    const Ledger* l = books().ledger_by_name("Mehta Traders");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->pan, "ABCDE1234F");
    EXPECT_EQ(l->email, "accounts@mehta.in, sales@mehta.in");
    EXPECT_EQ(l->upi, "mehta@okbank,m2@ybl");
    EXPECT_EQ(l->gstin, mh);
    EXPECT_EQ(l->state, "Maharashtra");
}

// A bill-wise opening with no bills typed is stored with one bill for the whole amount, so the
// bills add up to the opening. Debit is positive: 5,000.00 Dr becomes 500000 paise in both places.
TEST_F(LedgerTest, BillWiseOpeningGetsOneBill) {
    books().set_meta("f_party_bal", "0");
    FormEditor* f = ledger("Asha Stores", "Sundry Debtors", {{"billwise", "Yes"}, {"open", "5,000.00"}, {"side", "Dr"}});
    ASSERT_EQ(accept(f), "");
    const Ledger* l = books().ledger_by_name("Asha Stores");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->billwise);
    EXPECT_EQ(l->opening, 500000);
    const auto bills = books().opening_bills(l->id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "Opening");
    EXPECT_EQ(bills[0].kind, "New Ref");
    EXPECT_EQ(bills[0].amount, 500000);

    // Moved to Sales Accounts: stored without bill-wise.
    h.app().pop();
    // The form still holds Yes for bill-wise from the stored ledger. The field does not apply to
    // Sales Accounts, so the save must drop the flag itself.
    f = open("ledger", l->id);
    f->values["under"] = "Sales Accounts";
    ASSERT_EQ(accept(f), "");
    EXPECT_FALSE(books().ledger_by_name("Asha Stores")->billwise);
}

// A credit opening moves a party from the debtors to the creditors whatever group was chosen:
// 1,000 Cr is stored as -100000. A party with no balance has no sign to follow and keeps its
// chosen group.
TEST_F(LedgerTest, PartiesFollowTheSignOfTheirBalance) {
    FormEditor* f = ledger("Gupta & Sons", "Sundry Debtors", {{"open", "1,000"}, {"side", "Cr"}});
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().ledger_by_name("Gupta & Sons")->grp, group_id("Sundry Creditors"));
    EXPECT_EQ(books().ledger_by_name("Gupta & Sons")->opening, -100000);
    h.app().pop();
    f = ledger("Zero Party", "Sundry Creditors");
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().ledger_by_name("Zero Party")->grp, group_id("Sundry Creditors"));
}

// The side follows the nature of the group until it is saved, and the group last used is offered
// on the next ledger form.
TEST_F(LedgerTest, SideDefaultsByNatureAndLastParentIsRemembered) {
    FormEditor* f = ledger("Capital X", "Capital Account");
    EXPECT_EQ(f->values["side"], "Cr");
    f->values["under"] = "Fixed Assets";
    f->on_change(*f, "under");
    EXPECT_EQ(f->values["side"], "Dr");
    // Set back without on_change, so this form still says Dr when it is accepted. The Cr on the
    // next form is therefore worked out from the remembered group and not carried over.
    f->values["under"] = "Capital Account";
    ASSERT_EQ(accept(f), "");
    // The blank creation form that follows starts under the same group.
    auto* next = h.top<FormEditor>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->values["under"], "Capital Account");
    EXPECT_EQ(next->values["side"], "Cr");
    h.app().pop();
    // The pay head form has its own default group and ignores the one remembered for ledgers.
    FormEditor* p = open("payhead");
    EXPECT_EQ(p->values["under"], "Indirect Expenses");
    EXPECT_EQ(p->values["ptype"], "Earnings for Employees");
    EXPECT_EQ(p->values["calc"], "As User Defined Value");
}

// The head is read from the name without regard to case and filled in while it is still empty.
// "cgst igst" holds two heads and gives CGST; "TDS Payable" holds none and leaves the field blank.
TEST_F(LedgerTest, DutyHeadFromTheName) {
    const struct {
        const char* first;
        const char* second;
        const char* duty;
    } cases[] = {
        {"Output sgst", "", "SGST/UTGST"},
        {"Output SGST", "Output CGST", "SGST/UTGST"},  // an entered head stays
        {"cgst igst", "", "CGST"},
        {"Krishi Cess", "", "Cess"},
        {"TDS Payable", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        FormEditor* f = open("ledger");
        f->values["under"] = "Duties & Taxes";
        f->values["name"] = c.first;
        f->on_change(*f, "name");
        // An empty second name means that the ledger is named once. Otherwise it is renamed on the
        // same form, and the head set by the first name has to survive.
        if (*c.second) {
            f->values["name"] = c.second;
            f->on_change(*f, "name");
        }
        EXPECT_EQ(f->values["duty"], c.duty);
        h.app().pop();
    }
}

// A changed rate on a stored ledger is not simply overwritten. Accepting opens a second form for
// the dates, and accepting that one completes the save of the ledger.
TEST_F(LedgerTest, GstRateChangeAsksFromWhen) {
    Ledger l;
    l.name = "Freight Outward";
    l.grp = group_id("Indirect Expenses");
    l.gst_applicable = true;
    l.gst_rate = 18;
    books().save_ledger(l);
    const std::int64_t id = books().ledger_by_name("Freight Outward")->id;
    FormEditor* f = open("ledger", id);
    EXPECT_EQ(f->values["gstrate"], "18");
    f->values["gstrate"] = "12";
    // Empty although nothing is saved yet: the form was not refused, it is waiting for the dates.
    EXPECT_EQ(accept(f), "");
    auto* dates = h.top<FormEditor>();
    ASSERT_NE(dates, f);
    EXPECT_EQ(dates->title_text, "Applicable");
    EXPECT_EQ(dates->fields[0].label, "New GST rate applies from");
    dates->values["d"] = "1-7-26";
    // One day before the From date, so the period would end before it starts. An empty end date
    // means from then onwards.
    dates->values["t"] = "30-6-26";
    EXPECT_EQ(accept(dates), "Up to must be on or after the From date");
    dates->values["t"] = "";
    dates->values["d"] = "";
    EXPECT_EQ(accept(dates), "Enter a valid date");
    dates->values["d"] = "1-7-26";
    EXPECT_EQ(accept(dates), "");
    // Saved in the same accept: the rate in force on the working date (1 June) is still 18.
    const Ledger* saved = books().ledger_by_id(id);
    // The form writes its registration type ("Regular" by default) into the new part.
    EXPECT_EQ(saved->gst_hist, "0|18|||;20260701|12||Regular|");
    EXPECT_EQ(saved->gst_rate, 18);
    EXPECT_EQ(h.status(), "Altered: Freight Outward");
}

// A new name shows in the vouchers already entered, so the form asks first and gives their number.
// Without vouchers, or when just the case changes, it would have nothing to ask about.
TEST_F(LedgerTest, RenameAsksWhenVouchersUseTheLedger) {
    Ledger l;
    l.name = "Old Name Traders";
    l.grp = group_id("Sundry Creditors");
    books().save_ledger(l);
    const std::int64_t id = books().ledger_by_name("Old Name Traders")->id;
    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    for (int i = 0; i < 2; ++i) {
        Voucher v;
        v.vtype = books().vtype_by_name("Payment")->id;
        v.date = 20260501;
        // The two entries cancel out, 10000 against -10000, so the voucher balances.
        v.entries = {Entry{0, id, 10000, {}, {}, {}}, Entry{0, cash, -10000, {}, {}, {}}};
        books().save_voucher(v);
    }
    FormEditor* f = open("ledger", id);
    f->values["name"] = "OLD NAME TRADERS";  // a change of case asks nothing
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().ledger_by_id(id)->name, "OLD NAME TRADERS");
    // No pop is needed before this: accepting the alteration closed the earlier form.
    f = open("ledger", id);
    f->values["name"] = "New Name Traders";
    EXPECT_EQ(accept(f), "");
    EXPECT_EQ(h.top_title(), "Confirm");
    // The question is checked in the drawn text, so the screen has to be painted first.
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Rename 'OLD NAME TRADERS' to 'New Name Traders' in all 2 voucher(s)?"));
    EXPECT_EQ(books().ledger_by_id(id)->name, "OLD NAME TRADERS");  // nothing saved before Yes
    h.type("y");
    EXPECT_EQ(books().ledger_by_id(id)->name, "New Name Traders");
    EXPECT_EQ(h.status(), "Altered: New Name Traders");
}

// A GSTIN given to a party that had none is taken to have held from the start. Both rows of its
// history are rewritten to Regular with the new number and keep their start dates, and no date is
// asked.
TEST_F(LedgerTest, RegistrationArrivesAndGstinFillsTheState) {
    const std::string ka = valid_gstin("29AABCT1332L1Z");
    Ledger l;
    l.name = "Tumkur Traders";
    l.grp = group_id("Sundry Debtors");
    l.reg_type = "Unregistered";
    l.gst_hist = "0|||Unregistered|;20260501|||Consumer|";
    books().save_ledger(l);
    const std::int64_t id = books().ledger_by_name("Tumkur Traders")->id;
    FormEditor* f = open("ledger", id);
    f->values["state"] = "";
    f->values["gstin"] = "34ABCDE1234F1Z5";
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["state"], "");  // 34 is not among the 23 codes
    // Code 29 is known, so the state that is still empty is filled with Karnataka.
    f->values["gstin"] = ka;
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["state"], "Karnataka");
    f->values["regtype"] = "Regular";
    ASSERT_EQ(accept(f), "");  // registered all along: no dates asked
    const Ledger* saved = books().ledger_by_id(id);
    EXPECT_EQ(saved->gst_hist, "0|||Regular|" + ka + ";20260501|||Regular|" + ka);
    EXPECT_EQ(saved->gstin, ka);
    EXPECT_EQ(saved->reg_type, "Regular");

    // A new registration type for the same GSTIN asks from when.
    f = open("ledger", id);
    // The party now has a GSTIN on record, so a change of type is a real change at some date and
    // the form must ask for it.
    f->values["regtype"] = "Composition";
    EXPECT_EQ(accept(f), "");
    auto* dates = h.top<FormEditor>();
    ASSERT_NE(dates, f);
    EXPECT_EQ(dates->fields[0].label, "New GST registration applies from");
}

// A party's registration without a GSTIN, and when a change of it is dated.
TEST_F(LedgerTest, PartyWithoutGstinIsUnregisteredAndItsFirstRegistrationIsUndated) {
    // A new party: no GSTIN, so Unregistered, and saved so.
    FormEditor* f = ledger("Ganesh Provision Store", "Sundry Debtors");
    EXPECT_EQ(f->values["regtype"], "Unregistered");
    // The GSTIN is offered all the same; typing one makes the party Regular.
    EXPECT_TRUE(shown(f, "gstin"));
    // Typing the number moves the type from Unregistered to Regular. Both are set back below so
    // that the party is saved without one.
    f->values["gstin"] = valid_gstin("29ABCPS1234F1Z");
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["regtype"], "Regular");
    f->values["gstin"] = "";
    f->values["regtype"] = "Unregistered";
    ASSERT_EQ(accept(f), "");
    const std::int64_t ganesh = books().ledger_by_name("Ganesh Provision Store")->id;
    EXPECT_EQ(books().ledger_by_id(ganesh)->reg_type, "Unregistered");

    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    // Saves a balanced receipt for the party on the given date, which gives its registration
    // something to have applied to.
    auto receipt = [&](std::int64_t party, int date) {
        Voucher v;
        v.vtype = books().vtype_by_name("Receipt")->id;
        v.date = date;
        v.entries = {Entry{0, cash, 10000, {}, {}, {}}, Entry{0, party, -10000, {}, {}, {}}};
        books().save_voucher(v);
    };
    // Saves through the books and not the form, because a new form would offer Unregistered for a
    // party without a GSTIN.
    auto regular = [&](const std::string& name) {
        Ledger l;
        l.name = name;
        l.grp = group_id("Sundry Debtors");
        l.reg_type = "Regular";  // as the form once defaulted, without a GSTIN
        books().save_ledger(l);
        return books().ledger_by_name(name)->id;
    };
    // The working date is 1 June 2026. A voucher dated before it, such as 31 May, makes the date
    // of the change matter, so the form asks. With no voucher, or just one dated that day, the new
    // type is taken to hold from the beginning.
    const struct {
        const char* name;
        int voucher_date;  // 0: none
        bool asks;
    } cases[] = {
        {"no vouchers", 0, false},
        {"only a voucher dated today", 20260601, false},
        {"a voucher dated the day before", 20260531, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t id = regular("Party " + std::to_string(++n));
        if (c.voucher_date) receipt(id, c.voucher_date);
        f = open("ledger", id);
        EXPECT_EQ(f->values["regtype"], "Regular");  // a stored choice stays
        f->values["regtype"] = "Unregistered";
        ASSERT_EQ(accept(f), "");
        if (c.asks) {
            auto* dates = h.top<FormEditor>();
            ASSERT_NE(dates, f);
            EXPECT_EQ(dates->fields[0].label, "New GST registration applies from");
            // Two screens are open in this case, the dates and the ledger form below them, and
            // both must go before the next row.
            h.app().pop();
            h.app().pop();
            continue;
        }
        EXPECT_EQ(h.status(), "Altered: Party " + std::to_string(n));  // saved, no question
        const Ledger* saved = books().ledger_by_id(id);
        EXPECT_EQ(saved->reg_type, "Unregistered");
        EXPECT_EQ(saved->gst_hist, "");  // in force from the beginning
        // A date two months before the change gives the new type too, which shows that the change
        // was not dated.
        EXPECT_EQ(books().party_reg_type(*saved, 20260401), "Unregistered");
    }

    // A second change of a dated registration asks even without vouchers.
    Ledger dated;
    dated.name = "Dated Co";
    dated.grp = group_id("Sundry Debtors");
    dated.reg_type = "Unregistered";
    // The second row marks an earlier dated change, and that alone is enough for the form to ask.
    dated.gst_hist = "0|||Regular|;20260501|||Unregistered|";
    books().save_ledger(dated);
    f = open("ledger", books().ledger_by_name("Dated Co")->id);
    f->values["regtype"] = "Consumer";
    ASSERT_EQ(accept(f), "");
    auto* dates = h.top<FormEditor>();
    ASSERT_NE(dates, f);
    EXPECT_EQ(dates->title_text, "Applicable");
}

// Esc on a form with typed work asks; Esc on the question goes back to the
// work (No), as its hint says; only Enter or Y throws the work away.
TEST_F(LedgerTest, EscOnQuitWithoutSavingGoesBackToTheWork) {
    // A row gives either a key or a character. When ch is 0 the key in vk is pressed, otherwise
    // the character is typed.
    const struct {
        const char* name;
        int vk;
        char16_t ch;
        bool form_stays;
    } cases[] = {
        {"Esc", plat::VK_ESCAPE, 0, true},
        {"N", 0, u'n', true},
        {"Backspace", plat::VK_BACK, 0, true},
        {"Enter", plat::VK_RETURN, 0, false},
        {"Y", 0, u'y', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open("ledger");
        // Counted with the form open and before the question appears, so an equal depth means the
        // form stayed and one less means both have gone.
        const std::size_t depth = h.depth();
        // The form has to hold typed work, or Esc would have nothing to ask about.
        h.type("Sundry Deb");
        h.press(plat::VK_RETURN);
        h.press(plat::VK_ESCAPE);
        auto* box = h.top<ConfirmBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->question, "Quit without saving?");
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains("Enter = Yes   Esc = No"));
        if (c.ch)
            h.type(std::string(1, static_cast<char>(c.ch)));
        else
            h.press(c.vk);
        EXPECT_EQ(h.top<ConfirmBox>(), nullptr);
        if (c.form_stays) {
            // f may be read here because the form is still on the stack. In the other branch it
            // has been closed, and f must not be used.
            ASSERT_EQ(h.top<FormEditor>(), f);
            EXPECT_EQ(h.depth(), depth);
            EXPECT_EQ(f->values["name"], "Sundry Deb");  // nothing typed is lost
            h.app().pop();
        } else {
            EXPECT_EQ(h.depth(), depth - 1);
        }
    }
}

// A pay head is stored as a ledger. Fields left alone are saved with their defaults, the group and
// the calculation type, and cost centres are switched on.
TEST_F(LedgerTest, PayHeadSave) {
    FormEditor* f = open("payhead", 0, {}, "Basic Pay");
    f->values["ptype"] = "Deductions from Employees";
    ASSERT_EQ(accept(f), "");
    const Ledger* l = books().ledger_by_name("Basic Pay");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->grp, group_id("Indirect Expenses"));
    EXPECT_EQ(l->payhead_type, "Deductions from Employees");
    EXPECT_EQ(l->payhead_calc, "As User Defined Value");
    EXPECT_TRUE(l->cost_centres);
    EXPECT_EQ(h.top_title(), "Pay Head Creation");
}

// Applying a change puts the new parts in force from the start date and, if there is an end date,
// the old parts again from the day after. On an empty history a row from 0 with the old parts
// comes first. The day after follows the calendar: 29 February 2024 leads to 1 March, 31 December
// to 1 January of the next year.
TEST(GstHistoryText, ApplyAndInForce) {
    using classic::masters::gst_hist_apply;
    using classic::masters::gst_hist_at;
    const struct {
        const char* name;
        const char* text;
        // An upto of 0 means no end. Later rows are then dropped, as with the one of 20240901.
        // With an end of 20240831 that row starts exactly the day after, so it stays and no row
        // for the old parts is added.
        int from, upto;
        const char* result;
    } cases[] = {
        {"onwards on empty", "", 20240701, 0, "0|18|9983;20240701|12|9983"},
        {"closed period on empty", "", 20240701, 20240731, "0|18|9983;20240701|12|9983;20240801|18|9983"},
        {"ends on 29 February", "", 20240201, 20240229, "0|18|9983;20240201|12|9983;20240301|18|9983"},
        {"ends on 31 December", "", 20241201, 20241231, "0|18|9983;20241201|12|9983;20250101|18|9983"},
        {"earlier change onwards drops a later row", "0|18|9983;20240901|5|9983", 20240701, 0,
         "0|18|9983;20240701|12|9983"},
        {"row starting the day after stays", "0|18|9983;20240901|5|9983", 20240701, 20240831,
         "0|18|9983;20240701|12|9983;20240901|5|9983"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gst_hist_apply(c.text, c.from, c.upto, "18|9983", "12|9983"), c.result);
    }
    // The row in force is the last one that starts on or before the date, so 30 June gives 18 and
    // 1 July gives 12. A date before the first row takes that first row, and an empty history
    // gives no parts.
    EXPECT_EQ(gst_hist_at("0|18;20240701|12", 20240630), (std::vector<std::string>{"18"}));
    EXPECT_EQ(gst_hist_at("0|18;20240701|12", 20240701), (std::vector<std::string>{"12"}));
    EXPECT_EQ(gst_hist_at("20240701|12;20250101|5", 20240101), (std::vector<std::string>{"12"}));
    EXPECT_TRUE(gst_hist_at("", 20240101).empty());
}

// The grid does not touch the ledger. It leaves its text in the form's "__hist" value, and the
// ledger changes when the form itself is accepted.
TEST_F(LedgerTest, HistoryGrid) {
    Ledger l;
    l.name = "Packing Charges";
    l.grp = group_id("Indirect Expenses");
    l.gst_hist = "0|18|9985|Regular|;20260701|12|9985|Regular|";
    books().save_ledger(l);
    FormEditor* f = open("ledger", books().ledger_by_name("Packing Charges")->id);
    h.press('W', false, true);  // Alt+W
    auto* g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    ASSERT_GE(g->rows.size(), 2u);
    EXPECT_EQ(g->cell_text(0, "from"), "(beginning)");
    EXPECT_EQ(g->cell_text(1, "from"), "1-Jul-26");
    EXPECT_EQ(g->cell_text(1, "rate"), "12");
    g->rows[1]["from"] = "abc";
    // Cleared by hand so that the text compared afterwards comes from this accept.
    g->error.clear();
    g->accept();
    EXPECT_EQ(g->error, "Not a date: abc");
    // A grid with an unreadable date hands nothing over, not even its good rows.
    EXPECT_TRUE(f->values["__hist"].empty());
    g->rows[1]["from"] = "15-8-26";
    g->error.clear();
    g->accept();
    EXPECT_EQ(f->values["__hist"], "0|18|9985|Regular|;20260815|12|9985|Regular|");
    EXPECT_EQ(h.status(), "History changed - saved with the master (Ctrl+A)");

    // Every row removed: "-", an empty history once saved.
    h.press('W', false, true);
    g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    g->rows.clear();
    g->accept();
    // The dash is needed because an empty value already means that the history was not changed.
    EXPECT_EQ(f->values["__hist"], "-");
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().ledger_by_name("Packing Charges")->gst_hist, "");
}

}  // namespace
}  // namespace masters_test
