// Viewing writes nothing: the company file, dumped by the sqlite3 program,
// is the same before and after each list section is opened, painted,
// hovered, scrolled, reloaded and stepped through its months, and the
// program ran no statement but reads meanwhile.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "quick/service.h"
#include "tests/ui/modern/mlists_fixture.h"

namespace mlists_test {
namespace {

class MListsViewOutside : public MListsApp {
protected:
    std::string dump() {
        // Every write of the program is committed at once; the dump reads the
        // file as another program would.
        const testsupport::CommandRun r = testsupport::run_command("sqlite3 -readonly '" + db_path + "' .dump");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

TEST_F(MListsViewOutside, OpeningAndUsingTheListsWritesNothing) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    fill_june();
    // The quick layer makes its service tables when they are first read
    // (quick::service_jobs); that one-time change is not this list's.
    quick::service_jobs(books(), 0, 0, "");
    const std::string before = dump();
    ASSERT_NE(before.find("Ravi Traders"), std::string::npos);
    // Inside the program too: every statement run while the lists are used
    // only reads.
    std::vector<std::string> writes;
    sqlite3_trace_v2(
        books().db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* out, void*, void* x) -> int {
            const std::string sql = x ? static_cast<const char*>(x) : "";
            // The quick layer's "make the service tables if missing" changes
            // nothing once they are there (the dump shows any change).
            if (sql.rfind("SELECT", 0) != 0 && sql.rfind("WITH", 0) != 0 &&
                sql.rfind("CREATE TABLE IF NOT EXISTS svc_", 0) != 0)
                static_cast<std::vector<std::string>*>(out)->push_back(sql);
            return 0;
        },
        &writes);
    for (const char* key : {"sale", "purchase", "salert", "purrt", "payin", "payout", "expenses", "service", "salary"}) {
        SCOPED_TRACE(key);
        show(key);
        const int x = h.app().sidebar_w + 300;
        for (int y = 250; y < 500; y += 40) h.move(x, y);
        h.wheel(-120);
        h.press(plat::VK_NEXT);
        h.press(plat::VK_PRIOR);
        h.press('R', true);
        h.press(plat::VK_F5, false, true);
        h.repaint();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(writes, std::vector<std::string>{});
    }
    sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
}

}  // namespace
}  // namespace mlists_test
