// Opening a company: the file check, the settings, the working date, the
// built-in masters topped up, and the masters loaded with their defaults.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "books/books.h"
#include "books/sync_log.h"
#include "books_test_util.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::TempDir;

// Prepares files in a temporary folder, often altering them through a plain connection first, then
// opens them with open_company and checks the result. The accepted files show how settings, the
// working date, built-in units and voucher types, and masters are filled in. The refused files
// must keep their bytes, and the company already open must stay usable. For those cases open_error
// turns the runtime_error into its message, and a successful open into "(no error)", so that a
// test can compare the exact text. Exceptions of other types pass through and fail the test.
std::string open_error(Books& b, const std::string& path) {
    try {
        b.open_company(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(OpenCompany, ReadsTheSettingsWithTheOpeningDefaults) {
    TempDir tmp;
    // The company number is taken from the folder that holds the file, so 10007/books.db gives
    // 10007.
    std::filesystem::create_directories(tmp.path() / "10007");
    const std::string path = tmp.str("10007/books.db");
    bt::make_company(path, "Shree Traders");
    Books b;
    b.open_company(path);
    EXPECT_EQ(b.company.name, "Shree Traders");
    EXPECT_EQ(b.company.db_path, path);
    EXPECT_EQ(b.db_path, path);
    EXPECT_EQ(b.company.number, 10007);
    // Absent keys open with the defaults of opening, not of the record.
    EXPECT_EQ(b.company.state, "");
    EXPECT_EQ(b.company.country, "");
    EXPECT_EQ(b.company.gst_reg_type, "Regular");
    EXPECT_EQ(b.company.gst_period, "Monthly");
    EXPECT_EQ(b.company.gst_comp_rate, 1.0);
    EXPECT_TRUE(b.company.f_inventory);
    EXPECT_EQ(b.company.books_from, 20260401);
    EXPECT_EQ(b.company.gst_from, 0);
}

TEST(OpenCompany, StoredValuesAreConvertedAsStored) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    {
        Books w;
        // Opens only the database, not the company, so the odd values are in place before any
        // settings are read. The block closes this connection before b opens the file.
        w.db.open(path);
        w.set_meta("f_inventory", "yes");
        w.set_meta("gst_comp_rate", "");
        w.set_meta("fy_from", "20250401junk");
        w.set_meta("gst_from", "abc");
        w.set_meta("state", "Gujarat");
    }
    Books b;
    b.open_company(path);
    // "yes" is not "1", so the flag is off, although a missing key would have given true.
    EXPECT_FALSE(b.company.f_inventory);
    // A key that is stored but empty converts to zero. The default of 1.0 is for a missing key
    // only.
    EXPECT_EQ(b.company.gst_comp_rate, 0.0);
    // Dates are read from their leading digits: "20250401junk" gives 20250401, and "abc" has none
    // and gives 0.
    EXPECT_EQ(b.company.fy_from, 20250401);
    EXPECT_EQ(b.company.gst_from, 0);
    EXPECT_EQ(b.company.state, "Gujarat");
    // A folder name that is not a number gives number 0.
    EXPECT_EQ(b.company.number, 0);
}

TEST(OpenCompany, WorkingDateComesFromTodayThenTheLatestVoucherThenTheBooksBeginning) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    {
        Books b;
        b.open_company(path);
        // With no stored "today" and no vouchers, the date falls back to the beginning of the
        // books.
        EXPECT_EQ(b.working_date, 20260401);
        // The later date is inserted first, so 20260615 is found only if the highest date is taken
        // and not that of the last row.
        exec_sql(b.db,
                 "INSERT INTO vouchers(vtype,date) VALUES((SELECT MIN(id) FROM vtypes),20260615),"
                 "((SELECT MIN(id) FROM vtypes),20260510)");
    }
    {
        Books b;
        b.open_company(path);
        EXPECT_EQ(b.working_date, 20260615);
        // The stored date wins over the latest voucher, 20260615, at the next opening.
        b.set_meta("today", "20260701");
    }
    Books b;
    b.open_company(path);
    EXPECT_EQ(b.working_date, 20260701);
}

TEST(OpenCompany, TopsUpTheBuiltInUnitsAndVoucherTypesOnceAndQueuesNothing) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    {
        db::Database d;
        d.open(path);
        // Emptied before the first opening, so a row counted in the outbox afterwards could only
        // have been queued by the opening itself.
        clear_outbox(d);
    }
    std::string after_first;
    {
        Books b;
        b.open_company(path);
        EXPECT_EQ(b.units.size(), 45u);
        EXPECT_EQ(b.vtypes.size(), 23u);
        EXPECT_EQ(outbox_count(b), 0);
        const Unit* kg = b.unit_by_symbol("KG");
        ASSERT_NE(kg, nullptr);
        EXPECT_EQ(kg->formal, "Kilograms");
        EXPECT_EQ(kg->decimals, 3);
        EXPECT_EQ(kg->uqc, "KGS");
        const VoucherType* pay = b.vtype_by_name("Payment");
        ASSERT_NE(pay, nullptr);
        // Payment is shortened to its first four letters, while Asset Purchase and Expense
        // Purchase below carry abbreviations of their own.
        EXPECT_EQ(pay->abbr, "Paym");
        EXPECT_TRUE(pay->single_entry);
        EXPECT_FALSE(b.vtype_by_name("Sales")->single_entry);
        const VoucherType* ap = b.vtype_by_name("Asset Purchase");
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->base, "Purchase");
        EXPECT_EQ(ap->abbr, "APur");
        EXPECT_EQ(ap->inv_mode, "Accounting Invoice");
        EXPECT_EQ(b.vtype_by_name("Expense Purchase")->abbr, "EPur");
        // The uid of a built-in row is a fixed prefix and the name in lower case, with dots and
        // spaces kept. It is not random, so the same name gives the same uid.
        EXPECT_EQ(bt::rows(b.db, "SELECT uid FROM units WHERE symbol='Sq.Ft'"), "sys-u-sq.ft\n");
        EXPECT_EQ(bt::rows(b.db, "SELECT uid FROM vtypes WHERE name='Credit Note'"), "sys-v-credit note\n");
        EXPECT_EQ(b.get_meta("seed_units"), "1");
        EXPECT_EQ(b.get_meta("seed_types2"), "1");
        // Taken after the first opening has added its rows and set its marks. The second opening
        // must give an identical dump, which shows that the top-up does not repeat or rewrite
        // anything.
        after_first = bt::dump(b.db);
    }
    {
        Books b;
        b.open_company(path);
        EXPECT_EQ(bt::dump(b.db), after_first);
        // A company that lost a base type gets it back; a deleted unit stays away.
        exec_sql(b.db, "DELETE FROM vtypes WHERE name='Journal'; DELETE FROM units WHERE symbol='Nos'");
    }
    Books b;
    b.open_company(path);
    // Both marks are already 1 at this opening, yet the two kinds differ: a missing base voucher
    // type is put back in spite of its mark, and a unit the user deleted is not.
    EXPECT_NE(b.vtype_by_name("Journal"), nullptr);
    EXPECT_EQ(b.unit_by_symbol("Nos"), nullptr);
}

TEST(OpenCompany, LoadsStoredTextsWithTheirLoadDefaults) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    {
        db::Database d;
        d.open(path);
        // Written by SQL so that NULL and empty columns reach the loader, which has to supply the
        // defaults checked below.
        exec_sql(d, R"SQL(
            INSERT INTO groups(name,nature,parent) VALUES('Odd','Expenses',0),('Blank','',0);
            INSERT INTO ledgers(name,grp,dep_method,address,dep_half) VALUES('Van',1,'',NULL,NULL);
            INSERT INTO ledgers(name,grp,dep_method) VALUES('Plant',1,'SLM');
            INSERT INTO items(name,kind,valuation,gst_app) VALUES('Soap','',NULL,NULL),('Repair','Services','FIFO',0);
            INSERT INTO vtypes(name,base,numbering) VALUES('Sales 2','Sales',NULL);
            INSERT INTO dims(dkind,name,status) VALUES('Tender','Bridge Work',NULL);
        )SQL");
    }
    Books b;
    b.open_company(path);
    // Only the first letter of the stored nature is kept, so "Expenses" becomes 'E'. An empty text
    // becomes the null character.
    EXPECT_EQ(b.group_by_name("Odd")->nature, 'E');
    EXPECT_EQ(b.group_by_name("Blank")->nature, '\0');
    const Ledger* van = b.ledger_by_name("Van");
    EXPECT_EQ(van->dep_method, "WDV");
    EXPECT_EQ(van->address, "");
    // A NULL flag loads as true. A stored 0 is respected, as gst_app shows for "Repair" below.
    EXPECT_TRUE(van->dep_half);
    EXPECT_EQ(b.ledger_by_name("Plant")->dep_method, "SLM");
    const StockItem* soap = b.item_by_name("Soap");
    EXPECT_EQ(soap->kind, "Goods");
    EXPECT_EQ(soap->valuation, "Avg. Cost");
    EXPECT_TRUE(soap->gst_app);
    EXPECT_EQ(b.item_by_name("Repair")->kind, "Services");
    EXPECT_FALSE(b.item_by_name("Repair")->gst_app);
    EXPECT_EQ(b.vtype_by_name("Sales 2")->numbering, "Automatic");
    EXPECT_EQ(b.dim_by_name("Tender", "Bridge Work")->status, "");
    // Groups load by sort key, then name.
    ASSERT_GE(b.groups.size(), 3u);
    EXPECT_EQ(b.groups[0].name, "Blank");
    EXPECT_EQ(b.groups[1].name, "Odd");
    EXPECT_EQ(b.groups[2].name, "Capital Account");
}

TEST(OpenCompany, AWorkingPlaceThatNoLongerExistsIsReset) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    Books b;
    b.open_company(path);
    exec_sql(b.db, "INSERT INTO dims(id,dkind,name) VALUES(3,'Branch','Jaipur'),(9,'Tender','Bridge Work')");
    b.load_masters();
    // Id 9 is a Tender and id 3 a Branch, each put in the other's place. Both survive the reload
    // because the check asks only whether a dims row with that id exists.
    b.working_branch = 9;  // the kind is not compared
    b.working_tender = 3;
    b.load_masters();
    EXPECT_EQ(b.working_branch, 9);
    EXPECT_EQ(b.working_tender, 3);
    // Only the place that pointed at the deleted row is reset to 0. The other keeps its value.
    exec_sql(b.db, "DELETE FROM dims WHERE id=9");
    b.load_masters();
    EXPECT_EQ(b.working_branch, 0);
    EXPECT_EQ(b.working_tender, 3);
    // No dims row has the id -1, but the reload leaves it alone, so a change to the check must not
    // treat it as a lost place.
    b.working_branch = -1;
    b.load_masters();
    EXPECT_EQ(b.working_branch, -1);
}

TEST(OpenCompany, OpeningAnotherCompanyReplacesEverything) {
    TempDir tmp;
    const std::string a = tmp.str("a.db"), c = tmp.str("c.db");
    bt::make_company(a, "Alpha");
    bt::make_company(c, "Charlie");
    {
        db::Database d;
        d.open(a);
        exec_sql(d, "INSERT INTO ledgers(name,grp) VALUES('Only In Alpha',0)");
    }
    Books b;
    b.open_company(a);
    ASSERT_NE(b.ledger_by_name("Only In Alpha"), nullptr);
    // Planted by hand so that there is something to clear. An entry kept from Alpha would carry
    // its highest number, 7, over to Charlie.
    b.vno_cache[1].highest = 7;
    b.open_company(c);
    EXPECT_EQ(b.company.name, "Charlie");
    EXPECT_EQ(b.ledger_by_name("Only In Alpha"), nullptr);
    EXPECT_TRUE(b.vno_cache.empty());
}

// Files that are not company databases are refused with a clear message and
// left as they were.
TEST(OpenCompany, RefusesFilesThatAreNotCompanyDatabases) {
    TempDir tmp;
    struct Case {
        const char* name;
        // Held as std::string because the contents include zero bytes, which would end a C string
        // early.
        std::string bytes;
    };
    std::string noise;
    // The bytes come from a formula, so every run uses the same file: i = 0 gives 13, and i = 1
    // gives 7932, whose low byte is 252.
    for (int i = 0; i < 5000; ++i) noise += static_cast<char>((i * 7919 + 13) & 0xff);
    // The explicit length of 16 keeps the zero byte that ends the SQLite header text. The file
    // therefore starts like a real database and goes wrong only after that.
    const std::string half_header = std::string("SQLite format 3\0", 16) + noise;
    const Case cases[] = {{"empty.db", ""}, {"noise.db", noise}, {"short.db", "SQLite"}, {"damaged.db", half_header}};
    const std::string company = tmp.str("good.db");
    bt::make_company(company, "Good");
    Books b;
    // A good company is opened first, so that each refusal below happens while another company is
    // open. The last checks of the test rely on this.
    b.open_company(company);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.str(c.name);
        testsupport::write_file(path, c.bytes);
        EXPECT_EQ(open_error(b, path), path + " is not a company database");
        // The refusal must come before anything is written: the bytes stay the same and no
        // write-ahead file appears beside them.
        EXPECT_EQ(testsupport::read_file(path), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
    // An SQLite database of something else.
    const std::string other = tmp.str("other.db");
    {
        db::Database d;
        d.open(other);
        // With this journal mode the whole database is in the main file once it is closed, so
        // comparing that one file is enough.
        exec_sql(d, "PRAGMA journal_mode=DELETE; CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('x')");
    }
    const std::string before = testsupport::read_file(other);
    EXPECT_EQ(open_error(b, other), other + " is not a company database");
    EXPECT_EQ(testsupport::read_file(other), before);
    // No file, or a folder.
    EXPECT_EQ(open_error(b, tmp.str("missing.db")), "cannot open " + tmp.str("missing.db"));
    // SQLite can create a file that is missing when it opens it. A mistyped path must not leave an
    // empty database behind.
    EXPECT_FALSE(std::filesystem::exists(tmp.str("missing.db")));
    EXPECT_EQ(open_error(b, tmp.str()), "cannot open " + tmp.str());
    // The company that was open stays open.
    EXPECT_EQ(b.company.name, "Good");
    EXPECT_NE(b.ledger_by_name("Cash"), nullptr);
    EXPECT_EQ(b.get_meta("name"), "Good");
}

// A function the program never registers for itself, and that is not marked
// safe for use inside the schema.
int probe_calls = 0;
// Counts its calls, so a test can tell whether SQL stored in a file was run. The result, 1, has no
// further use.
void probe(sqlite3_context* ctx, int, sqlite3_value**) {
    ++probe_calls;
    sqlite3_result_int(ctx, 1);
}
// Has the signature SQLite expects of an automatic extension and adds kp_probe, with no arguments,
// to the connection it is given.
int register_probe(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    return sqlite3_create_function(db, "kp_probe", 0, SQLITE_UTF8, nullptr, probe, nullptr, nullptr);
}

TEST(OpenCompany, AHandedOverFileWhoseTriggersAndViewsCallAFunctionIsRefusedWithoutRunningThem) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    // From here on every new connection in the process gets kp_probe, including the one Books
    // opens. Without this the calls could fail merely because the function is unknown.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(register_probe));
    {
        db::Database d;
        d.open(path);
        // The trigger would fire on any update of sync_ctl and the view whenever it is read, so an
        // opening that did either before checking the schema would raise the count.
        exec_sql(d,
                 "CREATE TABLE probe_log(x);"
                 "CREATE TRIGGER t_probe AFTER UPDATE ON sync_ctl BEGIN INSERT INTO probe_log SELECT kp_probe(); "
                 "END;"
                 "CREATE VIEW v_probe AS SELECT kp_probe() AS x;");
    }
    const std::string before = testsupport::read_file(path);
    // Reset after the file is prepared, so that the count covers the opening alone.
    probe_calls = 0;
    Books b;
    EXPECT_EQ(open_error(b, path), "This company file holds a trigger that KestoPlen does not make: t_probe");
    EXPECT_EQ(probe_calls, 0);
    EXPECT_EQ(testsupport::read_file(path), before);
    {
        // The same file on a plain connection would have run it.
        db::Database d;
        d.open(path);
        // Shows that the probe works, so the zero above means that nothing ran and not that the
        // function was out of reach.
        exec_sql(d, "SELECT * FROM v_probe");
        EXPECT_EQ(probe_calls, 1);
    }
    // The registration belongs to the whole process, so it is taken back here to keep kp_probe out
    // of the connections of later tests.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(register_probe));
}

TEST(OpenCompany, AnOpenCompanyDoesNotTrustItsSchemaAndItsOwnTriggersWork) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    Books b;
    b.open_company(path);
    // With this setting off, SQLite lets triggers and views call only functions that are marked as
    // harmless.
    EXPECT_EQ(db::query_int(b.db, "PRAGMA trusted_schema"), 0);
    // The program's own triggers still work.
    exec_sql(b.db, "INSERT INTO items(name) VALUES('Soap')");
    // The insert gives no uid, so the 32 characters were filled in by a trigger, which must go on
    // working under the stricter setting.
    EXPECT_EQ(db::query_int(b.db, "SELECT length(uid) FROM items WHERE name='Soap'"), 32);
}

}  // namespace
