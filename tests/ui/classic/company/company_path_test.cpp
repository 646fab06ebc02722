// The whole road of the company screens typed as one key script in the
// headless App, the same keys the real program plays in
// company_script_test.sh: create, features and GST details, leave, create a
// second company, switch back, alter, delete by typing the name.
#include <filesystem>

#include "foundation/dates.h"
#include "tests/ui/classic/company/company_fixture.h"

namespace company_test {
namespace {

// Shared with company_script_test.sh (keep the two the same).
const char kScript[] =
    "%c"                                                      // Create Company
    "Script Co{ENTER}{ENTER}{ENTER}{ENTER}"                  // name, mailing, proprietor, address
    "Maharashtra{ENTER}{ENTER}{ENTER}Pune{ENTER}{ENTER}{ENTER}"  // State, country, pin, city, phone, e-mail
    "27AAPFU0939F1ZV{ENTER}{ENTER}1-4-26{ENTER}1-5-26{ENTER}^a"  // GSTIN, maintain, year, books
    "y"                                                       // features now
    "{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"   // accounting rows
    "{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"   // inventory rows, branches, tenders
    "y{ENTER}y{ENTER}"                                        // GST on, set GST details
    "^a"                                                      // GST details accepted
    "^a"                                                      // features saved
    "{F3}{ENTER}"                                             // Switch Company: exit row
    "%cOther Co^an"                                           // a second company, no features
    "{F3}{ENTER}"                                             // switch to Script Co
    "%{F3}{ENTER}Script Co Mailing{ENTER}^a"                  // alter the mailing name
    "%{F3}%d  script CO {ENTER}y";                            // delete by typing the name

class CompanyPathTest : public CompanyTest {};

TEST_F(CompanyPathTest, CreateFeaturesSwitchAlterDelete) {
    app().backups_dir = (h.home() / "Backups").string();
    h.script(kScript);
    EXPECT_EQ(h.titles(), std::vector<std::string>{"Select Company"}) << h.status();
    EXPECT_FALSE(app().company_open);
    std::vector<std::string> left;
    for (const CompanyInfo& c : list_companies(data())) left.push_back(c.name);
    EXPECT_EQ(left, std::vector<std::string>{"Other Co"});
    const std::string copy = app().backups_dir + "/Script Co (deleted " + date_text(app().today) + ").db";
    ASSERT_TRUE(std::filesystem::exists(copy)) << h.status();
    Books kept;
    kept.open_company(copy);
    EXPECT_EQ(kept.company.state, "Maharashtra");
    EXPECT_EQ(kept.company.gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(kept.company.city, "Pune");
    EXPECT_EQ(kept.company.books_from, 20260501);
    EXPECT_EQ(kept.company.mailing, "Script Co Mailing");
    EXPECT_EQ(kept.get_meta("f_gst"), "1");
}

}  // namespace
}  // namespace company_test
