// Rights are checked inside the quick operations, not only by the screens: a
// Data Entry user may keep masters, GST rates and service jobs but may not
// delete a job; a Viewer may change none of it. A refused call changes nothing.
#include "quick/conventions.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "quick/service.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

using QuickRights = QuickCompany;

TEST_F(QuickRights, OperationsAskForTheirRights) {
    quick::Job kept;
    kept.date = 20260501;
    kept.customer = "Asha";
    kept.problem = "No display";
    const std::int64_t job = quick::save_service_job(b, kept, "");
    const std::int64_t ledger = add_ledger("Some Party", "Sundry Debtors");
    struct Case {
        const char* name;
        std::function<void(Books&)> run;
        bool data_entry_may;
    } cases[] = {
        {"save a service job", [](Books& x) { quick::Job j; j.date = 20260502; j.customer = "B"; j.product = "Fan";
                                              quick::save_service_job(x, j, "clerk"); }, true},
        {"delete a service job", [job](Books& x) { quick::delete_service_job(x, job); }, false},
        {"save the GST rates", [](Books& x) { std::vector<double> r{0, 5}; quick::save_gst_rates(x, r); }, true},
        {"add a GST rate", [](Books& x) { quick::add_gst_rate(x, 3); }, true},
        {"mark a finance company", [ledger](Books& x) { quick::set_finance_company(x, ledger, true); }, true},
        {"save a party", [](Books& x) { quick::Party p; p.name = "New One"; quick::save_party(x, p); }, true},
        {"save a bank account", [](Books& x) { quick::Bank k; k.name = "New Bank"; quick::save_bank(x, k); }, true},
        {"save an item", [](Books& x) { quick::Item i; i.name = "New Item"; quick::save_item(x, i); }, true},
    };
    for (const char* role : {users::kViewer, users::kDataEntry}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(role) + ": " + c.name);
            const bool may = std::string(role) == users::kDataEntry && c.data_entry_may;
            if (may) continue;  // tried below, after every refusal
            sign_in_as(role);
            const std::string before = sqlite_dump();
            EXPECT_THROW(c.run(b), std::runtime_error);
            b.rights_check = nullptr;
            EXPECT_EQ(sqlite_dump(), before);
        }
    }
    sign_in_as(users::kDataEntry);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("data entry: ") + c.name);
        if (c.data_entry_may) {
            EXPECT_NO_THROW(c.run(b));
        }
    }
    EXPECT_EQ(quick::load_service_job(b, job).id, job);
}

}  // namespace
}  // namespace q3t
