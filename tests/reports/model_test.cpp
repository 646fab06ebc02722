// Cell texts, balance columns, the CSV text (read back by python's csv
// module), drill-down links and the report menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "reports/report.h"
#include "reports/screen.h"
#include "tests/support/test_support.h"

using namespace reports;

TEST(Cells, AmountsSidesAndLinks) {
    // Amounts are whole paise, positive for debit and negative for credit, and zero leaves the
    // cell blank rather than showing 0.00.
    EXPECT_EQ(drcr_cell(0), "");
    EXPECT_EQ(drcr_cell(150000), "1,500.00 Dr");
    EXPECT_EQ(drcr_cell(-1), "0.01 Cr");
    // This one takes rupees as a double: half a paisa rounds up to 0.01, while negative zero and
    // not-a-number both give a blank cell.
    EXPECT_EQ(rupees_cell(0.005), "0.01");
    EXPECT_EQ(rupees_cell(-0.0), "");
    EXPECT_EQ(rupees_cell(std::nan("")), "");
    EXPECT_EQ(link_key("group", -3), "group:-3");
    EXPECT_EQ(link_key("ledger", 42), "ledger:42");
}

TEST(Cells, BalanceColumns) {
    // The closing balance here is 0 + 500 - 800 = -300 paise. With no opening, transaction or net
    // column chosen, it is split: 3.00 stands under Credit and Debit stays blank. Otherwise each
    // chosen figure has its own column, and a balance carries its side, as in "3.00 Cr".
    struct Case {
        const char* name;
        bool open, trans, net, close;
        std::vector<std::string> headers;
        std::vector<std::string> cells;  // for opening 0, debit 500, credit 800
    } cases[] = {
        {"default: closing split", false, false, false, true, {"Particulars", "Debit", "Credit"}, {"x", "", "3.00"}},
        {"nothing chosen: closing split", false, false, false, false, {"Particulars", "Debit", "Credit"}, {"x", "", "3.00"}},
        {"transactions and closing",
         false, true, false, true,
         {"Particulars", "Debit", "Credit", "Closing Balance"},
         {"x", "5.00", "8.00", "3.00 Cr"}},
        {"everything",
         true, true, true, false,
         {"Particulars", "Opening Balance", "Debit", "Credit", "Net Transactions"},
         {"x", "", "5.00", "8.00", "3.00 Cr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RQuery q;
        q.c_open = c.open;
        q.c_trans = c.trans;
        q.c_net = c.net;
        q.c_close = c.close;
        const BalCols cols = BalCols::from_query(q);
        // The section starts with three widths and three alignments, and only its headers are
        // cleared. The size checks below thus show that add_headers replaces the old widths and
        // alignments instead of adding to them.
        RSection s({"old"}, {9, 9, 9}, "xyz");
        s.headers.clear();
        cols.add_headers(s);
        EXPECT_EQ(s.headers, c.headers);
        EXPECT_EQ(s.widths.size(), c.headers.size());
        EXPECT_EQ(s.align.size(), c.headers.size());
        EXPECT_EQ(cols.cells("x", LedgerTotals{0, 500, 800}), c.cells);
    }
    // A default BalCols also splits the closing balance. Here 100 + 0 - 100 is zero, so neither
    // side shows a figure.
    BalCols split;
    EXPECT_EQ(split.cells("x", LedgerTotals{100, 0, 100}), (std::vector<std::string>{"x", "", ""}));
}

TEST(Csv, QuotingTrimmingAndStructure) {
    RTable t;
    // Title and subtitle each take a line even when empty, so a reader can count on the first two
    // lines being there.
    EXPECT_EQ(table_csv(t), "\"\"\n\"\"\n");
    t.title = "He said \"hi\"";
    t.subtitle = "Sub";
    // Headers and notes keep their outer blanks, while the cells of rows lose them: "  Cash" is
    // written as "Cash" and a cell of two blanks as an empty one.
    RSection a({" Name ", "Amount"}, {6, 2}, "lr");
    a.head.emplace_back(std::vector<std::string>{"Opening", "1.00"});
    a.rows.emplace_back(std::vector<std::string>{"  ", "2.00"});
    // A row with more cells than there are headers is written whole, with nothing cut off.
    a.rows.emplace_back(std::vector<std::string>{"  Cash", "3.00", "extra"});
    a.set_total({"Total", "5.00"});
    a.tail.emplace_back(std::vector<std::string>{"Closing"});
    RSection b({"X"}, {1}, "l");
    // A row without cells is allowed. Between the "X" header and the note the expected text has
    // exactly one blank line.
    b.rows.emplace_back(std::vector<std::string>{});
    t.sections = {a, b};
    t.notes = {" note "};
    EXPECT_EQ(table_csv(t),
              "\"He said \"\"hi\"\"\"\n\"Sub\"\n\n\" Name \",\"Amount\"\n\"Opening\",\"1.00\"\n\"\",\"2.00\"\n"
              "\"Cash\",\"3.00\",\"extra\"\n\"Total\",\"5.00\"\n\"Closing\"\n\n\"X\"\n\n\" note \"\n");
}

TEST(Csv, CellsCannotRunAsSpreadsheetFormulas) {
    // A leading =, +, - or @ gets an apostrophe just inside the opening quote, so a spreadsheet
    // takes the cell as text.
    for (const char* danger : {"=SUM(A1)", "+91 98", "-2+3", "@cmd", "=HYPERLINK(\"x\")"}) {
        SCOPED_TRACE(danger);
        const std::string q = csv_quote(danger);
        EXPECT_EQ(q.substr(0, 2), "\"'");
    }
    // Negative amounts are shown with "(-)" and so begin with a bracket. They must pass unchanged,
    // as must amounts that begin with a digit.
    EXPECT_EQ(csv_quote("(-)5.00"), "\"(-)5.00\"");
    EXPECT_EQ(csv_quote("1,500.00 Dr"), "\"1,500.00 Dr\"");
}

TEST(Csv, PythonReadsItBackWithTheByteOrderMark) {
    RTable t;
    t.title = "Trial Balance";
    t.subtitle = "Asha \"Traders\"  1-Apr-26 to 31-Mar-27";
    RSection s({"Particulars", "Debit", "Credit"}, {6, 2, 2}, "lrr");
    s.rows.emplace_back(std::vector<std::string>{"Kiran, Sons & Co", "1,23,456.50", ""});
    s.rows.emplace_back(std::vector<std::string>{"Line\nbreak", "", "₹ 5.00"});
    s.rows.emplace_back(std::vector<std::string>{"=1+1", "", ""});
    t.sections.push_back(s);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "r.csv").string();
    {
        // Binary mode keeps the line ends as table_csv made them, and the inner block closes the
        // file before python3 opens it.
        std::ofstream out(path, std::ios::binary);
        // The byte order mark is put in front by the writer of the file and is not part of
        // table_csv's text. The utf-8-sig codec takes it off again; otherwise it would stick to
        // the title.
        out << "\xEF\xBB\xBF" << table_csv(t);
    }
    // The empty newline argument hands the break inside a quoted cell to the csv module untouched,
    // and ensure_ascii=False prints the rupee sign as itself, so the output can be compared as
    // plain text.
    const std::string cmd = "python3 -c \"import csv,sys,json; r=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                            "newline=''))); print(json.dumps(r, ensure_ascii=False))\" " + path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string got;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) got += buf;
    pclose(p);
    // Blank lines come back as empty lists. The apostrophe before =1+1 is part of the cell's data,
    // so it is read back too.
    EXPECT_EQ(got,
              "[[\"Trial Balance\"], [\"Asha \\\"Traders\\\"  1-Apr-26 to 31-Mar-27\"], [], [\"Particulars\", "
              "\"Debit\", \"Credit\"], [\"Kiran, Sons & Co\", \"1,23,456.50\", \"\"], [\"Line\\nbreak\", \"\", "
              "\"₹ 5.00\"], [\"'=1+1\", \"\", \"\"]]\n");
}

TEST(Drill, LinksBecomeFollowUpQueries) {
    // The current query has a filter and the detailed view set, to show that a link drops them,
    // and an opening column, to show that the column choice is carried over.
    RQuery cur;
    cur.key = "tb";
    cur.from = 20260401;
    cur.to = 20270331;
    cur.detailed = true;
    cur.branch = 7;
    cur.tender = 3;
    cur.c_open = true;
    cur.filter = "x";
    // A link is a key, then an id, two dates and a sub-text, each optional and parted by colons.
    // Dates of 0 keep the current period. After "~" the whole rest is the sub-text, so "Sales:x"
    // keeps its colon. "dimpl:B:" sets the branch, to 0 when the id is empty, while "dimpl" alone
    // leaves the branch at 7 and sets the tender to 0.
    struct Case {
        const char* link;
        const char* key;
        std::int64_t id;
        int from, to;
        const char* sub;
        std::int64_t branch, tender;
    } cases[] = {
        {"ledger:40", "lmonth", 40, 20260401, 20270331, "", 7, 3},
        {"ledgerv:40:20260501:20260531", "ledger", 40, 20260501, 20260531, "", 7, 3},
        {"ledgerv:40:0:0", "ledger", 40, 20260401, 20270331, "", 7, 3},
        {"daybook:0:20260401:20260430:Credit Note", "daybook", 0, 20260401, 20260430, "Credit Note", 7, 3},
        {"daybook:0:20260401:20260430", "daybook", 0, 20260401, 20260430, "", 7, 3},
        {"dimpl:B:-1", "pl", 0, 20260401, 20270331, "", -1, 3},
        {"dimpl:B:", "pl", 0, 20260401, 20270331, "", 0, 3},
        {"dimpl", "pl", 0, 20260401, 20270331, "", 7, 0},
        {"register~Sales:x", "register", 0, 20260401, 20270331, "Sales:x", 7, 3},
        {"dashboard", "dashboard", 0, 20260401, 20270331, "", 7, 3},
        {"group:12", "group", 12, 20260401, 20270331, "", 7, 3},
        {"pl:0", "pl", 0, 20260401, 20270331, "", 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const RQuery q = parse_drill(cur, c.link);
        EXPECT_EQ(q.key, c.key);
        EXPECT_EQ(q.id, c.id);
        EXPECT_EQ(q.from, c.from);
        EXPECT_EQ(q.to, c.to);
        EXPECT_EQ(q.sub, c.sub);
        EXPECT_EQ(q.branch, c.branch);
        EXPECT_EQ(q.tender, c.tender);
        EXPECT_FALSE(q.detailed);
        EXPECT_TRUE(q.filter.empty());
        EXPECT_TRUE(q.c_open);
    }
}

TEST(Menu, SixtyEntriesAndTitles) {
    const auto& m = reports::report_menu();
    // The size is asserted first, because the checks below index up to entry 59.
    ASSERT_EQ(m.size(), 60u);
    EXPECT_EQ(m[0].title, "Balance Sheet");
    EXPECT_EQ(m[44].section, "Statements of Accounts");
    EXPECT_EQ(m[49].section, "Statements of Accounts");
    EXPECT_EQ(m[59].key, "dashboard");
    // Both calls must give the same object, so a reference to the menu stays good from one call to
    // the next.
    EXPECT_EQ(&reports::report_menu(), &m);
    EXPECT_EQ(report_title("tb"), "Trial Balance");
    // A key may have no title of its own; the key itself is then returned.
    EXPECT_EQ(report_title("gstfix_list"), "gstfix_list");
    EXPECT_EQ(report_title("grpdim"), "Branch-wise (all businesses)");
    EXPECT_EQ(report_title("register"), "Sales Register");
}

TEST(AmountText, ParsesShownAmounts) {
    // ok is written on success and on failure alike, so one variable serves all the calls. A text
    // that fails gives 0, which only ok tells apart from a real zero amount.
    bool ok = false;
    EXPECT_EQ(parse_amount_text("1,23,456.50", &ok), 12345650);
    EXPECT_TRUE(ok);
    // The "(-)" mark makes the amount negative, and a missing decimal part counts as no paise:
    // 1,000 rupees become -100000.
    EXPECT_EQ(parse_amount_text("(-)1,000", &ok), -100000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parse_amount_text("12 abc", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(parse_amount_text("", &ok), 0);
    EXPECT_FALSE(ok);
}

namespace {

// A grid of n rows like `like`, let go at once.
void let_go_grid(std::size_t n, const RRow& like) {
    // The section is destroyed when the function returns, and that is what offers its rows to the
    // spare store.
    RSection s({"A", "B"}, {1, 1}, "ll");
    s.rows.assign(n, like);
}

}  // namespace

TEST(SpareRows, OnlyTheLastLargeGridLetGoIsKeptAndHandedOverOnce) {
    // The row sets each field the loop below compares and mixes long non-ASCII, empty and short
    // texts, so a field lost while the rows are stored would show.
    RRow like({"नमस्ते ₹ 1,00,000.00 — a long narration that is no short text", "", "x"}, 2, true, "ledger:9");
    like.italic = like.band = true;
    like.colours = "gr";
    struct Case {
        const char* name;
        std::size_t rows;
        bool kept;
    } cases[] = {
        {"no rows", 0, false},
        {"one row short of a large grid", kSpareRowsLeast - 1, false},
        {"the least large grid", kSpareRowsLeast, true},
        {"the largest kept", kSpareRowsMost, true},
        {"one row more than the largest kept", kSpareRowsMost + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This empties the store, so rows left by an earlier test or case are not counted here.
        take_spare_rows();
        let_go_grid(c.rows, like);
        std::vector<RRow> spare = take_spare_rows();
        // Both limits are inclusive: a grid is kept from kSpareRowsLeast up to kSpareRowsMost
        // rows, and one row outside either limit leaves nothing.
        ASSERT_EQ(spare.size(), c.kept ? c.rows : 0u);
        // Each row whole, as it was.
        for (const RRow& r : spare) {
            ASSERT_EQ(r.cells, like.cells);
            ASSERT_EQ(r.level, 2);
            ASSERT_TRUE(r.bold && r.italic && r.band);
            ASSERT_EQ(r.link, "ledger:9");
            ASSERT_EQ(r.colours, "gr");
        }
        // Handed over once.
        EXPECT_TRUE(take_spare_rows().empty());
    }
    // The last grid let go replaces the one before, larger or not; a small
    // one leaves it.
    let_go_grid(kSpareRowsLeast + 10, like);
    // This grid is ten rows smaller than the one before and still takes its place. The ten-row
    // grid after it is below the least size and must not disturb what is kept.
    let_go_grid(kSpareRowsLeast, RRow({"last"}));
    let_go_grid(10, RRow({"small"}));
    const std::vector<RRow> spare = take_spare_rows();
    ASSERT_EQ(spare.size(), kSpareRowsLeast);
    EXPECT_EQ(spare.front().cells, std::vector<std::string>{"last"});
}

// A table a screen let go: its grids past the largest the spare rows keep,
// and the texts beside their rows, go a part at a time; the rest at once,
// a grid the spare rows keep among it.
TEST(LetGoInParts, OnlyTheLargeGridsAndTextsGoAPartAtATime) {
    struct Case {
        const char* name;
        std::vector<std::size_t> grids;  // rows of each grid
        std::size_t texts;               // texts beside the rows of one grid
        bool in_parts;
        std::size_t spare;               // the spare rows kept after
    } cases[] = {
        {"small grids", {3, 0, 10}, 10, false, 0},
        {"a grid the spare rows keep", {kSpareRowsLeast + 5, 2}, kSpareRowsLeast + 5, false, kSpareRowsLeast + 5},
        {"a grid past them", {kSpareRowsMost + 1}, 0, true, 0},
        {"texts past them", {kSpareRowsLeast}, kSpareRowsMost + 1, true, kSpareRowsLeast},
        {"three large grids and a kept one",
         {kSpareRowsMost * 2, kSpareRowsLeast, kSpareRowsMost + 7, 3 * kSpareRowsMost},
         kSpareRowsMost * 2,
         true,
         kSpareRowsLeast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is emptied first, so the count taken after the call comes from this case's
        // grids alone.
        take_spare_rows();
        RTable t;
        t.title = "Long";
        for (const std::size_t n : c.grids) {
            RSection& s = t.sections.emplace_back(std::vector<std::string>{"A"}, std::vector<int>{1}, "l");
            s.rows.assign(n, RRow({"a row of the grid, longer than a short text"}));
        }
        // The texts form one inner vector, so they count as a single grid's worth and can be past
        // the limit even when the table's own grids are not.
        std::vector<std::vector<std::string>> texts(1, std::vector<std::string>(c.texts, std::string(40, 'x')));
        // The table and the texts are moved in, so the caller's table is empty as soon as the call
        // returns, before any part has been worked.
        std::function<bool()> part = let_go_in_parts(std::move(t), std::move(texts));
        EXPECT_TRUE(t.sections.empty());
        EXPECT_TRUE(t.title.empty());
        // The grid that may be kept reaches the store during the call itself, not in a later part.
        EXPECT_EQ(take_spare_rows().size(), c.spare);
        // An empty function means that all was let go at once and there is nothing left to call.
        ASSERT_EQ(static_cast<bool>(part), c.in_parts);
        if (!part) continue;
        // The count starts at 1 for the last call, which returns false, and grows with each call
        // that returns true. More than 1 therefore proves that the work was split, and the limit
        // of 1000 stops a function that never finishes.
        int calls = 1;
        while (part()) ASSERT_LT(++calls, 1000);
        EXPECT_GT(calls, 1);
        // Nothing of it comes back as spare rows.
        EXPECT_TRUE(take_spare_rows().empty());
        // Calling again after the end does no harm: it just returns false once more.
        EXPECT_FALSE(part());
    }
}

TEST(SpareRows, ACopiedOrMovedGridKeepsItsRowsWhenTheOtherGoes) {
    take_spare_rows();
    // One row above the least size, so a grid let go in this test is large enough to be kept.
    constexpr std::size_t n = kSpareRowsLeast + 1;
    RTable t;
    t.sections.emplace_back(std::vector<std::string>{"A"}, std::vector<int>{1}, "l");
    // Each row holds its own number, so whole() notices rows that are missing, swapped or taken
    // from elsewhere.
    for (std::size_t k = 0; k < n; ++k) t.sections[0].rows.emplace_back(std::vector<std::string>{std::to_string(k)});
    auto whole = [](const RTable& table) {
        if (table.sections.size() != 1 || table.sections[0].rows.size() != n) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (table.sections[0].rows[k].cells != std::vector<std::string>{std::to_string(k)}) return false;
        return true;
    };
    {
        // The copy has rows of its own. When it goes at the end of the block its rows enter the
        // store, and the table it was copied from must stay untouched.
        const RTable copy = t;  // let go at once
        EXPECT_TRUE(whole(copy));
    }
    EXPECT_TRUE(whole(t));
    EXPECT_EQ(take_spare_rows().size(), n);  // the copy's
    // Moved: the table moved from keeps nothing to give.
    RTable moved = std::move(t);
    t = RTable();
    EXPECT_TRUE(take_spare_rows().empty());
    EXPECT_TRUE(whole(moved));
    // Assigned over: the rows it held are kept.
    moved = RTable();
    // Assigning an empty table lets go of the rows held before, just as destroying it would, so
    // all n of them are in the store.
    EXPECT_EQ(take_spare_rows().size(), n);
}
