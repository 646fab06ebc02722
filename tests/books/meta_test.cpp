// The meta store, the data version, feature switches, invoice extra lines and
// saving the company settings.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "books/books.h"
#include "books/schema.h"
#include "books/sync_log.h"
#include "books_test_util.h"
#include "tests/support/test_support.h"

namespace {

// Each test runs against a company database of its own, built in a temporary folder and opened
// through Books. The tests then change rows by SQL or by set_meta and check what Books answers
// from the meta table, from its loaded masters and from the settings it holds in company. Rows
// written by SQL reach the masters after load_masters, so ledger and extra both call it. The
// save_company tests compare the held settings, the stored rows and a second Books that opens the
// same path.
class Meta : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.str("books.db");
        bt::make_company(path);
        b.open_company(path);
    }
    std::int64_t group(const char* name) { return b.group_id_by_name(name); }
    void ledger(const std::string& name, std::int64_t grp, const std::string& duty_head = "", int roundoff = 0) {
        db::Statement st(b.db, "INSERT INTO ledgers(name,grp,duty_head,roundoff) VALUES(?,?,?,?)");
        st.bind_text(name).bind_int(grp).bind_text(duty_head).bind_int(roundoff);
        st.run();
        b.load_masters();
    }
    // Returns a copy, so the result does not depend on the list it was found in. An unknown key
    // records a failure and hands back a default record, which lets the test run on to its other
    // checks.
    InvoiceExtra extra(const std::string& key) {
        b.load_masters();
        for (const InvoiceExtra& e : b.invoice_extras())
            if (e.key == key) return e;
        ADD_FAILURE() << "no extra " << key;
        return {};
    }

    // Members are destroyed in reverse order, so b goes before tmp and lets go of the database
    // before the folder object does.
    testsupport::TempDir tmp;
    std::string path;
    Books b;
};

TEST_F(Meta, GetAndSet) {
    EXPECT_EQ(b.get_meta("nothing", "dflt"), "dflt");
    // The row exists but holds NULL. The default stands in for a missing row only, so this key
    // must not answer "dflt".
    exec_sql(b.db, "INSERT INTO meta(k,v) VALUES('nullkey',NULL)");
    EXPECT_EQ(b.get_meta("nullkey", "dflt"), "");
    b.set_meta("city", "Jaipur");
    b.set_meta("city", "Ajmer");
    EXPECT_EQ(b.get_meta("city"), "Ajmer");
    // The second set_meta for a key replaces the first value and adds no second row.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM meta WHERE k='city'"), 1);
    // Keys and values are values: quotes and semicolons go in as they are.
    b.set_meta("it's; DROP TABLE meta", "a'b");
    EXPECT_EQ(b.get_meta("it's; DROP TABLE meta"), "a'b");
}

TEST_F(Meta, SetJoinsTheCallersSavepoint) {
    {
        // tx goes out of scope without a commit, so its work is rolled back. set_meta must not
        // commit on its own, or "Jaipur" would survive the block.
        db::Transaction tx(b.db);
        b.set_meta("city", "Jaipur");
    }
    EXPECT_EQ(b.get_meta("city", "none"), "none");
}

TEST_F(Meta, DataVersion) {
    EXPECT_EQ(b.data_version(), 2);
    b.mark_data_version();
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(b.get_meta("cfg.data_ver"), std::to_string(current_data_version));
    // The version is read from the leading digits of the text. With none, as in "damaged", it is
    // 0, and "4x" gives 4.
    b.set_meta("cfg.data_ver", "damaged");
    EXPECT_EQ(b.data_version(), 0);
    b.set_meta("cfg.data_ver", "4x");
    EXPECT_EQ(b.data_version(), 4);
}

TEST_F(Meta, FeatureSwitches) {
    // Neither switch has been stored yet, so these are the built-in defaults, and they differ by
    // feature: discount is off, billwise is on.
    EXPECT_FALSE(feature_on(b, "discount"));
    EXPECT_TRUE(feature_on(b, "billwise"));
    EXPECT_TRUE(party_bal_on(b));
    // Once a value is stored, the default of on no longer helps: nothing but an exact "1" counts
    // as on. "01" and "1 " are both off.
    for (const char* v : {"0", "yes", "01", "1 ", ""}) {
        b.set_meta("f_billwise", v);
        EXPECT_FALSE(feature_on(b, "billwise")) << "'" << v << "'";
    }
    b.set_meta("f_discount", "1");
    EXPECT_TRUE(feature_on(b, "discount"));
    b.set_meta("f_party_bal", "0");
    EXPECT_FALSE(party_bal_on(b));
}

TEST_F(Meta, InvoiceExtrasComeInTheirOrderWithTheirDefaults) {
    const auto extras = b.invoice_extras();
    // An assert and not an expect, because the loop below indexes eight entries.
    ASSERT_EQ(extras.size(), 8u);
    const char* keys[] = {"discount", "labour", "freight", "cgst", "sgst", "igst", "cess", "roundoff"};
    const char* captions[] = {"Discount", "Labour / Wages", "Freight / Transport", "CGST",
                              "SGST / UTGST", "IGST", "GST Cess", "Round Off"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(extras[i].key, keys[i]);
        EXPECT_EQ(extras[i].caption, captions[i]);
        // The first three lines start switched off and are not worked out. From index 3, cgst, to
        // index 7, roundoff, they start switched on and are worked out. No ledger fits any line
        // yet, so each ledger id is 0.
        EXPECT_EQ(extras[i].enabled, i >= 3);
        EXPECT_EQ(extras[i].worked_out, i >= 3);
        EXPECT_EQ(extras[i].ledger, 0);
    }
    // The switch for a line is stored under "inv_" and its key, and like the feature switches it
    // takes only an exact "1" as on.
    for (const char* v : {"yes", "01", "1 "}) {
        b.set_meta("inv_discount", v);
        EXPECT_FALSE(extra("discount").enabled) << v;
    }
    b.set_meta("inv_discount", "1");
    EXPECT_TRUE(extra("discount").enabled);
    b.set_meta("inv_cgst", "0");
    EXPECT_FALSE(extra("cgst").enabled);
}

TEST_F(Meta, ChargeLinesFindTheirLedgerByGroupAndWord) {
    ledger("Freight & Cartage Outward", group("Direct Expenses"));
    EXPECT_EQ(extra("freight").ledger, b.ledger_by_name("Freight & Cartage Outward")->id);
    // The name still holds the word, but the ledger now sits under Sundry Creditors, so the
    // freight line loses it. Word and group must both fit.
    exec_sql(b.db, "UPDATE ledgers SET grp=(SELECT id FROM groups WHERE name='Sundry Creditors') "
                   "WHERE name='Freight & Cartage Outward'");
    b.load_masters();
    EXPECT_EQ(extra("freight").ledger, 0);

    // The reverse case: the group fits, but the name has no word for labour, so the line stays
    // without a ledger until "Labour Charges" is added.
    ledger("Staff Welfare", group("Indirect Expenses"));
    EXPECT_EQ(extra("labour").ledger, 0);
    ledger("Labour Charges", group("Indirect Expenses"));
    EXPECT_EQ(extra("labour").ledger, b.ledger_by_name("Labour Charges")->id);

    // A sub-group counts; punctuation inside the word is dropped.
    exec_sql(b.db, "INSERT INTO groups(name,parent,nature) VALUES('Selling Costs',"
                   "(SELECT id FROM groups WHERE name='Indirect Incomes'),'I')");
    b.load_masters();
    // Without its hyphen "Dis-count" reads as "discount". The group fits through its parent,
    // Indirect Incomes.
    ledger("Dis-count Allowed", group("Selling Costs"));
    EXPECT_EQ(extra("discount").ledger, b.ledger_by_name("Dis-count Allowed")->id);
}

TEST_F(Meta, TaxLinesTakeTheFirstLedgerInListOrder) {
    // B is inserted before A, yet A is expected below, so the choice follows the order of the
    // loaded list and not the order of insertion.
    ledger("Output CGST B", group("Duties & Taxes"), "CGST");
    ledger("Output CGST A", group("Duties & Taxes"), "CGST");
    ledger("Output SGST", group("Duties & Taxes"), "SGST");
    ledger("Output IGST", group("Duties & Taxes"), "IGST");
    ledger("Cess", group("Duties & Taxes"), "Cess");
    // This ledger has no duty head. It sets the roundoff column to 1 instead.
    ledger("Rounding", group("Indirect Expenses"), "", 1);
    EXPECT_EQ(extra("cgst").ledger, b.ledger_by_name("Output CGST A")->id);
    EXPECT_EQ(extra("sgst").ledger, b.ledger_by_name("Output SGST")->id);
    EXPECT_EQ(extra("igst").ledger, b.ledger_by_name("Output IGST")->id);
    EXPECT_EQ(extra("cess").ledger, b.ledger_by_name("Cess")->id);
    EXPECT_EQ(extra("roundoff").ledger, b.ledger_by_name("Rounding")->id);
}

// ---------------------------------------------------------------------------
// Saving the company settings.

CompanyInfo sample_info() {
    // Several values differ on purpose from what opening fills in for a missing key: inventory
    // off, Composition for Regular, Quarterly for Monthly and a rate of 0.5 for 1.0. A setting
    // that was not saved would therefore show after reopening.
    CompanyInfo c;
    c.name = "Shree Traders";
    c.mailing = "Shree Traders Pvt Ltd";
    c.address = "12 Station Road";
    c.state = "Rajasthan";
    c.country = "India";
    c.pin = "302001";
    c.phone = "9876543210";
    c.email = "a@b.in";
    c.gstin = "08ABCDE1234F1Z5";
    c.pan = "ABCDE1234F";
    c.fy_from = 20250401;
    c.books_from = 20250601;
    c.f_inventory = false;
    c.gst_reg_type = "Composition";
    c.gst_period = "Quarterly";
    c.tan = "JPRS12345A";
    c.cin = "U12345RJ2020PTC000001";
    c.gst_from = 20250701;
    c.gst_reg_hist = "20250401=Regular;20250701=Composition";
    c.gst_comp_rate = 0.5;
    c.proprietor = "Ram";
    c.city = "Jaipur";
    c.branch = "Main";
    c.business_id = "B-1";
    c.sync_company = "77";
    c.mb_group = "Family";
    return c;
}

TEST_F(Meta, SaveCompanyWritesTheSettingsAndTakesThem) {
    std::string asked;
    // The check receives the name of the right and allows it by returning. A refusal is made by
    // throwing.
    b.rights_check = [&](const std::string& right) { asked = right; };
    CompanyInfo info = sample_info();
    info.db_path = "/elsewhere/books.db";
    b.save_company(info);
    EXPECT_EQ(asked, "alter_company");
    EXPECT_EQ(b.company.db_path, path);  // the open company does not move
    EXPECT_EQ(b.company.sync_company, "77");
    EXPECT_EQ(b.company.gst_comp_rate, 0.5);
    // Seven keys are asked for and five rows come back: sync_company and mb_group are not written
    // to meta. The flag is stored as 0 and the rate as plain text, 0.5.
    EXPECT_EQ(bt::rows(b.db, "SELECT k||'='||v FROM meta WHERE k IN ('f_inventory','gst_comp_rate','books_from',"
                             "'gst_from','name','sync_company','mb_group') ORDER BY k"),
              "books_from=20250601\nf_inventory=0\ngst_comp_rate=0.5\ngst_from=20250701\nname=Shree Traders\n");
    // Reopening reads back what was saved.
    Books again;
    again.open_company(path);
    const CompanyInfo& c = again.company;
    EXPECT_EQ(c.name, info.name);
    EXPECT_EQ(c.mailing, info.mailing);
    EXPECT_EQ(c.gstin, info.gstin);
    EXPECT_EQ(c.fy_from, 20250401);
    EXPECT_EQ(c.books_from, 20250601);
    EXPECT_FALSE(c.f_inventory);
    EXPECT_EQ(c.gst_reg_type, "Composition");
    EXPECT_EQ(c.gst_period, "Quarterly");
    EXPECT_EQ(c.gst_reg_hist, info.gst_reg_hist);
    EXPECT_EQ(c.gst_comp_rate, 0.5);
    EXPECT_EQ(c.business_id, "B-1");
    // The saving object held "77" in memory, but nothing was stored, so a fresh open finds no
    // value.
    EXPECT_EQ(c.sync_company, "");
}

TEST_F(Meta, ACompositionRateOfZeroIsStoredEmptyAndReadsBackAsZero) {
    CompanyInfo info = sample_info();
    info.gst_comp_rate = 0;
    b.save_company(info);
    // The fallback "absent" tells a stored key from a missing one. The difference matters, since a
    // missing rate opens as 1.0 and would turn a saved zero into one percent.
    EXPECT_EQ(b.get_meta("gst_comp_rate", "absent"), "");
    Books again;
    again.open_company(path);
    EXPECT_EQ(again.company.gst_comp_rate, 0.0);
}

TEST_F(Meta, ARefusedRightWritesNothing) {
    b.rights_check = [](const std::string&) { throw std::runtime_error("Your role (Clerk) cannot alter the company"); };
    // The dump and the held name together show that the right is asked before the database or the
    // settings in memory are touched.
    const std::string before = bt::dump(b.db);
    const std::string old_name = b.company.name;
    EXPECT_THROW(b.save_company(sample_info()), std::runtime_error);
    EXPECT_EQ(bt::dump(b.db), before);
    EXPECT_EQ(b.company.name, old_name);
}

TEST_F(Meta, AFailingWriteLeavesNoKeyAndKeepsTheHeldSettings) {
    // The trigger makes one key of the many fail. RAISE(ABORT) undoes only its own statement, so
    // keys written before city disappear only if save_company wraps the whole save in one
    // transaction.
    exec_sql(b.db, "CREATE TRIGGER no_city BEFORE INSERT ON meta WHEN NEW.k='city' "
                   "BEGIN SELECT RAISE(ABORT,'city refused'); END;");
    const std::string before = bt::rows(b.db, "SELECT k,v FROM meta ORDER BY k");
    // The outbox is compared as well, so a failed save must not leave a queued change behind.
    const std::int64_t outbox = outbox_count(b);
    EXPECT_THROW(b.save_company(sample_info()), std::runtime_error);
    EXPECT_EQ(bt::rows(b.db, "SELECT k,v FROM meta ORDER BY k"), before);
    EXPECT_EQ(outbox_count(b), outbox);
    // The held settings change only when the save succeeds, so the name given by make_company is
    // still there.
    EXPECT_EQ(b.company.name, "Test Traders");
}

}  // namespace
