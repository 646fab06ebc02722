// Partner money, deposits and retention as vouchers of the tender, their
// refusals, and the Tender Register: its cells, Progress, the deposit and
// retention balances, and those balances kept by a renamed tender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dims/tender.h"
#include "reports/report.h"
#include "tests/dims/dtenders_fixture.h"

namespace {

using dtt::TenderCompany;

// Posts partner money, deposits and retention for one tender and reads them back as voucher type,
// entries, narration and register cells. Its tests call dims::partner_money and
// dims::deposit_entry, or book plain vouchers, and then ask dims::tender_figures or
// dims::tender_register for the result. Amounts go in as whole paise and the register prints
// rupees, so 1000000 appears as 10,000.00. In the entries a debit is positive and a credit
// negative, and the two sides cancel. SetUp must make the company and tender before it gives the
// tender its sole partner, since a partner's ledger belongs to a saved tender.
class TenderMoneyTest : public TenderCompany {
public:
    // Holds the id of the partner's ledger, not a position in the partner list; partner_money
    // names a partner by this id.
    std::int64_t asha = 0;
    void SetUp() override {
        TenderCompany::SetUp();
        // The id can be read from the returned list because saving fills in the ledger that was 0
        // in the request.
        asha = give(road, {partner("Asha", 100, 100)})[0].ledger;
    }
    // The register row of the tender.
    std::vector<std::string> register_row(const std::string& name, int from = 20260401, int to = 20270331) {
        // The register is built again on each call, so a row reflects vouchers and renames made
        // since the last one.
        const reports::RTable t = dims::tender_register(b, from, to);
        for (const auto& r : t.sections.at(0).rows)
            if (r.cells.at(0) == name) return r.cells;
        // The failure is recorded here, and the empty row then makes a caller's row.at(10) throw
        // instead of reading past its end.
        ADD_FAILURE() << name << " not in the register";
        return {};
    }
};

// Checks that the voucher type follows from the kind and the account together. Money moving
// through bank or cash gives a Receipt or a Payment, while a party's account or an expense gives a
// Journal.
TEST_F(TenderMoneyTest, PartnerMoneyVouchers) {
    struct Case {
        const char* name;
        const char* kind;
        // The other side of the posting: where capital arrives, what pays the drawings, or the
        // expense the partner bore.
        std::int64_t account;
        std::int64_t amount;
        const char* note;
        const char* vtype;
        std::string entries;
        std::string narration;
    };
    // The debit comes first in each expected text, so capital credits the partner and drawings
    // debit him. A note of blanks adds nothing to the narration, while "  bill 7 " is trimmed and
    // joined on as " - bill 7".
    const std::vector<Case> cases = {
        {"capital into the bank", "capital", bank, 20000000, "", "Receipt",
         "State Bank:20000000, Asha (Road Work):-20000000", "Capital put in by Asha (Road Work)"},
        {"capital through a party", "capital", local, 100, "", "Journal", "Ravi Stores:100, Asha (Road Work):-100",
         "Capital put in by Asha (Road Work)"},
        {"drawings from cash", "drawing", cash, 500000, "   ", "Payment", "Asha (Road Work):500000, Cash:-500000",
         "Drawings of Asha (Road Work)"},
        {"drawings through a party", "drawing", local, 700, "", "Journal", "Asha (Road Work):700, Ravi Stores:-700",
         "Drawings of Asha (Road Work)"},
        {"an expense he paid", "expense", wages, 1500000, "  bill 7 ", "Journal",
         "Site Wages:1500000, Asha (Road Work):-1500000", "Site Wages paid by Asha (Road Work) for Road Work - bill 7"},
    };
    // The vouchers of all rows stay in the same company, because the figures after the loop add
    // them up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t v = dims::partner_money(b, road, asha, c.kind, c.amount, c.account, 20260601, c.note);
        EXPECT_EQ(vtype_of(v), c.vtype);
        EXPECT_EQ(entries_of(v), c.entries);
        const Voucher saved = b.load_voucher(v);
        EXPECT_EQ(saved.narration, c.narration);
        EXPECT_EQ(saved.tender, road);
        EXPECT_EQ(saved.date, 20260601);
    }
    // The partner's account on the statement: capital, the expense he paid,
    // less his drawings.
    const dims::TenderFigures f = dims::tender_figures(b, road, 20260401, 20270331);
    // Put in comes to 21500100 paise and taken out to 500700, which leaves an account of 20999400.
    // The account expected here is just that difference, with no share of profit or loss in it.
    EXPECT_EQ(f.partners.at(0).put_in, 20000000 + 100 + 1500000);
    EXPECT_EQ(f.partners.at(0).taken_out, 500000 + 700);
    EXPECT_EQ(f.partners.at(0).account, 20000000 + 100 + 1500000 - 500000 - 700);
}

// Each refusal must carry its own message and leave the number of vouchers unchanged.
TEST_F(TenderMoneyTest, PartnerMoneyRefusals) {
    // This ledger sits under Capital Account but is not on the tender's partner list, so it shows
    // that the group alone does not make a partner.
    const std::int64_t stranger = ledger("Stranger", "Capital Account");
    const std::int64_t north = branch("North");
    struct Case {
        const char* name;
        std::int64_t tender, partner;
        const char* kind;
        std::int64_t amount, account;
        std::string message;
    };
    // The first row also names a partner who is not North's, so its message shows that the tender
    // is tested before the partner. The kind is compared with its case, which is why "Capital" is
    // refused.
    const std::vector<Case> cases = {
        {"not a tender", north, asha, "capital", 100, cash, "Choose the tender"},
        {"not his tender's partner", road, stranger, "capital", 100, cash, "Choose a partner of Road Work"},
        {"no amount", road, asha, "capital", 0, cash, "Enter the amount"},
        {"a negative amount", road, asha, "capital", -5, cash, "Enter the amount"},
        {"the partner as account", road, asha, "capital", 100, asha, "Choose the account"},
        {"no account", road, asha, "capital", 100, 0, "Choose the account"},
        {"an account that is gone", road, asha, "capital", 100, 987654, "Choose the account"},
        {"another kind", road, asha, "Capital", 100, cash, "Capital, drawing or expense"},
    };
    const std::int64_t vouchers = count("SELECT COUNT(*) FROM vouchers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { dims::partner_money(b, c.tender, c.partner, c.kind, c.amount, c.account, 20260601, ""); }),
                  c.message);
    }
    // One count after the loop is enough, since a voucher written by any row would raise it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), vouchers);
}

TEST_F(TenderMoneyTest, DepositsAndRetentionInTheRegister) {
    // A company made before the group was among the standard ones.
    exec_sql(b.db, "DELETE FROM groups WHERE name='Deposits (Asset)'");
    // The group was deleted by plain SQL, so the masters in memory must be read again; otherwise
    // the group would still be found there.
    b.load_masters();
    ASSERT_EQ(b.group_by_name("Deposits (Asset)"), nullptr);
    // The first deposit has to bring back the missing group and make the tender's ledgers before
    // it can post.
    const std::int64_t given = dims::deposit_entry(b, road, "deposit given", 1000000, bank, 20260405, "EMD");
    ASSERT_NE(b.group_by_name("Deposits (Asset)"), nullptr);
    EXPECT_TRUE(b.group_is_under(b.group_by_name("Deposits (Asset)")->id, "Current Assets"));
    EXPECT_TRUE(b.ledger_is_under(b.ledger_by_name("Security Deposit - Road Work")->id, "Deposits (Asset)"));
    // The retention ledger is made along with the deposit ledger, although no retention has been
    // booked yet.
    EXPECT_NE(b.ledger_by_name("Retention Money - Road Work"), nullptr);
    EXPECT_EQ(vtype_of(given), "Payment");
    EXPECT_EQ(entries_of(given), "Security Deposit - Road Work:1000000, State Bank:-1000000");
    EXPECT_EQ(b.load_voucher(given).narration, "Security deposit / EMD for Road Work - EMD");

    struct Case {
        const char* kind;
        std::int64_t account, amount;
        const char* vtype;
        std::string entries, narration;
    };
    // The rows run in order on the deposit of 1000000 given above, and each changes a balance
    // checked later. Retention credits the customer who holds it back. A forfeited deposit debits
    // Deposit Forfeited, so the cash account passed in that row does not appear in its entries.
    const std::vector<Case> cases = {
        {"retention", local, 5000000, "Journal", "Retention Money - Road Work:5000000, Ravi Stores:-5000000",
         "Retention kept back by Ravi Stores - Road Work"},
        {"retention released", bank, 2000000, "Receipt", "State Bank:2000000, Retention Money - Road Work:-2000000",
         "Retention released - Road Work"},
        {"deposit refunded", local, 300000, "Journal", "Ravi Stores:300000, Security Deposit - Road Work:-300000",
         "Security deposit refunded - Road Work"},
        {"deposit forfeited", cash, 200000, "Journal", "Deposit Forfeited:200000, Security Deposit - Road Work:-200000",
         "Security deposit forfeited - Road Work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::int64_t v = dims::deposit_entry(b, road, c.kind, c.amount, c.account, 20260701, "");
        EXPECT_EQ(vtype_of(v), c.vtype);
        EXPECT_EQ(entries_of(v), c.entries);
        EXPECT_EQ(b.load_voucher(v).narration, c.narration);
    }
    EXPECT_TRUE(b.ledger_is_under(b.ledger_by_name("Deposit Forfeited")->id, "Indirect Expenses"));

    // The deposit was given before the period: its balance still shows.
    std::vector<std::string> row = register_row("Road Work", 20260601, 20270331);
    EXPECT_EQ(row.at(10), "5,000.00");   // 10,000 given - 3,000 refunded - 2,000 forfeited
    EXPECT_EQ(row.at(11), "30,000.00");  // 50,000 kept back - 20,000 released

    // Refusals change nothing, not even the ledgers of a first deposit.
    const std::int64_t fresh = tender("Fresh Site");
    struct Refusal {
        std::int64_t tender;
        const char* kind;
        std::int64_t amount, account;
        std::string message;
    };
    // Only the last three rows use the new tender; the first makes a branch while the list is
    // being built and passes its id as the tender.
    const std::vector<Refusal> refusals = {
        {branch("North"), "deposit given", 100, cash, "Choose the tender"},
        {fresh, "deposit given", 0, cash, "Enter the amount"},
        {fresh, "deposit given", 100, 987654, "Choose the account"},
        {fresh, "bribe", 100, cash, "Unknown kind"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        EXPECT_EQ(error_of([&] { dims::deposit_entry(b, r.tender, r.kind, r.amount, r.account, 20260701, ""); }),
                  r.message);
        // The tender has had no successful deposit, so a ledger of this name could only be left
        // over from a refused call.
        EXPECT_EQ(b.ledger_by_name("Security Deposit - Fresh Site"), nullptr);
        EXPECT_EQ(meta("tp.dep." + std::to_string(fresh)), "");
    }
}

// Shows that a tender stays tied to its deposit ledgers by something other than its name, and that
// another tender taking the old name does not inherit them.
TEST_F(TenderMoneyTest, RenamedTenderKeepsItsDepositLedgers) {
    dims::deposit_entry(b, road, "deposit given", 1000000, bank, 20260501, "");
    dims::deposit_entry(b, road, "retention", 400000, local, 20260501, "");
    // A copy of the stored record keeps its id, so saving it renames the tender rather than adding
    // one.
    Dim d = *b.dim_by_id(road);
    d.name = "Highway";
    b.save_dim(d);
    std::vector<std::string> row = register_row("Highway");
    EXPECT_EQ(row.at(10), "10,000.00");
    EXPECT_EQ(row.at(11), "4,000.00");
    // Its next refund goes to the same ledger.
    const std::int64_t refund = dims::deposit_entry(b, road, "deposit refunded", 1000000, bank, 20260601, "");
    EXPECT_EQ(entries_of(refund), "State Bank:1000000, Security Deposit - Road Work:-1000000");
    // The refund equals the deposit, and a balance of zero is shown as an empty cell, not as 0.00.
    EXPECT_EQ(register_row("Highway").at(10), "");

    // A new tender of the old name starts afresh on ledgers of its own.
    const std::int64_t again = tender("Road Work");
    EXPECT_EQ(register_row("Road Work").at(10), "");
    EXPECT_EQ(register_row("Road Work").at(11), "");
    const std::int64_t second = dims::deposit_entry(b, again, "deposit given", 250000, bank, 20260601, "");
    // The plain ledger name still belongs to the renamed tender, so the new ledger gets " (2)"
    // after it.
    EXPECT_EQ(entries_of(second), "Security Deposit - Road Work (2):250000, State Bank:-250000");
    EXPECT_EQ(register_row("Road Work").at(10), "2,500.00");
    EXPECT_EQ(register_row("Highway").at(11), "4,000.00");
}

TEST_F(TenderMoneyTest, RegisterCells) {
    const std::int64_t north = branch("North");
    // The value is in paise: 500000000 is shown as 50,00,000.00, with the digits grouped in lakhs.
    const std::int64_t big = tender("Big Dam", north, 500000000);
    Dim d = *b.dim_by_id(big);
    d.tender_no = "WO-17";
    d.client = "PWD";
    d.status = "Completed";
    b.save_dim(d);
    sell(big, 20260510, 123456789);
    booked(road, "Payment", 20260511, 0, {e(wages, 5000), e(cash, -5000)});  // a loss

    reports::RTable t = dims::tender_register(b, 20260401, 20270331);
    EXPECT_EQ(t.title, "Tender Register");
    ASSERT_EQ(t.sections.size(), 1u);
    // One letter for each of the 13 columns: four left, eight right and the status left.
    EXPECT_EQ(t.sections[0].align, "llllrrrrrrrrl");
    std::vector<std::string> row = register_row("Big Dam");
    // Progress is 123456789 / 500000000 = 24.69 %, rounded to 24.7%. The tender has no expenses,
    // deposit or retention, so those cells are empty.
    const std::vector<std::string> expected = {"Big Dam", "WO-17", "PWD", "North", "50,00,000.00", "12,34,567.89",
                                               "24.7%", "", "12,34,567.89", "12,34,567.89", "", "", "Completed"};
    EXPECT_EQ(row, expected);
    row = register_row("Road Work");
    EXPECT_EQ(row.at(3), "");   // no branch
    EXPECT_EQ(row.at(4), "");   // no value
    EXPECT_EQ(row.at(6), "");   // no progress without a value
    EXPECT_EQ(row.at(8), "(-)50.00");
    for (const auto& r : t.sections[0].rows) {
        SCOPED_TRACE(r.cells[0]);
        // Eight blanks bring the single letter to cell 8, the result: r for the loss of Road Work
        // and g for the profit of Big Dam.
        EXPECT_EQ(r.colours, std::string(8, ' ') + (r.cells[0] == "Road Work" ? "r" : "g"));
        EXPECT_EQ(r.link, "dimpl:T:" + std::to_string(r.cells[0] == "Road Work" ? road : big));
    }

    struct Case {
        std::int64_t billed, value;
        const char* progress;
    };
    // Progress is rounded to a tenth of a percent, halves away from zero: 1 of 2000 is 0.05 % and
    // gives 0.1%, 1 of 2001 falls just short and gives 0%, and -1 of 2000 gives -0.1%. A value of
    // zero or less gives empty text, and billing above the value is not capped.
    const Case cases[] = {{123456789, 500000000, "24.7%"}, {1, 0, ""},          {5, -10, ""},
                          {1, 2000, "0.1%"},              {1, 2001, "0%"},      {-1, 2000, "-0.1%"},
                          {300, 100, "300%"},             {1000, 3000, "33.3%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.billed) + "/" + std::to_string(c.value));
        EXPECT_EQ(dims::progress_text(c.billed, c.value), c.progress);
    }
}

}  // namespace
