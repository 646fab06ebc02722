// The GSTR-1 tables of the test month against the same totals worked out in
// plain SQL over the company file by python3's sqlite3 module: every table's
// taxable value and tax heads, and the summary's total liability, to the paisa.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>

#include "foundation/numbers.h"
#include "gst/gstr1.h"
#include "gst/gstr1_report.h"
#include "reports/report.h"
#include "tests/gst/gstr1_fixture.h"
#include "tests/support/run_command.h"

namespace {

using Gstr1Sql = gt::Gstr1Company;
using Sums = std::array<std::int64_t, 5>;  // taxable, IGST, CGST, SGST, cess in paise

// Rounds each head once, after the adding is done, and fixes the order in which the script's
// output and the report's amount cells are compared.
Sums paise(const gst::GstSums& s) {
    return {to_paise(s.taxable), to_paise(s.igst), to_paise(s.cgst), to_paise(s.sgst), to_paise(s.cess)};
}

// Adds every rate line as it stands and ignores note_type, so a table of notes sums its credit and
// debit notes together; only the summary's total nets them by sign.
Sums doc_sums(const std::vector<gst::GstDoc>& docs) {
    gst::GstSums s;
    for (const gst::GstDoc& d : docs)
        for (const gst::GstRateLine& l : d.lines) s.add(l);
    return paise(s);
}

TEST_F(Gstr1Sql, TablesEqualPlainSqlToThePaisa) {
    if (!testsupport::have_program("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    book_month();
    // Zero-rated supplies have to land in d.exempt, the only one of the two arrays added up below;
    // filed as nil they would go to d.nil and be missed.
    b.set_meta("gst_zero_as", "exempt");
    const testsupport::CommandRun run = testsupport::run_command(
        "/usr/bin/python3 '" KP_GST_GSTR1_SQL_SCRIPT "' '" + path + "' " + std::to_string(kFrom) + " " +
        std::to_string(kTo) + " Rajasthan");
    ASSERT_EQ(run.status, 0) << run.output;
    std::map<std::string, Sums> sql;
    std::istringstream in(run.output);
    std::string name;
    Sums s{};
    while (in >> name >> s[0] >> s[1] >> s[2] >> s[3] >> s[4]) sql[name] = s;
    // Six tables and the "total" line. The count matters because sql[table] below makes a row of
    // zeros for a name that is absent, and that would match an empty table.
    ASSERT_EQ(sql.size(), 7u) << run.output;

    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    gst::GstSums b2cs;
    for (const gst::B2csRow& r : d.b2cs) b2cs.add(r);
    double exempt = 0;
    for (double x : d.exempt) exempt += x;
    const std::map<std::string, Sums> ours = {{"b2b", doc_sums(d.b2b)},
                                              {"b2cl", doc_sums(d.b2cl)},
                                              {"cdnr", doc_sums(d.cdnr)},
                                              {"cdnur", doc_sums(d.cdnur)},
                                              {"b2cs", paise(b2cs)},
                                              {"exemp", Sums{to_paise(exempt), 0, 0, 0, 0}}};
    for (const auto& [table, sums] : ours) {
        SCOPED_TRACE(table);
        EXPECT_EQ(sums, sql[table]);
    }

    reports::RQuery q;
    q.key = "gstr1";
    q.from = kFrom;
    q.to = kTo;
    // Built directly and not through reports::run_report, so this test does without gst::install.
    const reports::RTable t = gst::gstr1_report(b, q);
    const Sums& total = sql["total"];
    const std::vector<std::string>& cells = t.sections.at(0).total.cells;
    // Cells 0 and 1 hold the label and the count, so taxable (i = 0) is cell 2 and cess (i = 4) is
    // cell 6.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells.at(2 + i), format_paise(total[i], true));
    }
}

}  // namespace
