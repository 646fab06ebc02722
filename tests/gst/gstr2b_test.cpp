// GSTR-2B import: the file layouts the reader accepts (with and without the
// data wrapper, items or itms with itm_det, alternative tax names), dates and
// amounts, replacing a period, the refusals that write nothing, the right it
// needs, and itc_2b read back by the sqlite3 program.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/schema.h"
#include "gst/gstr2b.h"
#include "gst/install.h"
#include "tests/books/master_fixture.h"
#include "tests/support/run_command.h"

namespace {

// Runs each test on a fresh company and reads back what an import left there: the rows of itc_2b
// through the module's own reader, and the history entries by SQL. The refusal tests need both,
// since a refused file must change neither.
class Gstr2bImport : public mt::NewCompany {
public:
    // "supplier|inv_no|date|value|taxable|igst|cgst|sgst|cess" per row of a period.
    std::string stored(const std::string& period) {
        // Amounts are printed as the stored paise and dates as yyyymmdd numbers, with 0 for a date
        // that could not be read, so one text comparison covers a whole period.
        std::string out;
        for (const gst::Gstr2bRow& r : gst::itc_2b_rows(b, period))
            out += r.gstin + "|" + r.inv_no + "|" + std::to_string(r.date) + "|" + std::to_string(r.value) + "|" +
                   std::to_string(r.taxable) + "|" + std::to_string(r.igst) + "|" + std::to_string(r.cgst) + "|" +
                   std::to_string(r.sgst) + "|" + std::to_string(r.cess) + "\n";
        return out;
    }
    // An accepted import adds one entry, even when it brings no invoices; a refused one adds none.
    std::int64_t history_rows() { return count("SELECT COUNT(*) FROM history WHERE kind='GSTR-2B'"); }
};

// One invoice's JSON with the given inner members.
std::string g2b_file(const std::string& period, const std::string& invoices, bool wrapper = true) {
    // The text opens an object that it does not close. substr(1) then drops that opening brace so
    // that docdata lands in the same object as rtnprd, and the closing braces come from the return
    // lines: one without the wrapper, two with it. No recipient GSTIN is written.
    const std::string b2b = "{\"docdata\":{\"b2b\":[{\"ctin\":\"27AAACB1111C1Z5\",\"trdnm\":\"Bharat Steel\",\"inv\":[" +
                            invoices + "]}]}";
    if (!wrapper) return "{\"rtnprd\":\"" + period + "\"," + b2b.substr(1) + "}";
    return "{\"data\":{\"rtnprd\":\"" + period + "\"," + b2b.substr(1) + "}}";
}

TEST_F(Gstr2bImport, LayoutsOfTheFileGiveTheSameRows) {
    struct Case {
        const char* name;
        std::string file;
    };
    // The amounts are in paise: 1180 in the file is stored as 118000, and the tax of 90 as 9000.
    const std::string expected = "27AAACB1111C1Z5|INV-1|20260405|118000|100000|0|9000|9000|0\n";
    // In the itm_det case the tax is spread over two items: samt 45 and 45 add to 90, and the samt
    // of 1 beside the first itm_det must not be counted, because the inner object takes its place.
    // A tax name that is left out counts as 0.
    const Case cases[] = {
        {"data wrapper, items with tax names",
         g2b_file("042026", R"({"inum":"INV-1","dt":"05-04-2026","val":1180,"items":[{"txval":1000,"igst":0,"cgst":90,"sgst":90,"cess":0}]})")},
        {"no wrapper",
         g2b_file("042026", R"({"inum":"INV-1","dt":"05-04-2026","val":1180,"items":[{"txval":1000,"cgst":90,"sgst":90}]})", false)},
        {"itms with itm_det and amt names",
         g2b_file("042026", R"({"inum":"INV-1","dt":"5/4/2026","val":"1180","itms":[{"num":1,"itm_det":{"txval":1000,"iamt":0,"camt":90,"samt":45},"samt":1}, {"itm_det":{"samt":45}}]})")},
        {"null tax name falls back to the other",
         g2b_file("042026", R"({"inum":"INV-1","dt":"05-04-2026","val":1180,"items":[{"txval":1000,"cgst":null,"camt":90,"sgst":90}]})")},
        {"empty item array takes the invoice's own amounts",
         g2b_file("042026", R"({"inum":"INV-1","dt":"05-04-2026","val":1180,"items":[],"txval":1000,"cgst":90,"sgst":90})")},
        {"rtnprd at the root beside the wrapper",
         R"({"rtnprd":"042026","data":{"docdata":{"b2b":[{"ctin":"27AAACB1111C1Z5","inv":[{"inum":"INV-1","dt":"05-04-2026","val":1180,"txval":1000,"cgst":90,"sgst":90}]}]}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is the number of invoices, not of items: the file with two items still gives
        // 1.
        EXPECT_EQ(gst::import_gstr2b(b, c.file), 1);
        EXPECT_EQ(stored("042026"), expected);
    }
    // Importing the month again each time replaced its rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM itc_2b"), 1);
}

TEST_F(Gstr2bImport, DatesAndAmounts) {
    struct Case {
        const char* name;
        const char* invoice;
        const char* expected;  // date|value
    };
    // A date that cannot be read, or that is not in the calendar such as 31-02-2026, is stored as
    // 0 and the invoice is kept. Amounts are multiplied by 100 and rounded half away from zero:
    // 0.125 is 12.5 paise and becomes 13, and -0.125 becomes -13. An amount too large for the
    // column is capped at 9000000000000000000, which still fits in 64 bits.
    const Case cases[] = {
        {"dd-mm-yyyy", R"({"dt":"05-04-2026","val":1})", "20260405|100"},
        {"d/m/yyyy", R"({"dt":"5/4/2026","val":1})", "20260405|100"},
        {"words", R"({"dt":"April 5","val":1})", "0|100"},
        {"impossible day", R"({"dt":"31-02-2026","val":1})", "0|100"},
        {"month 13", R"({"dt":"01-13-2026","val":1})", "0|100"},
        {"half paisa rounds away from zero", R"({"dt":"","val":0.125})", "0|13"},
        {"negative half", R"({"dt":"","val":-0.125})", "0|-13"},
        {"string amount", R"({"dt":"","val":"1180.50"})", "0|118050"},
        {"string with blanks first", R"({"dt":"","val":"  12"})", "0|1200"},
        {"true", R"({"dt":"","val":true})", "0|100"},
        {"not a number", R"({"dt":"","val":"abc"})", "0|0"},
        {"huge", R"({"dt":"","val":1e30})", "0|9000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(gst::import_gstr2b(b, g2b_file("052026", c.invoice)), 1);
        // Each turn imports the same period and so replaces the row of the turn before, which
        // makes row 0 the one under test.
        const gst::Gstr2bRow r = gst::itc_2b_rows(b, "052026").at(0);
        EXPECT_EQ(std::to_string(r.date) + "|" + std::to_string(r.value), c.expected);
    }
}

TEST_F(Gstr2bImport, InvoiceNumbersNormalised) {
    // Everything but ASCII letters and digits is dropped, letters become capitals, and then
    // leading zeros go, except that a number of zeros alone keeps one: "0/00" becomes "000" and
    // then "0". Zeros after a letter stay, as in INV0012A. The last input is split into two
    // literals so that its final 1 is not read as part of the hex escape.
    const std::pair<const char*, const char*> cases[] = {
        {"inv/0012-a", "INV0012A"}, {"000123", "123"}, {"0/00", "0"}, {"--/", ""},
        {"00123/A", "123A"},        {"123A", "123A"},  {"12/", "12"}, {"ab\xC3\xA9" "1", "AB1"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(gst::normalize_invoice_no(in), out);
    }
}

TEST_F(Gstr2bImport, PeriodsReplacedOrAddedUp) {
    const std::string inv = R"({"inum":"A1","dt":"01-04-2026","val":10})";
    const std::string two = inv + "," + R"({"inum":"A2","dt":"02-04-2026","val":20})";
    EXPECT_EQ(gst::import_gstr2b(b, g2b_file("042026", two)), 2);
    EXPECT_EQ(gst::import_gstr2b(b, g2b_file("052026", inv)), 1);
    // Only the rows of the file's own period are removed before the new ones go in, so a corrected
    // April statement cannot disturb May.
    EXPECT_EQ(gst::import_gstr2b(b, g2b_file("042026", inv)), 1);  // April replaced, May kept
    EXPECT_EQ(count("SELECT COUNT(*) FROM itc_2b WHERE period='042026'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM itc_2b WHERE period='052026'"), 1);

    // Without a period nothing is replaced: two imports, two copies.
    const std::string no_period = R"({"data":{"docdata":{"b2b":[{"ctin":"X","inv":[{"inum":"N1"}]}]}}})";
    gst::import_gstr2b(b, no_period);
    gst::import_gstr2b(b, no_period);
    // Rows without a period share the empty text as their period, and importing such a file again
    // doubles them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM itc_2b WHERE period=''"), 2);

    // An empty b2b list empties its period.
    EXPECT_EQ(gst::import_gstr2b(b, g2b_file("042026", "")), 0);
    // A valid statement without invoices is still a statement: it returns 0, removes the month's
    // old rows and is entered in the history.
    EXPECT_EQ(count("SELECT COUNT(*) FROM itc_2b WHERE period='042026'"), 0);
    EXPECT_EQ(rows("SELECT info FROM history WHERE kind='GSTR-2B' AND name='042026' ORDER BY id DESC LIMIT 1"),
              "0 invoices\n");
    // Three imports with a period, two without and the empty one make six entries.
    EXPECT_EQ(history_rows(), 6);
}

TEST_F(Gstr2bImport, RefusedFilesWriteNothing) {
    // The row that each refused file must leave alone. It has only a number, so its date and
    // amounts are stored as 0.
    ASSERT_EQ(gst::import_gstr2b(b, g2b_file("042026", R"({"inum":"KEEP"})")), 1);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Where there is a data object, the invoices are looked for only inside it, so a b2b list at
    // the root does not count, although rtnprd at the root does. The file with trailing text would
    // be a valid empty April without its last characters, and accepting it would wipe the month.
    // The ZIP bytes are built with an explicit length because a plain literal would end at the
    // zero byte.
    const Case cases[] = {
        {"not JSON", "hello", "JSON: unexpected character"},
        {"trailing text", g2b_file("042026", "") + " x", "JSON: trailing data"},
        {"cut short", g2b_file("042026", R"({"inum":"A")").substr(0, 60), "JSON: "},
        {"no b2b", R"({"data":{"rtnprd":"042026","docdata":{"b2ba":[]}}})",
         "This is not a GSTR-2B JSON (no b2b invoices)"},
        {"b2b not an array", R"({"data":{"rtnprd":"042026","docdata":{"b2b":{}}}})",
         "This is not a GSTR-2B JSON (no b2b invoices)"},
        {"b2b beside the wrapper", R"({"data":{"rtnprd":"042026"},"b2b":[]})",
         "This is not a GSTR-2B JSON (no b2b invoices)"},
        {"a JSON array", "[1,2]", "This is not a GSTR-2B JSON (no b2b invoices)"},
        {"zip file", std::string("PK\x03\x04\x14\x00", 6) + "rest", "This is a ZIP file: unpack it and choose the JSON inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            gst::import_gstr2b(b, c.text);
            // A failure that does not stop the test, so the checks below still show whether the
            // accepted file changed the stored rows.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& ex) {
            // Tests only that the message begins with the expected text, since the parser may add
            // details after it; for the file cut short just the "JSON: " prefix is fixed.
            EXPECT_EQ(std::string(ex.what()).rfind(c.message, 0), 0u) << ex.what();
        }
        EXPECT_EQ(stored("042026"), "27AAACB1111C1Z5|KEEP|0|0|0|0|0|0|0\n");
        EXPECT_EQ(history_rows(), 1);
    }
}

TEST_F(Gstr2bImport, NeedsTheImportRight) {
    std::string asked;
    // The hook refuses by throwing, and the import has to let that exception through to its
    // caller. Keeping the name shows which right was asked for.
    b.rights_check = [&](const std::string& right) {
        asked = right;
        throw std::runtime_error("Your role cannot import data");
    };
    EXPECT_THROW(gst::import_gstr2b(b, g2b_file("042026", R"({"inum":"A"})")), std::runtime_error);
    EXPECT_EQ(asked, "import_data");
    // Taken off again because it refuses whatever right it is asked about and holds a reference to
    // a local variable of this test.
    b.rights_check = nullptr;
    EXPECT_TRUE(gst::itc_2b_rows(b, "").empty());
}

TEST_F(Gstr2bImport, AFailedInsertUndoesThePeriodAndLeavesNoHistory) {
    ASSERT_EQ(gst::import_gstr2b(b, g2b_file("042026", R"({"inum":"KEEP"})")), 1);
    // A trigger of the test's own refuses the second invoice of the new file.
    db::exec_sql(b.db, "CREATE TEMP TRIGGER g2b_refuse BEFORE INSERT ON itc_2b WHEN NEW.inv_no='BAD' "
                   "BEGIN SELECT RAISE(ABORT,'refused'); END");
    // By the time BAD is refused, the old April rows may be gone and invoice A may be in.
    // RAISE(ABORT) undoes only the statement that failed, so the import must roll back its whole
    // transaction for KEEP to be there again.
    EXPECT_THROW(gst::import_gstr2b(b, g2b_file("042026", R"({"inum":"A"},{"inum":"BAD"})")), std::runtime_error);
    EXPECT_EQ(stored("042026"), "27AAACB1111C1Z5|KEEP|0|0|0|0|0|0|0\n");
    EXPECT_EQ(history_rows(), 1);
}

// A company registered as 27AAPFU0939F1ZV with its own April statement of
// three invoices, and the statements that are not its own.
class Gstr2bOwnStatement : public Gstr2bImport {
public:
    static constexpr const char* kOwn = "27AAPFU0939F1ZV";
    // The order matters: the base class makes the company, the GSTIN is saved next, and only then
    // is April imported, because the import compares the statement's GSTIN with the company's.
    // Tests built on this start with three rows and one history entry.
    void SetUp() override {
        Gstr2bImport::SetUp();
        CompanyInfo info = b.company;
        info.state = "Maharashtra";
        info.gstin = kOwn;
        b.save_company(info);
        ASSERT_EQ(gst::import_gstr2b(b, statement(kOwn, "042026",
                                                  R"({"inum":"A1","dt":"03-04-2026","val":1180},)"
                                                  R"({"inum":"A2","dt":"09-04-2026","val":2360},)"
                                                  R"({"inum":"A3","dt":"21-04-2026","val":590})")),
                  3);
    }
    // A statement as the portal gives it: the recipient's GSTIN and the period in the data object.
    static std::string statement(const std::string& gstin, const std::string& period, const std::string& invoices) {
        // Unlike g2b_file, this names the recipient, which is what brings the comparison with the
        // company's GSTIN into play.
        return R"({"chksum":"x","data":{"gstin":")" + gstin + R"(","rtnprd":")" + period +
               R"(","docdata":{"b2b":[{"ctin":"24AAACB2222C1Z3","trdnm":"Gujarat Steel","inv":[)" + invoices + "]}]}}}";
    }
    struct Refusal {
        const char* name;
        std::string text;
        const char* message;
    };
    // Shared by the test that reads the rows back and the one that compares whole dumps, so a case
    // added here is checked both ways. Messages are given in full and compared exactly.
    static std::vector<Refusal> refusals() {
        // A well-formed invoice, so that a refusal can only come from the GSTIN or the period of
        // the statement around it.
        const std::string one = R"({"inum":"G-77","dt":"10-04-2026","val":5900})";
        return {
            {"another taxpayer's April", statement("24AAACG1111G1ZG", "042026", one),
             "This GSTR-2B is for GSTIN 24AAACG1111G1ZG, not for this company (27AAPFU0939F1ZV)"},
            {"another taxpayer at the root", R"({"gstin":"24AAACG1111G1ZG","rtnprd":"052026","docdata":{"b2b":[]}})",
             "This GSTR-2B is for GSTIN 24AAACG1111G1ZG, not for this company (27AAPFU0939F1ZV)"},
            {"March 2019, before the books", statement(kOwn, "032019", one),
             "This GSTR-2B is for 03-2019, before this company's books begin (1-Apr-26)"},
            {"a period that is no month", statement(kOwn, "132026", one),
             "The return period of this GSTR-2B (132026) is not a month MMYYYY"},
        };
    }
};

TEST_F(Gstr2bOwnStatement, OtherTaxpayersAndPeriodsOutsideTheBooksRefused) {
    const std::string april = stored("042026");
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        try {
            gst::import_gstr2b(b, c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& ex) {
            EXPECT_EQ(std::string(ex.what()), c.message);
        }
        EXPECT_EQ(stored("042026"), april);
        // Counts over all periods, because most of these files name another month, and a row
        // stored there would not show in April.
        EXPECT_EQ(count("SELECT COUNT(*) FROM itc_2b"), 3);
        EXPECT_EQ(history_rows(), 1);
    }
    // Its own GSTIN in small letters is its own; May is added beside April.
    EXPECT_EQ(gst::import_gstr2b(b, statement("27aapfu0939f1zv", "052026", R"({"inum":"M1","dt":"02-05-2026"})")), 1);
    // May came in under the same GSTIN written in small letters, and April still has to read as it
    // did at the start.
    EXPECT_EQ(stored("042026"), april);
}

using Gstr2bSqlite = Gstr2bImport;
using Gstr2bOwnSqlite = Gstr2bOwnStatement;

// The company file as sqlite3 dumps it is the same before and after each refusal.
TEST_F(Gstr2bOwnSqlite, RefusalsLeaveTheCompanyFileAsItWas) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    // The sqlite3 program opens the file on its own while the company is still open here, so it
    // sees only what has been committed.
    const auto dump = [&] {
        const testsupport::CommandRun run = testsupport::run_command("sqlite3 '" + path + "' .dump");
        // A fatal ASSERT cannot be used in a lambda that returns a value, so a failed run is
        // recorded here and the test goes on.
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    };
    const std::string before = dump();
    // Shows that the dump really holds the April invoices; otherwise two empty dumps would be
    // equal and prove nothing.
    ASSERT_NE(before.find("'A3'"), std::string::npos);
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(gst::import_gstr2b(b, c.text), std::runtime_error);
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(Gstr2bSqlite, CompanyFileWithTheTableIsAllowedAndSqliteReadsIt) {
    ASSERT_EQ(gst::import_gstr2b(
                  b, g2b_file("042026", R"({"inum":"inv/0012-a","dt":"31-02-2026","val":"1180.50","items":[{"txval":1000.5,"igst":180}]})")),
              1);
    // The table and its index are the GST module's own: the schema check
    // allows them once the module has installed itself.
    gst::install();
    EXPECT_EQ(company_file_refusal(b.db.handle()), "");
    // One of the two is itc_2b_match, which the query plan at the end has to name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='itc_2b'"), 2);
    // Closed before the other program reads the file, so that nothing is still pending on this
    // connection.
    b.db.close();

    // Comes after the schema checks, so those are still made on a machine that has no sqlite3
    // program.
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    const testsupport::CommandRun run = testsupport::run_command(
        "sqlite3 -separator '|' '" + path +
        "' \"SELECT period,gstin,name,inv_no,inv_norm,date,value,taxable,igst,cgst,sgst,cess FROM itc_2b; "
        "EXPLAIN QUERY PLAN SELECT id FROM itc_2b WHERE gstin='x' AND inv_norm='y';\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // The number is stored twice: as the supplier wrote it, and normalised for matching. The
    // impossible date is 0, and 1000.5 is 100050 paise.
    EXPECT_NE(run.output.find("042026|27AAACB1111C1Z5|Bharat Steel|inv/0012-a|INV0012A|0|118050|100050|18000|0|0|0\n"),
              std::string::npos)
        << run.output;
    // A search by supplier and normalised number must use both columns of the index and not scan
    // the table. The text begins at INDEX, so it fits whether or not sqlite calls the index
    // covering.
    EXPECT_NE(run.output.find("INDEX itc_2b_match (gstin=? AND inv_norm=?)"), std::string::npos) << run.output;
}

}  // namespace
