// One rule for debit notes in the checks, GSTR-1 and GSTR-3B: a debit note
// whose goods entries (or, without goods, its other entries) lie under Sales
// Accounts is raised on a buyer, an outward supply; any other is a return to
// a supplier. Each case is a taxed debit note on a day of its own, and every
// builder must take the same side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gst/checks.h"
#include "gst/figures.h"
#include "gst/gstr1.h"
#include "gst/gstr3b.h"
#include "tests/gst/gst_company.h"

namespace {

class GstDebitNoteRule : public gt::GstCompany {
public:
    // A debit note of 100.00 with 9.00 + 9.00 tax on the unregistered buyer
    // within the state, its goods or income on the entries given.
    std::int64_t debit_note(int date, std::vector<Entry> goods) {
        std::vector<Entry> es = {e(unreg, 11800), e(cgst, -900), e(sgst, -900)};
        for (Entry& x : goods) es.push_back(std::move(x));
        return save("Debit Note", date, unreg, std::move(es));
    }
};

TEST_F(GstDebitNoteRule, ChecksGstr1AndGstr3bTakeTheSameSide) {
    Group export_sales;
    export_sales.name = "Export Sales";
    export_sales.parent = group_id("Sales Accounts");
    export_sales.nature = 'I';
    b.save_group(export_sales);
    const std::int64_t export_ledger = ledger("Export Sales Ledger", "Export Sales");
    const std::int64_t commission = ledger("Commission Received", "Indirect Incomes");
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        bool outward;
    };
    const Case cases[] = {
        {"goods on a sales ledger", {e(sales, -10000, {line(widget, 1, 10000)})}, true},
        {"goods on a purchase ledger", {e(purchase, -10000, {line(widget, 1, 10000)})}, false},
        {"goods under a group below Sales Accounts",
         {e(export_ledger, -10000, {line(widget, 1, 10000)})},
         true},
        {"goods on a purchase ledger decide over freight under Sales Accounts",
         {e(purchase, -9000, {line(widget, 1, 9000)}), e(freight, -1000)},
         false},
        {"no goods: service income under Sales Accounts", {e(service, -10000)}, true},
        {"no goods: a purchase ledger", {e(purchase, -10000)}, false},
        {"no goods: income outside Sales Accounts", {e(commission, -10000)}, false},
    };
    int date = 20260701;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++date;
        const std::int64_t id = debit_note(date, c.entries);
        EXPECT_EQ(gst::debit_note_outward(b, b.load_voucher(id)), c.outward);

        // GSTR-1: a note to an unregistered buyer within the state nets into
        // B2C (Others) and counts among the documents issued; a return to a
        // supplier is in no table.
        const gst::Gstr1Data d = gst::gstr1_invoices(b, date, date);
        EXPECT_EQ(d.b2cs.size(), c.outward ? 1u : 0u);
        if (c.outward && !d.b2cs.empty()) {
            EXPECT_NEAR(d.b2cs[0].taxable, 100.00, 1e-9);
            EXPECT_NEAR(d.b2cs[0].cgst, 9.00, 1e-9);
        }
        EXPECT_EQ(d.docs.size(), c.outward ? 1u : 0u);
        EXPECT_TRUE(d.hsnb2c.empty() != c.outward);

        // GSTR-3B: outward adds to 3.1(a) with a plus sign; inward lowers 4A(5).
        const gst::Gstr3bFigures f = gst::gstr3b_figures(b, date, date);
        EXPECT_EQ(f.out_taxable.cgst, c.outward ? 900 : 0);
        EXPECT_EQ(f.out_taxable.taxable, c.outward ? 10000 : 0);
        EXPECT_EQ(f.itc_other.cgst, c.outward ? 0 : -900);

        // Checks: tax on a sale to an unregistered buyer is right; tax on a
        // return to an unregistered supplier is a credit claimed wrongly.
        std::vector<std::string> codes;
        for (const gst::GstProblem& p : gst::gst_check_voucher(b, date, date)) codes.push_back(p.code);
        EXPECT_EQ(codes, c.outward ? std::vector<std::string>{} : std::vector<std::string>{"itc_unreg"});
    }
}

// A cancelled debit note keeps its side: a cancelled note raised on a buyer
// counts among the documents issued as cancelled, a cancelled return to a
// supplier is no outward document at all.
TEST_F(GstDebitNoteRule, CancelledDebitNotesKeepTheirSideInDocumentsIssued) {
    const int date = 20260801;
    b.cancel_voucher(debit_note(date, {e(sales, -10000, {line(widget, 1, 10000)})}));
    b.cancel_voucher(debit_note(date, {e(purchase, -10000, {line(widget, 1, 10000)})}));
    b.cancel_voucher(debit_note(date, {e(purchase, -10000)}));
    const gst::Gstr1Data d = gst::gstr1_invoices(b, date, date);
    ASSERT_EQ(d.docs.size(), 1u);
    EXPECT_EQ(d.docs[0].nature, "Debit Note");
    EXPECT_EQ(d.docs[0].total, 1);
    EXPECT_EQ(d.docs[0].cancelled, 1);
}

}  // namespace
