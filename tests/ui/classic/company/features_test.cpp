// The company features form (F11) and its GST details sub-form: starting
// values, rows shown and hidden, the GST details round trip, the save's
// refusals and that a failing save leaves the old settings whole.
#include "books/books.h"
#include "tests/ui/classic/company/company_fixture.h"
#include "ui/classic/company_features.h"

namespace company_test {
namespace {

// Checks the features form as a map of values from which its rows are rebuilt, and the save that
// carries those values into the company and its meta table. Tests set values directly or send
// keys, rebuild, and ask which rows exist. The GST details form works on a settings map shared
// with its opener: accepting it updates the summary on the features form, and a second Ctrl+A
// there saves the whole. Each test starts with a newly opened "Om Traders".
class FeaturesTest : public CompanyTest {
protected:
    void SetUp() override { open_company("Om Traders"); }
    classic::FeatForm& features() {
        app().push(classic::make_features(app()));
        auto* f = h.top<classic::FeatForm>();
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The
        // reference is to the form on the screen stack, so the tests stop using it once that form
        // has closed.
        EXPECT_NE(f, nullptr);
        return *f;
    }
    bool shown(FormEditor& f, const std::string& key) {
        // Rows follow the values only after a rebuild, so a value set just before would otherwise
        // be judged by the old rows. A negative index means that the row is absent.
        f.rebuild();
        return f.find_cell(key) >= 0;
    }
};

TEST_F(FeaturesTest, StartingValuesOfACompanyWithoutSwitches) {
    // An underscore in LIKE matches any character, so it is escaped to limit the deletion to keys
    // that start with "f_". With those rows gone the form must fall back on its defaults, except
    // for inventory, whose stored row stays.
    db::exec_sql(app().books.db, "DELETE FROM meta WHERE k LIKE 'f!_%' ESCAPE '!' AND k<>'f_inventory'");
    classic::FeatForm& f = features();
    EXPECT_EQ(f.title_text, "Company Features - Om Traders");
    for (const char* on : {"billwise", "costcentre", "gst", "branches", "tenders", "partybal", "inventory"})
        EXPECT_EQ(f.values[on], "Yes") << on;
    for (const char* off : {"discount", "tds", "tcs", "toby", "gstset", "gstrates"}) EXPECT_EQ(f.values[off], "No") << off;
    EXPECT_EQ(f.values["gstinfo"], "Regular  (no GSTIN)  Rajasthan");
    EXPECT_EQ(f.values["inv_discount"], "No");
    EXPECT_EQ(f.values["inv_cgst"], "Yes");
    const FormField* last = &f.fields.back();
    EXPECT_EQ(last->label, "Use Round Off (worked out)");
    // The invoice lines close the form: counting from size - 8 to the last field gives eight rows,
    // and the first of them carries the heading.
    EXPECT_EQ(f.fields[f.fields.size() - 8].label, "Use Discount (amount typed)");
    EXPECT_EQ(f.fields[f.fields.size() - 8].heading, "Lines in every invoice");
}

TEST_F(FeaturesTest, RowsFollowTheirSwitches) {
    classic::FeatForm& f = features();
    struct Case {
        const char* name;
        std::map<std::string, std::string> set;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {"no inventory hides its rows", {{"inventory", "No"}}, {"billwise"},
         {"godowns", "orders", "tracking", "rejections", "discount"}},
        {"no GST hides the GST rows and tax lines", {{"gst", "No"}}, {"inv_cess", "inv_roundoff"},
         {"gstset", "gstinfo", "gstrates", "rcm", "eco", "inv_cgst", "inv_sgst", "inv_igst"}},
        {"TCS alone shows TAN", {{"tcs", "Yes"}}, {"tan"}, {}},
        {"neither TDS nor TCS hides TAN", {{"tds", "No"}, {"tcs", "No"}}, {}, {"tan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> old = f.values;
        for (const auto& [k, v] : c.set) f.values[k] = v;
        for (const auto& k : c.shown) EXPECT_TRUE(shown(f, k)) << k;
        for (const auto& k : c.hidden) EXPECT_FALSE(shown(f, k)) << k;
        // Putting the values back keeps the cases apart, so inventory set to "No" in the first
        // does not hide rows in the next. The rows themselves catch up at the next call of
        // shown().
        f.values = old;
    }
}

TEST_F(FeaturesTest, GstDetailsRoundTripAndRegistrationHistory) {
    classic::FeatForm& f = features();
    f.values["gst"] = "Yes";
    f.rebuild();
    f.focus("gstset");
    h.script("y{ENTER}");
    // The field acts as a button: "Yes" opens the details form and the value drops back to "No",
    // ready for another use.
    EXPECT_EQ(f.values["gstset"], "No");
    FormEditor* g = form();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Company GST Details");
    EXPECT_FALSE(shown(*g, "regfrom"));
    EXPECT_FALSE(shown(*g, "comp"));
    EXPECT_FALSE(shown(*g, "hist"));
    // A GSTIN beginning 27 overwrites the chosen State.
    g->values["gstin"] = "27aapfu0939f1zv";
    // Writing into the map bypasses the keyboard, so the handler that would follow an edit is
    // called by hand.
    classic::gst_details_gstin_changed(*g, "gstin");
    EXPECT_EQ(g->values["state"], "Maharashtra");
    g->values["reg"] = "Composition";
    EXPECT_TRUE(shown(*g, "regfrom"));
    EXPECT_TRUE(shown(*g, "comp"));
    g->values["regfrom"] = "1-Jul-26";
    g->values["comp"] = "0";
    h.ctrl('A');  // no question
    ASSERT_EQ(h.app().top_screen(), &f);
    EXPECT_EQ(f.values["gstinfo"], "Composition  27AAPFU0939F1ZV  Maharashtra");
    EXPECT_EQ(f.cur_key, "gstrates");  // one field on, past the read-only summary
    h.ctrl('A');
    EXPECT_EQ(h.status(), "Features saved");
    const CompanyInfo& c = app().books.company;
    // Entries are joined by ";" and each is a start date, "|" and a type. 0 stands for the time
    // before any recorded change, and 1-Jul-26 becomes 20260701. The readable text ends a type on
    // the day before the next one starts, hence 30-Jun-26.
    EXPECT_EQ(c.gst_reg_hist, "0|Regular;20260701|Composition");
    EXPECT_EQ(c.gst_reg_type, "Composition");
    EXPECT_EQ(c.gst_comp_rate, 1.0);  // 0 is saved as 1
    EXPECT_EQ(c.gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(app().books.get_meta("gst_reg_hist"), "0|Regular;20260701|Composition");
    EXPECT_EQ(classic::reg_history_text(c.gst_reg_hist), "Regular till 30-Jun-26, Composition from 1-Jul-26");
    // The next opening shows the history and the composition rate, not the change date.
    classic::FeatForm& again = features();
    again.values["gst"] = "Yes";
    again.rebuild();
    again.focus("gstset");
    h.script("y{ENTER}");
    EXPECT_TRUE(shown(*form(), "hist"));
    EXPECT_TRUE(shown(*form(), "comp"));
    EXPECT_FALSE(shown(*form(), "regfrom"));
}

TEST_F(FeaturesTest, GstDetailsRefuseABadGstinAndLeaveTheMapAlone) {
    auto gst = std::make_shared<GstSettings>(GstSettings{{"state", "Goa"}, {"reg", "Regular"}});
    app().push(classic::gst_details_form(app(), gst));
    form()->values["gstin"] = "27AAPFU0939F1ZO";
    form()->values["state"] = "Delhi";
    h.ctrl('A');
    EXPECT_EQ(form()->error, "GSTIN '27AAPFU0939F1ZO' is invalid (check digit mismatch)");
    // The edits stay in the form's own values until it is accepted, so a refused Ctrl+A leaves
    // "Goa" in the shared map although the form says "Delhi".
    EXPECT_EQ((*gst)["state"], "Goa");
    form()->values["gstin"] = "35AAPFU0939F1ZV";  // 35 is not in the short code table
    classic::gst_details_gstin_changed(*form(), "gstin");
    EXPECT_EQ(form()->values["state"], "Delhi");
}

TEST_F(FeaturesTest, SaveRefusals) {
    struct Case {
        const char* name;
        const char* pan;
        const char* reg;
        const char* regfrom;
        const char* error;
        // Compared only when error is empty, which marks a case that must save; the refused cases
        // leave it null.
        const char* stored_pan;
    };
    const Case cases[] = {
        {"PAN with spaces and small letters", "abcde 1234 f", "Regular", "", "", "ABCDE1234F"},
        {"empty PAN", "", "Regular", "", "", ""},
        {"digit in the fifth place", "ABCD51234F", "Regular", "", "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)", nullptr},
        {"nine characters", "ABCDE1234", "Regular", "", "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)", nullptr},
        {"type changed without a date", "", "Composition", "someday", "Enter the date the new registration type applies from", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gst = std::make_shared<GstSettings>(GstSettings{
            {"state", "Rajasthan"}, {"reg", c.reg}, {"regfrom", c.regfrom}, {"period", "Monthly"}, {"from", "1-Apr-26"}});
        FormEditor f;
        classic::FeatForm& live = features();
        // Values are taken from a live form so that the PAN is the one field that differs. The
        // live form must also be on the stack, because a successful save pops it.
        f.values = live.values;
        f.values["pan"] = c.pan;
        if (*c.error) {
            try {
                classic::save_features(app(), f, *gst);
                ADD_FAILURE() << "saved";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            // A refused save leaves the live form open, so it is closed here, answering the
            // question if one appears; otherwise forms would pile up from case to case.
            h.press(plat::VK_ESCAPE);
            if (question()) h.type("y");
        } else {
            classic::save_features(app(), f, *gst);  // pops the live form
            // The order of the cases matters a little: the empty PAN comes after one that stored
            // ABCDE1234F, so it also shows that an empty value clears the old one.
            EXPECT_EQ(app().books.company.pan, c.stored_pan);
        }
    }
}

TEST_F(FeaturesTest, AFailingSaveKeepsTheOldSettingsWhole) {
    // The meta write of one switch fails half way through the save.
    db::exec_sql(app().books.db,
                 "CREATE TRIGGER fail_tenders BEFORE INSERT ON meta WHEN NEW.k='f_tenders' "
                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    // The fallback "absent" tells a missing row from a stored empty value, so a row newly written
    // by the failed save would be noticed.
    const std::string billwise = app().books.get_meta("f_billwise", "absent");
    classic::FeatForm& f = features();
    f.values["pan"] = "ABCDE1234F";
    // The switch is turned to the opposite of what is stored, "1" to "No" and anything else to
    // "Yes". Had it kept its value, the last check would pass even if the failed save had written
    // it.
    f.values["billwise"] = billwise == "1" ? "No" : "Yes";
    f.values["tenders"] = "No";
    h.ctrl('A');
    EXPECT_EQ(form(), &f);
    EXPECT_NE(f.error.find("disk is full"), std::string::npos) << f.error;
    // Both the company in memory and the meta table are checked, since a rollback in the database
    // alone would leave the new PAN in memory.
    EXPECT_EQ(app().books.company.pan, "");
    EXPECT_EQ(app().books.get_meta("pan", "absent"), "");
    EXPECT_EQ(app().books.get_meta("f_billwise", "absent"), billwise);
}

}  // namespace
}  // namespace company_test
