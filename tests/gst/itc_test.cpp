// The ITC register: which vouchers make lines and where their amounts go,
// debit notes, ITC marks and their right, the GSTR-2B match (tolerance, the
// claim month's statement first, notes never matched), the invoices only in
// GSTR-2B, and a deleted voucher taking its mark along.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "books/bulk_delete.h"
#include "gst/gstr2b.h"
#include "gst/itc.h"
#include "reports/report.h"
#include "tests/gst/gst_company.h"

namespace {

constexpr const char* kAlphaGstin = "08AAACA1111A1ZS";

class ItcRegister : public gt::GstCompany {
public:
    std::int64_t alpha = 0;

    void SetUp() override {
        gt::GstCompany::SetUp();
        alpha = party("Alpha Traders", "Sundry Creditors", "Rajasthan", kAlphaGstin, "Regular");
        b.working_date = 20270331;
    }

    // A purchase from Alpha: taxable value, CGST and SGST each, invoice INV-7.
    std::int64_t buy(int date, std::int64_t taxable, std::int64_t half_tax, const char* ref = "INV-7") {
        Voucher v;
        v.vtype = b.vtype_by_name("Purchase")->id;
        v.date = date;
        v.party = alpha;
        v.ref_no = ref;
        v.entries = {e(purchase, taxable), e(cgst, half_tax), e(sgst, half_tax),
                     e(alpha, -(taxable + 2 * half_tax))};
        return b.save_voucher(v);
    }

    // A GSTR-2B statement of one month with Alpha's invoices (number, tax in
    // rupees as JSON text, date).
    void import_2b(const std::string& period, const std::vector<std::array<std::string, 3>>& invoices) {
        std::string inv;
        for (const auto& [number, tax, date] : invoices) {
            if (!inv.empty()) inv += ",";
            inv += R"({"inum":")" + number + R"(","dt":")" + date + R"(","val":0,"txval":100,"igst":)" + tax + "}";
        }
        gst::import_gstr2b(b, R"({"data":{"rtnprd":")" + period + R"(","docdata":{"b2b":[{"ctin":")" + kAlphaGstin +
                                  R"(","trdnm":"Alpha","inv":[)" + inv + "]}]}}}");
    }

    std::vector<gst::ItcLine> april() { return gst::itc_rows(b, 20260401, 20260430); }
};

std::string amounts(const gst::ItcLine& l) {
    return std::to_string(l.taxable) + "/" + std::to_string(l.igst) + "/" + std::to_string(l.cgst) + "/" +
           std::to_string(l.sgst) + "/" + std::to_string(l.cess);
}

TEST_F(ItcRegister, PurchaseLineAndItsMatch) {
    const std::int64_t id = buy(20260410, 1000000, 90000);
    std::vector<gst::ItcLine> lines = april();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].voucher, id);
    EXPECT_EQ(amounts(lines[0]), "1000000/0/90000/90000/0");
    EXPECT_EQ(lines[0].supplier, "Alpha Traders");
    EXPECT_EQ(lines[0].gstin, kAlphaGstin);
    EXPECT_EQ(lines[0].invoice, "INV-7");
    EXPECT_EQ(lines[0].status, "Eligible");
    EXPECT_EQ(lines[0].claim_month, 202604);
    EXPECT_EQ(lines[0].match, "");  // April's statement not imported

    struct Case {
        const char* name;
        const char* number;
        const char* tax;
        const char* match;
    };
    const Case cases[] = {
        {"one rupee over still matches", "INV-7", "1801", "Matched"},
        {"a paisa more differs", "INV-7", "1801.01", "Amount differs (2B 1,801.01)"},
        {"one rupee under matches", "INV-7", "1799", "Matched"},
        {"zero tax in 2B", "INV-7", "0", "Amount differs (2B 0.00)"},
        {"number written another way", "00-inv/7", "1800", "Matched"},
        {"another invoice only", "INV-8", "1800", "Not in 2B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        import_2b("042026", {{c.number, c.tax, "10-04-2026"}});
        lines = april();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].match, c.match);
    }
}

TEST_F(ItcRegister, WhereEntriesGo) {
    const std::int64_t input_igst = tax_ledger("Input IGST", "IGST");
    Ledger tds;
    tds.name = "TDS Payable";
    tds.grp = group_id("Duties & Taxes");
    tds.tax_type = "TDS";
    const std::int64_t tds_id = b.save_ledger(tds);
    const std::int64_t output_cgst = ledger("Output CGST", "Indirect Expenses");

    // IGST on a GST ledger, TDS nowhere, a "CGST" ledger outside the taxes is taxable value.
    save("Purchase", 20260405, alpha,
         {e(purchase, 1000000), e(input_igst, 180000), e(output_cgst, 5000), e(tds_id, -10000), e(alpha, -1175000)});
    // Only a tax ledger under another group: no line. Taxes summing to zero: no line.
    save("Purchase", 20260406, alpha, {e(purchase, 1000000), e(output_cgst, 90000), e(alpha, -1090000)});
    save("Purchase", 20260407, alpha, {e(purchase, 1000000), e(cgst, 90000), e(cgst, -90000), e(alpha, -1000000)});
    const std::vector<gst::ItcLine> lines = april();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(amounts(lines[0]), "1005000/180000/0/0/0");
}

TEST_F(ItcRegister, DebitNotes) {
    const std::int64_t ret = save("Debit Note", 20260412, alpha,
                                  {e(alpha, 590000), e(purchase, -500000), e(cgst, -45000), e(sgst, -45000)});
    // A debit note raised on a buyer (sales side) is no input credit.
    save("Debit Note", 20260413, local, {e(local, 118000), e(sales, -100000), e(cgst, -9000), e(sgst, -9000)});
    const auto fill = [](Voucher& v) { v.ref_no = "INV-7"; };
    save("Debit Note", 20260414, alpha, {e(alpha, 11800), e(purchase, -10000), e(cgst, -900), e(sgst, -900)}, fill);
    // GSTR-2B lists invoices: a note with an invoice's number is not compared with it.
    import_2b("042026", {{"INV-7", "1800", "10-04-2026"}});

    const std::vector<gst::ItcLine> lines = april();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].voucher, ret);
    EXPECT_EQ(amounts(lines[0]), "-500000/0/-45000/-45000/0");
    EXPECT_EQ(lines[1].match, "");
    const reports::RTable t = gst::itc_register(b, 20260401, 20260430);
    EXPECT_EQ(t.sections[0].total.cells[4], "(-)5,100.00");
    EXPECT_EQ(t.notes[0], "Eligible ITC: (-)918.00    Not claimable (ineligible / blocked / reversed): 0.00");
}

TEST_F(ItcRegister, MarksAndTheRegister) {
    const std::int64_t blocked = buy(20260410, 1000000, 90000);
    buy(20260411, 200000, 18000, "B-2");
    gst::save_itc_mark(b, blocked, "Blocked", 202605);
    EXPECT_EQ(b.get_meta("itc." + std::to_string(blocked)), "Blocked|202605");
    import_2b("042026", {{"B-2", "360", "11-04-2026"}, {"X-9", "50", "20-04-2026"}, {"X-10", "50", "02-05-2026"}});
    import_2b("052026", {{"X-11", "70", "30-04-2026"}});  // filed late: in May's statement

    const reports::RTable t = gst::itc_register(b, 20260401, 20260430);
    EXPECT_EQ(t.title, "ITC Register");
    ASSERT_EQ(t.sections.size(), 2u);
    const reports::RSection& s = t.sections[0];
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].cells[9], "Blocked");
    EXPECT_EQ(s.rows[0].cells[10], "May-26");
    // May's statement is not imported; April's, of the voucher's month, lacks it.
    EXPECT_EQ(s.rows[0].cells[11], "Not in 2B");
    EXPECT_EQ(s.rows[0].colours, std::string(9, ' ') + "r r");
    EXPECT_EQ(s.rows[0].link, "itcmark:" + std::to_string(blocked));
    EXPECT_EQ(s.rows[1].cells[11], "Matched");
    EXPECT_EQ(s.rows[1].colours, std::string(11, ' ') + "g");
    EXPECT_EQ(s.total.cells[4], "12,000.00");
    EXPECT_EQ(t.notes[0], "Eligible ITC: 360.00    Not claimable (ineligible / blocked / reversed): 1,800.00    "
                          "Not matching GSTR-2B: 1");
    // Section two: invoices dated in April that the books lack, whatever their statement.
    const reports::RSection& only = t.sections[1];
    EXPECT_EQ(only.caption, "In GSTR-2B but not in the books");
    ASSERT_EQ(only.rows.size(), 2u);
    EXPECT_EQ(only.rows[0].cells[3], "X-9");
    EXPECT_EQ(only.rows[1].cells[3], "X-11");
    EXPECT_EQ(only.rows[1].cells[5], "70.00");
}

TEST_F(ItcRegister, TheClaimMonthsStatementWins) {
    const std::int64_t id = buy(20260410, 1000000, 90000);
    // The same invoice in April's statement with the right tax and in May's with another.
    import_2b("042026", {{"INV-7", "1800", "10-04-2026"}});
    import_2b("052026", {{"INV-7", "1500", "10-04-2026"}});
    EXPECT_EQ(april()[0].match, "Matched");
    gst::save_itc_mark(b, id, "Eligible", 202605);
    EXPECT_EQ(april()[0].match, "Amount differs (2B 1,500.00)");
    // A claim month without a statement falls back to the voucher's month.
    gst::save_itc_mark(b, id, "Eligible", 202606);
    EXPECT_EQ(april()[0].match, "Matched");
}

TEST_F(ItcRegister, StoredMarksReadAsFarAsTheyGo) {
    const std::int64_t id = buy(20260410, 1000000, 90000);
    const std::pair<const char*, const char*> cases[] = {
        {"Reversed", "Reversed|202604"}, {"Blocked|x", "Blocked|202604"}, {"Ineligible|202607", "Ineligible|202607"},
        {"Blocked|0", "Blocked|202604"}, {"", "Eligible|202604"},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        b.set_meta("itc." + std::to_string(id), stored);
        const gst::ItcLine l = april().at(0);
        EXPECT_EQ(l.status + "|" + std::to_string(l.claim_month), expected);
    }
}

TEST_F(ItcRegister, SavingAMarkIsCheckedFirst) {
    const std::int64_t id = buy(20260410, 1000000, 90000);
    try {
        gst::save_itc_mark(b, id, "blocked", 202605);
        ADD_FAILURE() << "a status in lower case was stored";
    } catch (const std::runtime_error& ex) {
        EXPECT_STREQ(ex.what(), "ITC status: Eligible, Ineligible, Blocked or Reversed");
    }
    std::string asked;
    b.rights_check = [&](const std::string& right) {
        asked = right;
        throw std::runtime_error("Your role cannot alter vouchers");
    };
    EXPECT_THROW(gst::save_itc_mark(b, id, "Blocked", 202605), std::runtime_error);
    EXPECT_EQ(asked, "alter_vouchers");
    b.rights_check = nullptr;
    EXPECT_EQ(b.get_meta("itc." + std::to_string(id), "none"), "none");
}

TEST_F(ItcRegister, ADeletedVoucherTakesItsMarkAlong) {
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "batch delete" : "delete");
        const std::int64_t id = buy(20260410, 1000000, 90000);
        gst::save_itc_mark(b, id, "Blocked", 202605);
        if (bulk) {
            BulkDelete job(b, {id});
            while (job.step(10)) {
            }
        } else {
            b.delete_voucher(id);
        }
        EXPECT_EQ(b.get_meta("itc." + std::to_string(id), "none"), "none");
        // SQLite gives the id to the next voucher: it starts Eligible.
        const std::int64_t next = buy(20260411, 1000000, 90000);
        EXPECT_EQ(next, id);
        EXPECT_EQ(april().at(0).status, "Eligible");
        b.delete_voucher(next);
    }
}

}  // namespace
