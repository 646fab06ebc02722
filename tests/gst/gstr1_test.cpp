// GSTR-1 data and reports on the GST test company: a month of sales to
// registered and unregistered buyers, exports, notes of both kinds, an
// e-commerce operator, reverse charge, cess and a rate change, sorted into
// the tables of the return; the HSN summaries checked against the document
// tables as the portal cross-checks them; the reports through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "gst/gstr1.h"
#include "gst/install.h"
#include "reports/report.h"
#include "tests/gst/gstr1_fixture.h"

namespace {

using Gstr1 = gt::Gstr1Company;

const gst::GstDoc* doc_of(const std::vector<gst::GstDoc>& docs, std::int64_t id) {
    for (const gst::GstDoc& d : docs)
        if (d.id == id) return &d;
    return nullptr;
}

TEST_F(Gstr1, VouchersLandInTheirTables) {
    book_month();
    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    struct Case {
        const char* name;
        std::int64_t id;
        const std::vector<gst::GstDoc>* table;
    };
    const Case cases[] = {
        {"intra-state B2B", v.b2b_intra, &d.b2b},
        {"inter-state B2B", v.b2b_inter, &d.b2b},
        {"reverse charge B2B", v.b2b_rcm, &d.b2b},
        {"B2B with cess", v.b2b_cess, &d.b2b},
        {"rate before the change", v.rate_before, &d.b2b},
        {"rate after the change", v.rate_after, &d.b2b},
        {"large inter-state to an unregistered buyer", v.b2cl, &d.b2cl},
        {"registered credit note", v.cn_reg, &d.cdnr},
        {"outward debit note", v.dn_out, &d.cdnr},
        {"credit note of a type named Debit", v.cn_named_debit, &d.cdnr},
        {"large unregistered credit note", v.cn_large, &d.cdnur},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(doc_of(*c.table, c.id), nullptr);
    }
    EXPECT_EQ(d.b2b.size(), 6u);   // the export is all zero-rated: in table 8 only
    EXPECT_EQ(d.b2cl.size(), 1u);  // exactly 1,00,000.00 is not large
    EXPECT_EQ(d.cdnr.size(), 3u);  // the inward debit note (a purchase return) is in no table
    EXPECT_EQ(d.cdnur.size(), 1u);

    const gst::GstDoc& cess = *doc_of(d.b2b, v.b2b_cess);
    ASSERT_EQ(cess.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(cess.lines[0].cess, 2400.00);
    EXPECT_EQ(doc_of(d.b2b, v.b2b_rcm)->rcm, 1);
    EXPECT_EQ(doc_of(d.b2b, v.b2b_inter)->pos, "07-Delhi");
    EXPECT_EQ(doc_of(d.b2cl, v.b2cl)->pos, "21-Orissa");
    EXPECT_DOUBLE_EQ(doc_of(d.b2cl, v.b2cl)->value, 118000.00);

    // A note's type and sign come from its base type alone.
    EXPECT_EQ(doc_of(d.cdnr, v.dn_out)->note_type, "D");
    EXPECT_EQ(doc_of(d.cdnr, v.cn_named_debit)->note_type, "C");
    EXPECT_EQ(doc_of(d.cdnr, v.cn_reg)->note_type, "C");

    // Documents in party, date, number order.
    for (std::size_t i = 1; i < d.b2b.size(); ++i)
        EXPECT_FALSE(gst::gst_doc_less(d.b2b[i].party, d.b2b[i].date, d.b2b[i].number, d.b2b[i - 1].party,
                                       d.b2b[i - 1].date, d.b2b[i - 1].number));

    // B2C (Others): the walk-in sale less its credit note, the boundary sale
    // and the operator's sale apart.
    ASSERT_EQ(d.b2cs.size(), 3u);
    EXPECT_EQ(d.b2cs[0].supply, "INTER");
    EXPECT_EQ(d.b2cs[0].pos, "27-Maharashtra");
    EXPECT_NEAR(d.b2cs[0].taxable, 84745.76 + 100.00, 1e-6);  // " maharashtra" of a cash sale is the same place
    EXPECT_EQ(d.b2cs[1].supply, "INTRA");
    EXPECT_EQ(d.b2cs[1].typ, "OE");
    EXPECT_NEAR(d.b2cs[1].taxable, 1000.00 - 400.00, 1e-6);
    EXPECT_NEAR(d.b2cs[1].cess, 0, 1e-9);
    EXPECT_EQ(d.b2cs[2].typ, "E");
    EXPECT_EQ(d.b2cs[2].eco_gstin, gt::kEcoGstin);
    EXPECT_NEAR(d.b2cs[2].taxable, 3000.00, 1e-6);

    ASSERT_EQ(d.eco.size(), 1u);
    EXPECT_EQ(d.eco[0].name, "Shopkart Operator");
    EXPECT_NEAR(d.eco[0].taxable, 3000.00, 1e-6);

    // The export of zero-rated yarn, filed as exempted by default.
    EXPECT_NEAR(d.exempt[0], 2500.50, 1e-6);
    EXPECT_EQ(d.nil[0], 0);

    // Documents issued: sales with the cancelled one, credit notes of both
    // types, the outward debit note only.
    ASSERT_EQ(d.docs.size(), 4u);
    EXPECT_EQ(d.docs[0].nature, "Invoices for outward supply");
    EXPECT_EQ(d.docs[0].total, 13);
    EXPECT_EQ(d.docs[0].cancelled, 1);
    EXPECT_EQ(d.docs[1].nature, "Credit Note");
    EXPECT_EQ(d.docs[1].total, 3);
    EXPECT_EQ(d.docs[2].nature, "Credit Note");
    EXPECT_EQ(d.docs[2].total, 1);
    EXPECT_EQ(d.docs[3].nature, "Debit Note");
    EXPECT_EQ(d.docs[3].total, 1);
}

TEST_F(Gstr1, RateChangeKeepsHsnLinesApart) {
    book_month();
    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    std::vector<std::pair<std::string, double>> keys;
    for (const gst::HsnRow& r : d.hsnb2b) keys.emplace_back(r.hsn, r.rate);
    const std::vector<std::pair<std::string, double>> want = {
        {"2106", 28}, {"5205", 0}, {"6109", 5}, {"6109", 12}, {"8471", 18}, {"8473", 18}, {"998314", 18}};
    EXPECT_EQ(keys, want);
    for (const gst::HsnRow& r : d.hsnb2b) {
        SCOPED_TRACE(r.hsn);
        if (r.hsn == "6109") {
            EXPECT_NEAR(r.taxable, r.rate == 12 ? 2000.00 : 3000.00, 1e-6);
        }
        if (r.hsn == "998314") {
            EXPECT_EQ(r.uqc, "NA");
        }
        if (r.hsn == "8471") {
            EXPECT_EQ(r.uqc, "OTH");
        }
    }
}

// Table 12 as the portal checks it: B2B = 4A/4B + registered 8 - credit notes
// + debit notes of 9B; B2C = 5 + 7 + unregistered 8 -+ unregistered 9B.
TEST_F(Gstr1, HsnSummariesAgreeWithTheDocumentTables) {
    book_month();
    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    auto hsn_sum = [](const std::vector<gst::HsnRow>& rows, double gst::HsnRow::*f) {
        double s = 0;
        for (const gst::HsnRow& r : rows) s += r.*f;
        return s;
    };
    auto docs_sum = [](const std::vector<gst::GstDoc>& docs, double gst::GstRateLine::*f, bool notes) {
        double s = 0;
        for (const gst::GstDoc& doc : docs)
            for (const gst::GstRateLine& l : doc.lines)
                if (l.rate > 0) s += (notes && doc.note_type == "C" ? -1 : 1) * (l.*f);
        return s;
    };
    struct Field {
        const char* name;
        double gst::HsnRow::*hsn;
        double gst::GstRateLine::*doc;
        double gst::B2csRow::*b2cs;
    };
    const Field fields[] = {{"taxable", &gst::HsnRow::taxable, &gst::GstRateLine::taxable, &gst::B2csRow::taxable},
                            {"IGST", &gst::HsnRow::igst, &gst::GstRateLine::igst, &gst::B2csRow::igst},
                            {"CGST", &gst::HsnRow::cgst, &gst::GstRateLine::cgst, &gst::B2csRow::cgst},
                            {"SGST", &gst::HsnRow::sgst, &gst::GstRateLine::sgst, &gst::B2csRow::sgst},
                            {"cess", &gst::HsnRow::cess, &gst::GstRateLine::cess, &gst::B2csRow::cess}};
    const bool taxable_field = true;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const bool zero_in_8 = f.hsn == &gst::HsnRow::taxable && taxable_field;
        const double reg8 = zero_in_8 ? d.nil[0] + d.nil[1] + d.exempt[0] + d.exempt[1] : 0;
        const double unreg8 = zero_in_8 ? d.nil[2] + d.nil[3] + d.exempt[2] + d.exempt[3] : 0;
        EXPECT_EQ(to_paise(hsn_sum(d.hsnb2b, f.hsn)),
                  to_paise(docs_sum(d.b2b, f.doc, false) + reg8 + docs_sum(d.cdnr, f.doc, true)));
        double b2cs = 0;
        for (const gst::B2csRow& r : d.b2cs) b2cs += r.*f.b2cs;
        EXPECT_EQ(to_paise(hsn_sum(d.hsnb2c, f.hsn)),
                  to_paise(docs_sum(d.b2cl, f.doc, false) + b2cs + unreg8 + docs_sum(d.cdnur, f.doc, true)));
    }
}

TEST_F(Gstr1, ZeroRatedAsNilAndCompositionPeriod) {
    book_month();
    b.set_meta("gst_zero_as", "nil");
    gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    EXPECT_NEAR(d.nil[0], 2500.50, 1e-6);
    EXPECT_EQ(d.exempt[0], 0);

    CompanyInfo info = b.company;
    info.gst_reg_hist = "0|Composition";
    b.save_company(info);
    d = gst::gstr1_invoices(b, kFrom, kTo);
    EXPECT_TRUE(d.b2b.empty() && d.b2cl.empty() && d.cdnr.empty() && d.cdnur.empty() && d.b2cs.empty() &&
                d.hsnb2b.empty() && d.hsnb2c.empty() && d.docs.empty() && d.eco.empty());
    EXPECT_EQ(d.nil[0] + d.exempt[0], 0);
}

// The summary's lines, and the total liability: credit notes subtract, debit
// notes add, and B2C (Others) brings its cess.
TEST_F(Gstr1, SummaryNetsNotesBySign) {
    gst::install();
    book_month();
    reports::RQuery q;
    q.key = "gstr1";
    q.from = kFrom;
    q.to = kTo;
    const reports::RTable t = reports::run_report(b, q);
    EXPECT_EQ(t.title, "GSTR-1");
    ASSERT_EQ(t.sections.size(), 1u);
    const reports::RSection& s = t.sections[0];
    ASSERT_EQ(s.rows.size(), 11u);
    EXPECT_EQ(s.rows[0].link, "gstr1sec~b2b");
    EXPECT_EQ(s.rows[1].cells[0], "    of which on Reverse Charge (4B)");
    EXPECT_EQ(s.rows[1].cells[1], "1");
    EXPECT_EQ(s.rows[3].cells[0], "7 - B2C (Others)");
    EXPECT_EQ(s.rows[3].cells[6], "90.00");  // the operator sale's cess
    EXPECT_EQ(s.rows[9].cells[0], "13 - Documents issued (1 cancelled)");
    EXPECT_EQ(s.rows[9].cells[1], "18");
    EXPECT_GE(t.problem_count, 0);

    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    double taxable = 0, cess = 0;
    for (const auto* docs : {&d.b2b, &d.b2cl})
        for (const gst::GstDoc& doc : *docs)
            for (const gst::GstRateLine& l : doc.lines) {
                taxable += l.taxable;
                cess += l.cess;
            }
    for (const gst::B2csRow& r : d.b2cs) {
        taxable += r.taxable;
        cess += r.cess;
    }
    for (const auto* docs : {&d.cdnr, &d.cdnur})
        for (const gst::GstDoc& doc : *docs)
            for (const gst::GstRateLine& l : doc.lines) {
                taxable += (doc.note_type == "D" ? 1 : -1) * l.taxable;
                cess += (doc.note_type == "D" ? 1 : -1) * l.cess;
            }
    ASSERT_TRUE(s.has_total);
    EXPECT_EQ(s.total.cells[0], "Total liability (net of notes)");
    EXPECT_EQ(s.total.cells[2], reports::rupees_cell(taxable));
    EXPECT_EQ(s.total.cells[6], reports::rupees_cell(cess));
    // By hand: the outward debit note of 1,000.00 adds where the credit notes take away.
    EXPECT_NEAR(taxable, gt::Gstr1Company::kNetTaxable, 1e-6);
}

TEST_F(Gstr1, DispatcherBuildsTablesAndDrillsDown) {
    gst::install();
    book_month();
    struct Case {
        const char* sub;
        const char* title;
        std::size_t rows;
    };
    const Case cases[] = {
        {"b2b", "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)", 6},
        {"b2cl", "GSTR-1: B2C (Large) Invoices (5)", 1},
        {"cdnr", "GSTR-1: Credit / Debit Notes - Registered (9B)", 3},
        {"cdnur", "GSTR-1: Credit / Debit Notes - Unregistered (9B)", 1},
        {"b2cs", "GSTR-1: B2C (Others) (7)", 3},
        {"exemp", "GSTR-1: Nil rated, exempted and non-GST supplies (8)", 4},
        {"eco", "GSTR-1: Supplies through e-commerce operators (14)", 1},
        {"hsnb2b", "GSTR-1: HSN-wise summary - B2B (12)", 7},
        {"hsnb2c", "GSTR-1: HSN-wise summary - B2C (12)", 2},
        {"docs", "GSTR-1: Documents issued (13)", 4},
    };
    reports::RQuery summary;
    summary.key = "gstr1";
    summary.from = kFrom;
    summary.to = kTo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        const reports::RQuery q = reports::parse_drill(summary, std::string("gstr1sec~") + c.sub);
        const reports::RTable t = reports::run_report(b, q);
        EXPECT_EQ(t.title, c.title);
        ASSERT_EQ(t.sections.size(), 1u);
        EXPECT_EQ(t.sections[0].rows.size(), c.rows);
        EXPECT_EQ(t.sections[0].headers.size(), t.sections[0].align.size());
        EXPECT_EQ(t.sections[0].headers.size(), t.sections[0].widths.size());
    }
    // A document row opens its voucher.
    const reports::RTable b2cl = reports::run_report(b, reports::parse_drill(summary, "gstr1sec~b2cl"));
    EXPECT_EQ(b2cl.sections[0].rows[0].link, "voucher:" + std::to_string(v.b2cl));
    EXPECT_EQ(b2cl.sections[0].rows[0].cells[4], "21-Orissa");
    // "gstr1:0" (from GSTR-3B) opens the summary.
    EXPECT_EQ(reports::run_report(b, reports::parse_drill(summary, "gstr1:0")).title, "GSTR-1");

    // An empty period shows every line with nothing in it.
    reports::RQuery empty = summary;
    empty.from = empty.to = 20270301;
    const reports::RTable none = reports::run_report(b, empty);
    ASSERT_EQ(none.sections[0].rows.size(), 10u);
    EXPECT_EQ(none.sections[0].rows[0].cells[1], "0");
    EXPECT_EQ(none.sections[0].total.cells[2], "");
    empty.key = "gstr1sec";
    empty.sub = "b2b";
    EXPECT_EQ(reports::run_report(b, empty).sections[0].rows[0].cells[0], "(nothing in this table)");
}

}  // namespace
