// Orders and notes still open (partly filled lines, due and overdue dates,
// a party's lines, rate 0) and the change history (time stamps the database
// writes itself, newest first, red deletions, the filter, the 5000 newest).
#include <gtest/gtest.h>

#include "foundation/util.h"
#include "reports/report.h"
#include "reports/stock_reports.h"
#include "tests/reports/stock/stock_company.h"
#include "tests/support/test_support.h"

using namespace reports;

namespace {

// Puts each row on a line of its own, cells joined by bars and the link after " @", so one string
// comparison covers cell count, order and links. Empty cells keep their bars: a total row of nine
// cells with only the label and 75.00 filled reads "|||Total||||75.00|". No rows give an empty
// string.
std::string order_rows_text(const std::vector<RRow>& rows) {
    std::string out;
    for (const RRow& r : rows) {
        for (std::size_t i = 0; i < r.cells.size(); ++i) out += (i ? "|" : "") + r.cells[i];
        if (!r.link.empty()) out += " @" + r.link;
        out += "\n";
    }
    return out;
}

class OrdersHistory : public ::testing::Test {
public:
    // Members are destroyed in reverse order, so co goes first, then books, and the directory
    // holding the database file goes last.
    testsupport::TempDir dir;
    Books books;
    std::unique_ptr<st::Company> co;
    std::int64_t widget = 0, screw = 0;

    void SetUp() override {
        // SQLite creates a missing file but not a missing directory, so this must come before the
        // company is opened.
        std::filesystem::create_directories(dir.path() / "10001");
        co = std::make_unique<st::Company>(books, (dir.path() / "10001" / "books.db").string());
        const std::int64_t nos = co->unit("Nos");
        widget = co->item("Widget", 0, nos);
        screw = co->item("Screw", 0, nos);
    }

    // The start is fixed at 1 April 2026 and only the end varies. For the order reports `to` is
    // the as-at date and `id` the party, 0 meaning all parties; the history tests pass their
    // search text in `filter`.
    RTable run(const std::string& key, int to, std::int64_t id = 0, const std::string& filter = {}) {
        RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = to;
        q.id = id;
        q.filter = filter;
        return run_report(books, q);
    }
    // The amount is worked out from quantity and rate, so the two cannot disagree: 3 at 99.99
    // become 29997 paise. `due` 0 means no due date. The order number sits on the line, which lets
    // a delivery name the order it fills.
    static InvLine line(std::int64_t item, double qty, double rate, int due = 0, const std::string& order = {},
                        const std::string& tracking = {}) {
        InvLine l = st::Company::line(item, qty, to_paise(qty * rate));
        l.rate = rate;
        l.due = due;
        l.order_no = order;
        l.tracking_no = tracking;
        return l;
    }
};

// SO-1: 10 widgets at 12.50 due 20 May, 4 delivered; SO-2: screws at rate 0
// without a due date; PO-1: 3 widgets bought in at 99.99 due 19 May.
TEST_F(OrdersHistory, OrdersOutstanding) {
    // Leaves 6 of 10 open once the delivery below is posted, worth 6 x 12.50 = 75.00.
    const std::int64_t so1 = co->doc("Sales Order", 20260501, co->debtor, {line(widget, 10, 12.5, 20260520, "SO-1")}, "SO-1");
    const std::int64_t so2 = co->doc("Sales Order", 20260502, co->debtor, {line(screw, 7, 0, 0, "SO-2")}, "SO-2");
    // The order number on this line ties it to the first order; DN-1 is only the note's own
    // number.
    co->doc("Delivery Note", 20260503, co->debtor, {line(widget, 4, 12.5, 0, "SO-1")}, "DN-1");
    const std::int64_t po1 =
        co->doc("Purchase Order", 20260504, co->creditor, {line(widget, 3, 99.99, 20260519, "PO-1")}, "PO-1");
    // Links are built from the ids the books gave out, so the expected rows do not depend on
    // numbering.
    const std::string V1 = " @" + link_key("voucher", so1), V2 = " @" + link_key("voucher", so2);
    // Rows and total are compared as exact text. With no open value the total cell stays blank
    // rather than showing 0.00, and a rate of 0 likewise leaves both rate and value blank, though
    // the order itself is still listed with its pending quantity.
    struct Case {
        const char* name;
        std::string key;
        int to;
        std::int64_t party;
        std::string title, rows, total;
    } cases[] = {
        // Due on the as-at date: not overdue yet.
        {"due today", "so_os", 20260520, 0, "Sales Order Outstanding",
         "1-May-26|SO-1|Ravi Stores|Widget|10 Nos|6 Nos|12.50|75.00|20-May-26" + V1 + "\n"
         "2-May-26|SO-2|Ravi Stores|Screw|7 Nos|7 Nos|||" + V2 + "\n",
         "|||Total||||75.00|\n"},
        {"a day late", "so_os", 20260521, co->debtor, "Sales Order Outstanding",
         "1-May-26|SO-1|Ravi Stores|Widget|10 Nos|6 Nos|12.50|75.00|20-May-26 (overdue)" + V1 + "\n"
         "2-May-26|SO-2|Ravi Stores|Screw|7 Nos|7 Nos|||" + V2 + "\n",
         "|||Total||||75.00|\n"},
        {"another party's orders", "so_os", 20260521, co->creditor, "Sales Order Outstanding", "",
         "|||Total|||||\n"},
        {"purchase orders", "po_os", 20260521, 0, "Purchase Order Outstanding",
         "4-May-26|PO-1|Mohan Suppliers|Widget|3 Nos|3 Nos|99.99|299.97|19-May-26 (overdue)" + std::string(" @") +
             link_key("voucher", po1) + "\n",
         "|||Total||||299.97|\n"},
        {"before the orders", "so_os", 20260430, 0, "Sales Order Outstanding", "", "|||Total|||||\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run(c.key, c.to, c.party);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.subtitle, "Test Traders  as at " + date_text(c.to));
        // Stops the test here, since the lines below index the first section.
        ASSERT_EQ(t.sections.size(), 1u);
        EXPECT_EQ(t.sections[0].headers[1], "Order No.");
        EXPECT_EQ(order_rows_text(t.sections[0].rows), c.rows);
        // The total is wrapped as a list of one row to reuse the same text form.
        EXPECT_EQ(order_rows_text({t.sections[0].total}), c.total);
    }
}

// A note stays pending for the quantity not yet invoiced: 5 delivered less 2 billed leaves 3,
// worth 30.00 at 10.00 each.
TEST_F(OrdersHistory, NotesPendingInvoice) {
    // The line itself is given no tracking number; DN-7 is passed for the note as a whole, and the
    // invoice below names the same text.
    const std::int64_t dn = co->doc("Delivery Note", 20260502, co->debtor, {line(widget, 5, 10)}, "DN-7");
    // Two of the five billed against the note's tracking number.
    co->invoice("Sales", 20260503, widget, 2, 2000, 0, "", co->debtor, "DN-7");
    // Nothing is billed against this note, so all 100 x 0.25 = 25.00 stays pending.
    co->doc("Receipt Note", 20260504, co->creditor, {line(screw, 100, 0.25)}, "RN-1");
    RTable t = run("dn_os", 20270331);
    EXPECT_EQ(t.title, "Sales Bills Pending");
    EXPECT_EQ(t.sections[0].headers[1], "Tracking No.");
    EXPECT_EQ(order_rows_text(t.sections[0].rows),
              "2-May-26|DN-7|Ravi Stores|Widget|5 Nos|3 Nos|10.00|30.00| @" + link_key("voucher", dn) + "\n");
    t = run("rn_os", 20270331);
    EXPECT_EQ(t.title, "Purchase Bills Pending");
    EXPECT_EQ(order_rows_text({t.sections[0].total}), "|||Total||||25.00|\n");
}

// The time is cut to the minute, not rounded, so 23:59:59.123 stays 23:59 on the same day. Text
// too short for a full date gives an empty string instead of a partial one.
TEST(HistoryWhen, TimeStampTexts) {
    struct Case {
        const char* ts;
        const char* when;
    } cases[] = {
        {"2026-04-01 10:15:00", "1-Apr-26  10:15"},
        {"2026-04-01", "1-Apr-26"},            // exactly 10 characters: no time
        {"2026-04-01 10:1", "1-Apr-26"},       // 15 characters: no time
        {"2027-12-31 23:59:59.123", "31-Dec-27  23:59"},
        {"2026-04-0", ""},                     // shorter than 10: no date
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(history_when(c.ts), c.when) << c.ts;
}

TEST_F(OrdersHistory, HistoryNewestFirstColouredAndFiltered) {
    // An empty history still gives one row of five cells with a message in the first. It also
    // shows that setting up the company records no changes.
    EXPECT_EQ(order_rows_text(run("history", 20270331).sections[0].rows), "Nothing recorded yet||||\n");
    // Oldest first, so the report has to turn the order round. NULL names and infos must come out
    // as empty cells.
    exec_sql(books.db,
             "INSERT INTO history(ts,kind,action,name,info) VALUES"
             "('2026-04-01 10:15:00','Ledger','Created','Ravi Stores',NULL),"
             "('2026-04-02 11:00:00','Voucher','Deleted','Sales No. S-42',''),"
             "('2026-04-03 12:30:00','Voucher','deleted','Receipt No. 7','by hand'),"
             "('2026-04-04 09:05:00','Voucher','Cancelled',NULL,'Payment No. 3')");
    RTable t = run("history", 20270331);
    EXPECT_EQ(t.title, "History");
    EXPECT_EQ(t.subtitle, "Test Traders   every create / alter / delete made on this PC (latest first)");
    EXPECT_EQ(order_rows_text(t.sections[0].rows),
              "4-Apr-26  09:05|Voucher|Cancelled||Payment No. 3\n"
              "3-Apr-26  12:30|Voucher|deleted|Receipt No. 7|by hand\n"
              "2-Apr-26  11:00|Voucher|Deleted|Sales No. S-42|\n"
              "1-Apr-26  10:15|Ledger|Created|Ravi Stores|\n");
    // Each position in the colour string stands for a column, so two blanks and an r colour the
    // third, the action. The expected list follows the newest-first rows: Cancelled and Deleted
    // are coloured, lower-case "deleted" and Created are not.
    std::vector<std::string> colours;
    for (const RRow& r : t.sections[0].rows) colours.push_back(r.colours);
    EXPECT_EQ(colours, (std::vector<std::string>{"  r", "", "  r", ""}));
    // A voucher number that stands only in the name column.
    t = run("history", 20270331, 0, "s-42");
    // The filter ignores case and matches part of a cell: "s-42" finds "Sales No. S-42".
    EXPECT_EQ(order_rows_text(t.sections[0].rows), "2-Apr-26  11:00|Voucher|Deleted|Sales No. S-42|\n");
    // No match gives the same message row as an empty history.
    t = run("history", 20270331, 0, "nowhere");
    EXPECT_EQ(order_rows_text(t.sections[0].rows), "Nothing recorded yet||||\n");

    // 5000 newer rows push the four out, whatever the filter asks for.
    exec_sql(books.db,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
             "INSERT INTO history(ts,kind,action,name) SELECT '2026-05-01 08:00:00','Ledger','Altered','L'||i FROM n");
    t = run("history", 20270331);
    EXPECT_EQ(t.sections[0].rows.size(), 5000u);
    // All 5000 rows carry the same time stamp, so L1 in last place shows that among equal stamps
    // the row inserted later comes first.
    EXPECT_EQ(t.sections[0].rows.back().cells[3], "L1");
    // The row is still in the table, but the limit of 5000 is applied before the filter, so a
    // search reaches only the newest 5000.
    EXPECT_EQ(order_rows_text(run("history", 20270331, 0, "S-42").sections[0].rows),
              "Nothing recorded yet||||\n");
}

// The books stamp each change with the database's own local time text; the
// When cell reads that text back as the database itself reads it.
TEST_F(OrdersHistory, StampsWrittenByTheDatabaseReadBack) {
    co->ledger("Kiran & Sons", "Sundry Debtors");  // plain SQL: no history row
    // Works on a copy; only save_ledger writes the new phone number, and that save leaves the
    // history row read below.
    Ledger l = *books.ledger_by_name("Kiran & Sons");
    l.phone = "98450 12345";
    books.save_ledger(l);
    // The database parses its own stamp here, giving date and time without going through
    // history_when, so the two readings are independent. The highest id is the row just written.
    db::Statement s(books.db,
                    "SELECT ts, CAST(strftime('%Y%m%d', ts) AS INTEGER), strftime('%H:%M', ts) FROM history "
                    "ORDER BY id DESC LIMIT 1");
    ASSERT_TRUE(s.step());
    const std::string ts = db::column_text(s, 0);
    // 19 characters are a date, a space and a time with seconds, as in "2026-04-01 10:15:00".
    ASSERT_EQ(ts.size(), 19u) << ts;
    const int date = sqlite3_column_int(s, 1);
    EXPECT_TRUE(valid_date(date)) << ts;
    const std::string when = date_text(date) + "  " + db::column_text(s, 2);
    EXPECT_EQ(history_when(ts), when);
    // The stamp comes from the clock at the time of the run, so the cell is compared with the text
    // worked out above, not with a fixed date.
    const RTable t = run("history", 20270331);
    ASSERT_FALSE(t.sections[0].rows.empty());
    EXPECT_EQ(t.sections[0].rows[0].cells[0], when);
    EXPECT_EQ(t.sections[0].rows[0].cells[3], "Kiran & Sons");
}

}  // namespace
