// The CSV exports of the GST reports read back through python3's csv module:
// the GSTR-1 summary and each of its tables, GSTR-3B and CMP-08 of the GST
// audit company's year, written by the report export, come back cell for
// cell as the report shows them (figures with their lakh commas, notes).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "gst/cmp08.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "print/reports/report_export.h"
#include "reports/report.h"
#include "tests/gst/full_year_company.h"
#include "tests/support/run_command.h"

namespace {

using GstOutsideCsv = gt::FullYearCompany;
using CsvRows = std::vector<std::vector<std::string>>;

// The rows a reader of the export should get: title, subtitle, then per
// section a blank line, the headers and the rows with the total; the notes.
// A cell a spreadsheet would run as a formula comes back behind an apostrophe.
CsvRows csv_expected_rows(const reports::RTable& t) {
    auto cell = [](const std::string& text) {
        const bool formula = !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos;
        return formula ? "'" + text : text;
    };
    auto cells = [&](const std::vector<std::string>& in, bool trimmed) {
        std::vector<std::string> out;
        for (const std::string& c : in) out.push_back(cell(trimmed ? trim(c) : c));
        return out;
    };
    CsvRows rows = {{cell(t.title)}, {cell(t.subtitle)}};
    for (const reports::RSection& s : t.sections) {
        rows.emplace_back();
        rows.push_back(cells(s.headers, false));
        for (const auto* part : {&s.head, &s.rows})
            for (const reports::RRow& r : *part) rows.push_back(cells(r.cells, true));
        if (s.has_total) rows.push_back(cells(s.total.cells, true));
        for (const reports::RRow& r : s.tail) rows.push_back(cells(r.cells, true));
    }
    for (const std::string& n : t.notes) rows.push_back({cell(n)});
    return rows;
}

// The rows python3's csv module reads from the file: each written as its
// number of cells and the cells, joined by 0x1f.
CsvRows csv_read_back(const std::string& file) {
    const testsupport::CommandRun run = testsupport::run_command(
        "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import csv,sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    for row in csv.reader(f): sys.stdout.write(chr(31).join([str(len(row))] + row) + chr(10))\" '" +
        file + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    CsvRows rows;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> row;
        std::size_t start = line.find('\x1f');
        const std::size_t count = std::stoul(line.substr(0, start));
        while (row.size() < count) {
            const std::size_t at = line.find('\x1f', start + 1);
            row.push_back(
                line.substr(start + 1, at == std::string::npos ? std::string::npos : at - start - 1));
            start = at;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(GstOutsideCsv, ExportsReadBackAsTheReportCells) {
    if (!testsupport::have_program("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    reports::RQuery q;
    q.from = kYearFrom;
    q.to = kYearTo;
    std::vector<std::pair<std::string, reports::RTable>> tables;
    q.key = "gstr1";
    tables.emplace_back("gstr1", gst::gstr1_report(b, q));
    q.key = "gstr1sec";
    for (const char* sub :
         {"b2b", "b2cl", "cdnr", "cdnur", "b2cs", "exemp", "eco", "hsnb2b", "hsnb2c", "docs"}) {
        q.sub = sub;
        tables.emplace_back(std::string("gstr1sec-") + sub, gst::gstr1_section_report(b, q));
    }
    q.key = "gstr3b";
    q.sub.clear();
    tables.emplace_back("gstr3b", gst::gstr3b_report(b, q));
    q.key = "cmp08";
    tables.emplace_back("cmp08", gst::cmp08_report(b, q));

    for (const auto& [name, table] : tables) {
        SCOPED_TRACE(name);
        const std::string file = dir.str(name + ".csv");
        std::ofstream(file, std::ios::binary) << prt::report_csv(table);
        const CsvRows back = csv_read_back(file);
        const CsvRows want = csv_expected_rows(table);
        ASSERT_EQ(back.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back[i], want[i]);
        }
    }
    // The figures come back with their commas inside one cell: the 3B row
    // of 3.1(a) as the report shows it.
    const reports::RTable& gstr3b = tables[tables.size() - 2].second;
    const CsvRows back = csv_read_back(dir.str("gstr3b.csv"));
    EXPECT_EQ(back.at(4), gstr3b.sections.at(0).rows.at(0).cells);
    EXPECT_NE(back.at(4).at(1).find(','), std::string::npos);
}

}  // namespace
