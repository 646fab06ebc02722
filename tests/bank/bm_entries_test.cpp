// The user's corrections of a matching and the vouchers it becomes: a ledger
// for a row and its party, party ledgers from a typed or read name and from a
// UPI id, the parties made for every unexplained row, and bank_vouchers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/match.h"
#include "foundation/db.h"
#include "tests/bank/bm_fixture.h"

namespace {

class BmEntries : public bm::BmCompany {
public:
    // Rows with their proposals as the matching would leave them.
    bank::BankMatchResult rows(const std::vector<bank::BankTxn>& txns) { return match(txns); }
    int saves = 0;  // ledger saves seen through the books' hook
    void count_saves() {
        b.party_saved = [this](std::int64_t, const std::string&) { ++saves; };
    }
};

TEST_F(BmEntries, AssignLedgerToARowAndItsParty) {
    b.set_meta("bank_rules", "ravi.k\tCash\n");
    const std::int64_t rent = ledger("Office Rent", "Indirect Expenses");
    auto r = rows({bm::txn(20260410, "UPI/DR/1/RAVI/SBIN/ravi.k@ybl/x", -100),   // remembered
                   bm::txn(20260411, "UPI/DR/2/RAVI K/SBIN/ravi.k@okaxis/y", -200),
                   bm::txn(20260412, "UPI/DR/3/ZED/SBIN/zedd@ybl/y", -300),
                   bm::txn(20260413, "", -400), bm::txn(20260414, "", -500)});
    ASSERT_EQ(r.matches[0].basis, "remembered");
    ASSERT_EQ(r.matches[0].vtype, "Contra");

    bank::assign_ledger(b, r, 1, rent, true);
    EXPECT_EQ(r.matches[1].basis, "chosen");
    EXPECT_EQ(r.matches[0].basis, "same party");  // also a remembered row
    EXPECT_EQ(r.matches[0].ledger, rent);
    EXPECT_EQ(r.matches[0].vtype, "Payment");
    EXPECT_EQ(r.matches[2].ledger, out_susp);

    // Rows with an empty party key are never the same party.
    bank::assign_ledger(b, r, 3, cash, true);
    EXPECT_EQ(r.matches[3].ledger, cash);
    EXPECT_EQ(r.matches[3].vtype, "Contra");
    EXPECT_EQ(r.matches[4].ledger, out_susp);

    // Without same_party only the row changes; past the end nothing does.
    bank::assign_ledger(b, r, 2, rent, false);
    EXPECT_EQ(r.matches[2].basis, "chosen");
    const auto before = r.matches;
    bank::assign_ledger(b, r, 5, cash, true);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(r.matches[i].ledger, before[i].ledger);
}

TEST_F(BmEntries, PartyFromName) {
    const std::int64_t om = ledger("Om Stores", "Sundry Debtors", [](Ledger& l) { l.alias = "OM"; });
    auto r = rows({bm::txn(20260410, "NEFT FROM SHREE TRADERS", 500000),
                   bm::txn(20260411, "NEFT FROM SHREE TRADERS", 600000), bm::txn(20260412, "CHQ 123", -100)});
    const std::size_t count = b.ledgers.size();

    // A typed alias assigns that ledger and makes nothing.
    EXPECT_EQ(bank::party_from_name(b, r, 2, " om "), om);
    EXPECT_EQ(b.ledgers.size(), count);
    EXPECT_EQ(r.matches[2].basis, "chosen");

    // The narration's name makes a party for the row and its key.
    const std::int64_t shree = bank::party_from_name(b, r, 0, "");
    const Ledger& l = led(shree);
    EXPECT_EQ(l.name, "Shree Traders");
    EXPECT_TRUE(b.ledger_is_under(shree, "Sundry Debtors"));
    EXPECT_EQ(l.reg_type, "Unregistered");
    EXPECT_EQ(l.state, b.company.state);
    EXPECT_EQ(l.upi, "");
    EXPECT_EQ(r.matches[0].basis, "new ledger");
    EXPECT_EQ(r.matches[1].basis, "new ledger");
    EXPECT_EQ(r.matches[1].ledger, shree);
    EXPECT_EQ(r.matches[0].vtype, "Receipt");

    EXPECT_EQ(bank::party_from_name(b, r, 9, "X"), 0);
}

TEST_F(BmEntries, PartyErrors) {
    struct Case {
        const char* name;
        std::string narration;
        std::int64_t amount;
        bool from_upi;
        std::string error;
    };
    const std::vector<Case> cases{
        {"no name in the row", "CHQ 123456", -100, false, "No name found in this row: type one (Alt+C)"},
        {"no name and no UPI id", "", -100, true, "Type a name for the ledger"},
        {"money out without creditors", "NEFT TO SHREE TRADERS", -100, false,
         "Group Sundry Debtors / Creditors is missing"},
        {"upi money out without creditors", "UPI/DR/1/ZED/SBIN/zedd@ybl/x", -100, true,
         "Group Sundry Debtors / Creditors is missing"},
    };
    db::exec_sql(b.db, "DELETE FROM groups WHERE name='Sundry Creditors'");
    b.load_masters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = rows({bm::txn(20260410, c.narration, c.amount)});
        const std::string error = bt::error_of([&] {
            if (c.from_upi)
                bank::party_from_upi(b, r, 0, "");
            else
                bank::party_from_name(b, r, 0, "");
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r.matches[0].ledger, out_susp);
    }
}

TEST_F(BmEntries, PartyFromUpi) {
    count_saves();
    const std::int64_t shree = ledger("Shree Traders", "Sundry Creditors", [](Ledger& l) { l.upi = "shree.t"; });
    auto r = rows({bm::txn(20260410, "UPI/DR/55/12345/SBIN/zed99@ybl/x", -100),
                   bm::txn(20260411, "UPI/DR/1/SHREE TRADERS/SBIN/shree.t@oksbi/x 919988776655", -100),
                   bm::txn(20260412, "UPI/DR/2/SHREE TRADERS/SBIN/shree.tr@oksbi/x", -100),
                   bm::txn(20260413, "paid amy.k@okaxis for 9988776655", 100)});

    // No name: the ledger is named after the handle, a Consumer.
    saves = 0;
    const std::int64_t zed = bank::party_from_upi(b, r, 0, "");
    EXPECT_EQ(led(zed).name, "zed99");
    EXPECT_EQ(led(zed).reg_type, "Consumer");
    EXPECT_EQ(led(zed).upi, "zed99");
    EXPECT_EQ(r.matches[0].basis, "new ledger");
    EXPECT_EQ(saves, 1);

    // An existing ledger that lists the id: only assigned, nothing saved.
    saves = 0;
    EXPECT_EQ(bank::party_from_upi(b, r, 1, ""), shree);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(r.matches[1].basis, "chosen");

    // An existing ledger learns a new id, after a comma.
    EXPECT_EQ(bank::party_from_upi(b, r, 2, ""), shree);
    EXPECT_EQ(led(shree).upi, "shree.t,shree.tr");

    // A typed name wins; the phone comes from the narration.
    const std::int64_t amy = bank::party_from_upi(b, r, 3, "Amy Kapoor");
    EXPECT_EQ(led(amy).name, "Amy Kapoor");
    EXPECT_EQ(led(amy).upi, "amy.k@okaxis");
    EXPECT_EQ(led(amy).phone, "9988776655");
    EXPECT_TRUE(b.ledger_is_under(amy, "Sundry Debtors"));
}

TEST_F(BmEntries, MakeMissingParties) {
    book_entry(20260411, -200, cash);
    auto r = rows({bm::txn(20260410, "UPI/DR/1/ZED STORES/SBIN/zed@ybl/x", -100),
                   bm::txn(20260411, "UPI/DR/2/OM TRADERS/SBIN/om.t@ybl/x", -200),  // already in the books
                   bm::txn(20260412, "UPI/DR/3/ZED STORES/SBIN/zed@ybl/x", -300),
                   bm::txn(20260413, "CHQ 1234567", -400),
                   bm::txn(20260414, "NEFT FROM KAVERI FOODS", 500)});
    bank::assign_ledger(b, r, 4, cash, false);  // has a basis: left alone
    ASSERT_FALSE(r.matches[1].include);
    EXPECT_EQ(bank::make_missing_parties(b, r), 1);
    EXPECT_EQ(b.ledger_name(r.matches[0].ledger), "Zed Stores");
    EXPECT_EQ(r.matches[2].ledger, r.matches[0].ledger);
    EXPECT_EQ(r.matches[1].ledger, out_susp);
    EXPECT_EQ(r.matches[3].ledger, out_susp);
    EXPECT_EQ(r.matches[4].ledger, cash);
    EXPECT_EQ(b.ledger_by_name("Om Traders"), nullptr);

    // Every party needed exists already: none made, the rows still get them.
    auto again = rows({bm::txn(20260415, "UPI/DR/4/ZED STORES/SBIN/zed@ybl/x", -100)});
    again.matches[0].basis.clear();
    again.matches[0].ledger = out_susp;
    EXPECT_EQ(bank::make_missing_parties(b, again), 0);
    EXPECT_EQ(b.ledger_name(again.matches[0].ledger), "Zed Stores");
}

TEST_F(BmEntries, BankVouchers) {
    const std::int64_t shree = ledger("Shree Traders", "Sundry Creditors");
    auto r = rows({bm::txn(20260405, "NEFT CR", 250000), bm::txn(20260406, "CHQ 1", -12345),
                   bm::txn(20260407, "CASH DEP", 5000), bm::txn(20260408, "IGNORED", -1)});
    r.matches[0].row.reference = "N1234567";
    bank::assign_ledger(b, r, 1, shree, false);
    r.matches[2].vtype = "Contra";  // the type comes from vtype, whatever the ledger
    r.matches[2].ledger = shree;
    r.matches[3].include = false;
    const std::vector<Voucher> vs = bank::bank_vouchers(b, r);
    ASSERT_EQ(vs.size(), 3u);
    struct Want {
        std::string type;
        int date;
        std::int64_t first_ledger, first_amount, second_ledger, second_amount;
    };
    const std::vector<Want> want{{"Receipt", 20260405, bank, 250000, in_susp, -250000},
                                 {"Payment", 20260406, shree, 12345, bank, -12345},
                                 {"Contra", 20260407, bank, 5000, shree, -5000}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const Voucher& v = vs[i];
        EXPECT_EQ(b.vtype_by_id(v.vtype)->name, want[i].type);
        EXPECT_EQ(v.date, want[i].date);
        EXPECT_EQ(v.narration, r.matches[i].row.narration);
        EXPECT_EQ(v.party, r.matches[i].ledger);
        ASSERT_EQ(v.entries.size(), 2u);
        EXPECT_EQ(v.entries[0].ledger, want[i].first_ledger);
        EXPECT_EQ(v.entries[0].amount, want[i].first_amount);
        EXPECT_EQ(v.entries[1].ledger, want[i].second_ledger);
        EXPECT_EQ(v.entries[1].amount, want[i].second_amount);
    }
    EXPECT_EQ(vs[0].ref_no, "N1234567");
}

TEST_F(BmEntries, BankVouchersTakeAnActiveTypeOfTheBase) {
    db::exec_sql(b.db, "UPDATE vtypes SET name='Bank Receipt' WHERE name='Receipt'");
    b.load_masters();
    ASSERT_EQ(b.vtype_by_name("Receipt"), nullptr);
    const auto r = rows({bm::txn(20260405, "NEFT CR", 100)});
    const auto vs = bank::bank_vouchers(b, r);
    ASSERT_EQ(vs.size(), 1u);
    EXPECT_EQ(b.vtype_by_id(vs[0].vtype)->name, "Bank Receipt");
}

TEST_F(BmEntries, RowWithoutLedgerStopsTheVouchers) {
    auto r = rows({bm::txn(20260405, "A", 100), bm::txn(20260405, "B", -1234567)});
    r.matches[1].ledger = 0;
    EXPECT_EQ(bt::error_of([&] { bank::bank_vouchers(b, r); }), "Row of 5-Apr-26 (12,345.67) has no ledger");
    r.matches[1].include = false;  // a row left out needs no ledger
    EXPECT_EQ(bank::bank_vouchers(b, r).size(), 1u);
}

}  // namespace
