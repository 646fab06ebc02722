// All-or-nothing master saves under a disk that fails once at a chosen write:
// every write of a party, bank or item save and of a service-job delete is
// made to fail in turn. After each failure the file (as the sqlite3 program
// dumps it) is what it was and the masters in memory hold nothing of the
// failed save; once the disk works, the same save goes through.
#include <functional>
#include <memory>

#include "quick/items.h"
#include "quick/masters.h"
#include "quick/service.h"
#include "tests/quick/q3_fixture.h"
#include "tests/support/fault_vfs.h"

namespace q3t {
namespace {

class MastersFaults : public QuickCompany {
public:
    std::unique_ptr<testsupport::FaultVfs> vfs;

    void SetUp() override {
        QuickCompany::SetUp();
        quick::ensure_service_tables(b);
        vfs = std::make_unique<testsupport::FaultVfs>();
        b.open_company(path);  // again, through the failing disk
        b.working_date = 20270331;
        // A small page cache spills pages while the save runs, so writes
        // (and failures) come in its middle too, not only at its end.
        exec_sql(b.db, "PRAGMA cache_size=5");
    }
    void TearDown() override {
        b.db.close();
        vfs.reset();
    }

    // Fails the 1st, 2nd, ... write of the save until one run makes no write
    // fail; checks each failed run left the file and the masters as before.
    // `gone` tells that nothing of the save is in the masters. Returns how
    // many runs failed.
    int fail_each_write(const std::function<void()>& save, const std::function<bool()>& gone) {
        const std::string before = sqlite_dump();
        int failed = 0;
        for (long k = 1; k < 400; ++k) {
            SCOPED_TRACE("write " + std::to_string(k) + " fails");
            vfs->fail_write(k);
            bool threw = false;
            try {
                save();
            } catch (const std::runtime_error&) {
                threw = true;
            }
            const bool fired = vfs->fired();
            vfs->fail_write(0);
            if (!threw) {
                EXPECT_FALSE(gone());
                return failed;  // the save had fewer writes than k, or got over the failure
            }
            EXPECT_TRUE(fired);
            ++failed;
            EXPECT_EQ(sqlite_dump(), before);
            EXPECT_TRUE(gone());
            EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
        }
        ADD_FAILURE() << "the save never went through";
        return failed;
    }
};

TEST_F(MastersFaults, PartySave) {
    quick::Party p;
    p.name = "Fault Party";
    p.opening = 123456;
    p.finance_company = true;
    p.employee = true;
    p.staff_account = true;
    const int failed = fail_each_write([&] { quick::save_party(b, p); },
                                       [&] { return b.ledger_by_name("Fault Party") == nullptr; });
    EXPECT_GT(failed, 0);
    const std::int64_t id = b.ledger_by_name("Fault Party")->id;
    EXPECT_EQ(b.get_meta("qpac." + std::to_string(id)), "1");
    EXPECT_EQ(b.opening_bills(id).size(), 1u);
}

TEST_F(MastersFaults, BankSave) {
    quick::Bank k;
    k.name = "Fault Bank";
    k.upi = true;
    k.upi_id = "shop@upi";
    const int failed = fail_each_write([&] { quick::save_bank(b, k); },
                                       [&] { return b.ledger_by_name("Fault Bank") == nullptr; });
    EXPECT_GT(failed, 0);
    EXPECT_EQ(b.get_meta("qbank." + std::to_string(b.ledger_by_name("Fault Bank")->id)), "1|shop@upi|");
}

TEST_F(MastersFaults, ItemSaveWithNewUnitFeatureAndCessLedger) {
    exec_sql(b.db, "DELETE FROM ledgers WHERE name LIKE '%Cess%'");
    b.set_meta("f_batches", "0");
    b.load_masters();
    quick::Item it;
    it.name = "Fault Phone";
    it.unit = "handset";
    it.serials = true;
    it.cess_rate = 1;
    it.sale_price = 999;
    it.openings = {{"SN-1", 1, 500, 0}, {"SN-2", 1, 500, 0}};
    const int failed = fail_each_write([&] { quick::save_item(b, it); },
                                       [&] { return !b.item_by_name("Fault Phone") && !b.unit_by_symbol("handset"); });
    EXPECT_GT(failed, 0);
    const std::int64_t id = b.item_by_name("Fault Phone")->id;
    EXPECT_EQ(b.get_meta("qserial." + std::to_string(id)), "1");
    EXPECT_EQ(b.get_meta("f_batches"), "1");
    EXPECT_EQ(b.item_openings(id).size(), 2u);
}

TEST_F(MastersFaults, ServiceJobDelete) {
    quick::Job j;
    j.date = 20260501;
    j.customer = "Asha";
    j.product = "Mixer";
    const std::int64_t id = quick::save_service_job(b, j, "meena");
    j.status = "Done";
    quick::save_service_job(b, j, "meena");
    const int failed = fail_each_write([&] { quick::delete_service_job(b, id); },
                                       [&] { return quick::load_service_job(b, id).id == id; });
    EXPECT_GT(failed, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM svc_log WHERE job=" + std::to_string(id)), 0);
}

}  // namespace
}  // namespace q3t
