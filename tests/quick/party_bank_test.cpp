// Parties and bank accounts of the Modern forms: what a party's ledger and
// meta extras hold after a save, the opening bill, the errors before any
// write, and the UPI details of a bank account.
#include "quick/conventions.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "quick/money.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

using PartyMaster = QuickCompany;

// Gives a record with a name and otherwise the defaults of quick::Party, so a test sets just the
// fields it is about. The tests pass such records to save_party, then check the ledger and the
// meta keys it wrote, and also what party_info reads back. Id 0 means a new party; a record from
// party_info carries its id, so saving it again alters the same ledger.
quick::Party new_party(const std::string& name) {
    quick::Party p;
    p.name = name;
    return p;
}

TEST_F(PartyMaster, GstinAndRegistrationTypeAsSaved) {
    // The GSTIN is trimmed and put in upper case. It also decides the registration type: a blank
    // one gives Unregistered whatever was asked, and with a GSTIN "Composition" is kept while
    // "Unregistered" turns into Regular.
    struct Case {
        const char* name;
        const char* gstin;
        const char* asked;
        const char* stored_gstin;
        const char* reg_type;
    } cases[] = {
        {"lower case with spaces", "  08aaacr5055k1z7 ", "Regular", "08AAACR5055K1Z7", "Regular"},
        {"composition asked", "08AAACR5055K1Z7", "Composition", "08AAACR5055K1Z7", "Composition"},
        {"anything else asked", "08AAACR5055K1Z7", "Unregistered", "08AAACR5055K1Z7", "Regular"},
        {"blank GSTIN wins over composition", "   ", "Composition", "", "Unregistered"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case a party of its own name, so no case meets the ledger
        // of another.
        quick::Party p = new_party("Party " + std::to_string(++n));
        p.gstin = c.gstin;
        p.reg_type = c.asked;
        const std::int64_t id = quick::save_party(b, p);
        const Ledger* l = b.ledger_by_id(id);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->gstin, c.stored_gstin);
        EXPECT_EQ(l->reg_type, c.reg_type);
        // The ledger has to be kept bill by bill, or its sales and payments could not be matched
        // as bills.
        EXPECT_TRUE(l->billwise);
        EXPECT_EQ(quick::party_info(b, id).reg_type, c.reg_type);
    }
}

TEST_F(PartyMaster, NewPartiesGoUnderSundryDebtorsWithTheCompanyState) {
    quick::Party p = new_party("  Mohan Suppliers ");
    p.phone = " 98290 12345 ";
    const std::int64_t id = quick::save_party(b, p);
    const Ledger* l = b.ledger_by_id(id);
    EXPECT_EQ(l->name, "Mohan Suppliers");
    EXPECT_EQ(l->phone, "98290 12345");
    EXPECT_EQ(l->grp, b.group_id_by_name("Sundry Debtors"));
    EXPECT_EQ(l->state, "Rajasthan");

    // An altered party keeps its group and alias; a blank state becomes the
    // company's again.
    Ledger moved = *l;
    moved.grp = b.group_id_by_name("Sundry Creditors");
    moved.alias = "MS";
    moved.state = "Gujarat";
    b.save_ledger(moved);
    quick::Party again = quick::party_info(b, id);
    EXPECT_EQ(again.state, "Gujarat");
    // A single space counts as blank after trimming, so Gujarat gives way to the company's
    // Rajasthan.
    again.state = " ";
    quick::save_party(b, again);
    // The ledger is looked up afresh after the saves, so the checks do not rest on a pointer taken
    // before them.
    l = b.ledger_by_id(id);
    EXPECT_EQ(l->grp, b.group_id_by_name("Sundry Creditors"));
    EXPECT_EQ(l->alias, "MS");
    EXPECT_EQ(l->state, "Rajasthan");
}

TEST_F(PartyMaster, OpeningBalanceIsOneOpeningBill) {
    quick::Party p = new_party("Ravi Stores");
    // The sign is kept all the way: -5000 goes into the bill and comes back from party_info as
    // -5000.
    p.opening = -5000;
    const std::int64_t id = quick::save_party(b, p);
    const std::vector<BillAlloc> bills = b.opening_bills(id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].kind, "New Ref");
    EXPECT_EQ(bills[0].name, "Opening Balance");
    EXPECT_EQ(bills[0].amount, -5000);
    EXPECT_EQ(bills[0].due, 0);
    p = quick::party_info(b, id);
    EXPECT_EQ(p.opening, -5000);
    // Saving with a zero opening must remove the earlier bill as well as the balance; a bill left
    // behind would still show 5000 open.
    p.opening = 0;
    quick::save_party(b, p);
    EXPECT_TRUE(b.opening_bills(id).empty());
    EXPECT_EQ(b.ledger_by_id(id)->opening, 0);
}

TEST_F(PartyMaster, FlagsAreKeptInMeta) {
    quick::Party p = new_party("City Finance");
    p.finance_company = true;
    p.employee = true;
    const std::int64_t id = quick::save_party(b, p);
    EXPECT_EQ(b.get_meta("qfin." + std::to_string(id)), "1");
    EXPECT_EQ(b.get_meta("qemp." + std::to_string(id)), "1");
    // The default "absent" would come back if the key were missing, so the empty answer shows that
    // save_party writes the key even when there is nothing to put in it.
    EXPECT_EQ(b.get_meta("qpac." + std::to_string(id), "absent"), "");
    p = quick::party_info(b, id);
    EXPECT_TRUE(p.finance_company);
    EXPECT_TRUE(p.employee);
    EXPECT_FALSE(p.staff_account);
    p.finance_company = false;
    p.staff_account = true;
    quick::save_party(b, p);
    // A flag switched off is stored as "0" and its key stays, so code reading the key must compare
    // its value and not just ask whether it exists.
    EXPECT_EQ(b.get_meta("qfin." + std::to_string(id)), "0");
    EXPECT_TRUE(quick::is_staff_account(b, id));
    // City Finance was the one party flagged here, so the list is empty once its flag is off.
    EXPECT_TRUE(quick::finance_companies(b).empty());
}

TEST_F(PartyMaster, RefusalsComeBeforeAnyWrite) {
    // SQLite counts the rows changed on this connection since it was opened. An equal count at the
    // end shows that no refused save inserted, updated or deleted a row.
    const std::int64_t changes = sqlite3_total_changes64(b.db.handle());
    struct Case {
        const char* name;
        quick::Party party;
        const char* message;
    } cases[] = {
        {"unknown id", [] { quick::Party p = new_party("X"); p.id = 99999; return p; }(), "Party not found"},
        {"blank name", new_party(" \t "), "Enter the party name"},
        {"opening beyond ten lakh crore",
         [] { quick::Party p = new_party("Big"); p.opening = quick::kMaxPaise + 1; return p; }(),
         "Opening balance is too large"},
    };
    // The exact messages are compared, since they tell which check refused the party. The last
    // case lies one paisa above kMaxPaise.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            quick::save_party(b, c.party);
            // Reached when save_party accepts the record; it notes the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(sqlite3_total_changes64(b.db.handle()), changes);
}

TEST_F(PartyMaster, EmptyRecordForAnUnknownLedger) {
    const quick::Party p = quick::party_info(b, 424242);
    // An unknown ledger raises no error, so a caller has to look at the id: 0 means nothing was
    // found, even though reg_type already reads "Regular".
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.reg_type, "Regular");
    EXPECT_TRUE(p.name.empty());
    const quick::Bank k = quick::load_bank(b, 424242);
    EXPECT_EQ(k.id, 0);
    EXPECT_FALSE(k.upi);
}

TEST_F(PartyMaster, BankAccountKeepsItsUpiDetails) {
    quick::Bank k;
    k.name = "  Main Current ";
    k.account_no = " 001122 ";
    k.ifsc = " HDFC0001234 ";
    k.upi = true;
    k.upi_id = "shop@hdfc ";
    k.opening = 250000;
    const std::int64_t id = quick::save_bank(b, k);
    // One meta value holds the UPI flag, the UPI id and the QR name, parted by bars. The last bar
    // is written even when the QR name is empty.
    EXPECT_EQ(b.get_meta("qbank." + std::to_string(id)), "1|shop@hdfc|");
    EXPECT_TRUE(b.ledger_is_under(id, "Bank Accounts"));
    const quick::Bank loaded = quick::load_bank(b, id);
    EXPECT_EQ(loaded.name, "Main Current");
    EXPECT_EQ(loaded.account_no, "001122");
    EXPECT_EQ(loaded.ifsc, "HDFC0001234");
    EXPECT_TRUE(loaded.upi);
    EXPECT_EQ(loaded.upi_id, "shop@hdfc");
    EXPECT_EQ(loaded.qr_name, "");
    EXPECT_EQ(loaded.opening, 250000);

    // These values are written straight into meta to test the reading alone. Missing parts read as
    // empty, a fourth part is ignored, and with the flag at 0 the UPI id and QR name are still
    // read, so switching UPI off does not lose them.
    struct Case {
        const char* stored;
        bool upi;
        const char* upi_id;
        const char* qr;
    } cases[] = {{"1", true, "", ""}, {"0|a@b|Shop|extra", false, "a@b", "Shop"}, {"", false, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        b.set_meta("qbank." + std::to_string(id), c.stored);
        const quick::Bank r = quick::load_bank(b, id);
        EXPECT_EQ(r.upi, c.upi);
        EXPECT_EQ(r.upi_id, c.upi_id);
        EXPECT_EQ(r.qr_name, c.qr);
    }
}

}  // namespace
}  // namespace q3t

namespace q3t {
namespace {

TEST_F(PartyMaster, PaidByTellsModeAndAccount) {
    quick::Party customer = new_party("Ravi Stores");
    const std::int64_t ravi = quick::save_party(b, customer);
    quick::Bank k;
    k.name = "Main Bank";
    const std::int64_t bank = quick::save_bank(b, k);
    quick::Party staff = new_party("Ramesh");
    // This flag is what makes paid_by answer "Through Ramesh"; without it he would be an ordinary
    // party.
    staff.staff_account = true;
    const std::int64_t ramesh = quick::save_party(b, staff);
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    // Saves a receipt of 100.00 from the same customer, so the cases differ just in the account
    // and the mode.
    auto receipt = [&](std::int64_t account, const std::string& mode) {
        quick::Money m;
        m.direction = "in";
        m.party = ravi;
        m.amount = 10000;
        m.account = account;
        m.date = 20260601;
        m.mode = mode;
        m.payment_type = "account";
        return quick::save_money(b, m);
    };
    // A staff account comes before the mode: "Card" is not shown for Ramesh. In a line mode the
    // text after the bar, here "UTR 991", is left out. With no mode at all the account decides,
    // giving "Cash" or "Bank", and the bank's name follows the mode while cash stands alone.
    struct Case {
        const char* name;
        std::int64_t account;
        const char* mode;       // stored with the payment
        const char* line_mode;  // "qpl." written by a document save; "" none
        const char* expected;
    } cases[] = {
        {"line mode through a bank", bank, "", "UPI / Merchant QR|UTR 991", "UPI / Merchant QR - Main Bank"},
        {"staff member whatever the mode", ramesh, "Card", "", "Through Ramesh"},
        {"cash without a mode", cash, "", "", "Cash"},
        {"bank without a mode", bank, "", "", "Bank - Main Bank"},
        {"mode of the payment", bank, "Cheque", "", "Cheque - Main Bank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t id = receipt(c.account, c.mode);
        // For an empty line mode the key is not written, so paid_by has to fall back on the
        // payment's own mode or its account.
        if (*c.line_mode) b.set_meta("qpl." + std::to_string(id), c.line_mode);
        EXPECT_EQ(quick::paid_by(b, id), c.expected);
    }
}

}  // namespace
}  // namespace q3t
