// The one ordered pass of the GST builders against the reference of one
// Books::load_voucher per voucher on the GSTR-1 and GSTR-3B test companies:
// each voucher the pass reads holds what the loaded voucher holds of what the
// GST code reads, and its GST view is the same; the returns and checks
// worked out one voucher a step equal those worked out at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "books/books.h"
#include "gst/checks.h"
#include "gst/gstr1.h"
#include "gst/gstr3b.h"
#include "gst/period_vouchers.h"
#include "tests/gst/gstr1_fixture.h"
#include "tests/gst/gstr3b_company.h"

namespace {

// The comparison makes a separate pass for each of these voucher type bases.
const std::vector<std::string> kOnePassBases = {"Sales", "Credit Note", "Purchase", "Debit Note"};

// The pass's voucher holds the loaded one's fields the GST code reads.
void expect_same_voucher(const Voucher& pass, const Voucher& loaded) {
    EXPECT_EQ(pass.date, loaded.date);
    EXPECT_EQ(pass.number, loaded.number);
    EXPECT_EQ(pass.vtype, loaded.vtype);
    EXPECT_EQ(pass.party, loaded.party);
    EXPECT_EQ(pass.ship_state, loaded.ship_state);
    EXPECT_EQ(pass.rcm, loaded.rcm);
    EXPECT_EQ(pass.eco, loaded.eco);
    // An ASSERT in a lambda leaves only the lambda. A difference in line count thus skips the
    // indexed loop, which could run past the shorter list, while the checks after the call still
    // run.
    auto same_lines = [](const std::vector<InvLine>& a, const std::vector<InvLine>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].item, b[i].item);
            EXPECT_EQ(a[i].qty, b[i].qty);
            EXPECT_EQ(a[i].amount, b[i].amount);
        }
    };
    // Inventory lines can sit on the voucher itself or under one of its entries, so both places
    // are compared, in order.
    same_lines(pass.inv, loaded.inv);
    ASSERT_EQ(pass.entries.size(), loaded.entries.size());
    for (std::size_t i = 0; i < pass.entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(pass.entries[i].ledger, loaded.entries[i].ledger);
        EXPECT_EQ(pass.entries[i].amount, loaded.entries[i].amount);
        same_lines(pass.entries[i].inv, loaded.entries[i].inv);
    }
}

// Compares two views field by field, so a failure names the figure that differs. The line count is
// asserted first because the loop indexes both lists.
void expect_same_view(const gst::GstVoucher& a, const gst::GstVoucher& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.party, b.party);
    EXPECT_EQ(a.gstin, b.gstin);
    EXPECT_EQ(a.vtype, b.vtype);
    EXPECT_EQ(a.inter, b.inter);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.taxable, b.taxable);
    EXPECT_EQ(a.igst, b.igst);
    EXPECT_EQ(a.cgst, b.cgst);
    EXPECT_EQ(a.sgst, b.sgst);
    EXPECT_EQ(a.cess, b.cess);
    EXPECT_EQ(a.is_note, b.is_note);
    EXPECT_EQ(a.rcm, b.rcm);
    EXPECT_EQ(a.rcm_igst, b.rcm_igst);
    EXPECT_EQ(a.rcm_cgst, b.rcm_cgst);
    EXPECT_EQ(a.rcm_sgst, b.rcm_sgst);
    EXPECT_EQ(a.pos, b.pos);
    EXPECT_EQ(a.reg_type, b.reg_type);
    EXPECT_EQ(a.eco_gstin, b.eco_gstin);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].hsn, b.lines[i].hsn);
        EXPECT_EQ(a.lines[i].rate, b.lines[i].rate);
        EXPECT_EQ(a.lines[i].qty, b.lines[i].qty);
        EXPECT_EQ(a.lines[i].item, b.lines[i].item);
        EXPECT_EQ(a.lines[i].taxable, b.lines[i].taxable);
    }
}

// Every counting voucher of the period, base by base: the register's rows
// loaded one by one against the one ordered pass.
void expect_pass_equals_loads(Books& b, int from, int to) {
    for (const std::string& base : kOnePassBases) {
        SCOPED_TRACE(base);
        std::vector<Voucher> loaded;
        // The register also returns optional and cancelled vouchers, which the pass leaves out, so
        // they are dropped before loading.
        for (const VoucherRow& row : b.voucher_register(from, to, base, 0, 0))
            if (!row.optional && !row.cancelled) loaded.push_back(b.load_voucher(row.id));
        // Puts the reference into the order the pass must deliver: by date, then by id within a
        // day. A voucher of 5 April with id 9 comes before one of 6 April with id 3.
        std::stable_sort(loaded.begin(), loaded.end(), [](const Voucher& x, const Voucher& y) {
            return x.date != y.date ? x.date < y.date : x.id < y.id;
        });
        gst::PeriodVouchers pass(b, from, to, base);
        std::size_t n = 0;
        // One Voucher object is reused for the whole pass, so next() must clear what the previous
        // voucher left. Lines or entries carried over would show as a difference in size.
        for (Voucher v; pass.next(v); ++n) {
            // Stops before the index runs past the reference when the pass yields a voucher too
            // many.
            ASSERT_LT(n, loaded.size());
            SCOPED_TRACE("voucher " + std::to_string(v.id));
            // Once the ids part, every later pair would be misaligned, so the comparison ends here
            // and not in a flood of false differences.
            ASSERT_EQ(v.id, loaded[n].id);
            expect_same_voucher(v, loaded[n]);
            expect_same_view(gst::gst_voucher(b, v, base), gst::gst_voucher(b, loaded[n], base));
        }
        // Catches a pass that ends early, which the checks inside the loop cannot notice.
        EXPECT_EQ(n, loaded.size());
    }
}

class OnePassGstr1 : public gt::Gstr1Company {};

TEST_F(OnePassGstr1, PassReadsWhatLoadsRead) {
    book_month();
    expect_pass_equals_loads(b, kFrom, kTo);
}

// Walks that stop after every voucher must carry their running state across steps and end with the
// result of a single call. The returns are compared first, then the voucher checks.
TEST_F(OnePassGstr1, OneVoucherAStepGivesTheSameData) {
    book_month();
    gst::Gstr1Walk walk(b, kFrom, kTo);
    int steps = 0;
    while (walk.step(1)) ++steps;
    // A step of one returns true for each voucher read, the last one included, and false only when
    // none is left. Three vouchers give true three times and then false, so steps is 3.
    EXPECT_EQ(steps, walk.read());
    const gst::Gstr1Data sliced = walk.take();
    const gst::Gstr1Data whole = gst::gstr1_invoices(b, kFrom, kTo);
    // Comparing id lists checks the order of the documents as well as which ones are in each
    // section.
    auto ids = [](const std::vector<gst::GstDoc>& docs) {
        std::vector<std::int64_t> out;
        for (const gst::GstDoc& d : docs) out.push_back(d.id);
        return out;
    };
    EXPECT_EQ(ids(sliced.b2b), ids(whole.b2b));
    EXPECT_EQ(ids(sliced.b2cl), ids(whole.b2cl));
    EXPECT_EQ(ids(sliced.cdnr), ids(whole.cdnr));
    EXPECT_EQ(ids(sliced.cdnur), ids(whole.cdnur));
    // For the summary sections only the number of rows is compared, not their contents.
    EXPECT_EQ(sliced.b2cs.size(), whole.b2cs.size());
    EXPECT_EQ(sliced.hsnb2b.size(), whole.hsnb2b.size());
    EXPECT_EQ(sliced.hsnb2c.size(), whole.hsnb2c.size());
    EXPECT_EQ(sliced.docs.size(), whole.docs.size());
    EXPECT_EQ(sliced.nil, whole.nil);
    EXPECT_EQ(sliced.exempt, whole.exempt);

    gst::GstCheckWalk checks(b, kFrom, kTo);
    while (checks.step(1)) {
    }
    const std::vector<gst::GstProblem> found = checks.take();
    const std::vector<gst::GstProblem> at_once = gst::gst_check_voucher(b, kFrom, kTo);
    // The sizes must agree before the problems are compared pair by pair, which also requires the
    // same order.
    ASSERT_EQ(found.size(), at_once.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].voucher, at_once[i].voucher);
        EXPECT_EQ(found[i].code, at_once[i].code);
    }
}

class OnePassGstr3b : public gt::Gstr3bCompany {};

// The range is the whole financial year, 1 April 2026 to 31 March 2027, so the pass also has to
// keep its order across months and the turn of the year.
TEST_F(OnePassGstr3b, PassReadsWhatLoadsRead) { expect_pass_equals_loads(b, 20260401, 20270331); }

TEST_F(OnePassGstr3b, OneVoucherAStepGivesTheSameFigures) {
    gst::Gstr3bWalk walk(b, 20260401, 20270331);
    while (walk.step(1)) {
    }
    // This is a reference into the walk, so the walk must outlive it; the figures worked out at
    // once are a separate copy.
    const gst::Gstr3bFigures& s = walk.figures();
    const gst::Gstr3bFigures w = gst::gstr3b_figures(b, 20260401, 20270331);
    auto same = [](const gst::GstTotals& x, const gst::GstTotals& y) {
        EXPECT_EQ(x.taxable, y.taxable);
        EXPECT_EQ(x.igst, y.igst);
        EXPECT_EQ(x.cgst, y.cgst);
        EXPECT_EQ(x.sgst, y.sgst);
        EXPECT_EQ(x.cess, y.cess);
    };
    same(s.out_taxable, w.out_taxable);
    same(s.in_rcm, w.in_rcm);
    same(s.out_rcm, w.out_rcm);
    same(s.itc_rcm, w.itc_rcm);
    same(s.itc_other, w.itc_other);
    EXPECT_EQ(s.out_nil, w.out_nil);
    EXPECT_EQ(s.inter_unreg, w.inter_unreg);
    EXPECT_EQ(s.in_exempt_inter, w.in_exempt_inter);
    EXPECT_EQ(s.in_exempt_intra, w.in_exempt_intra);
}

}  // namespace
