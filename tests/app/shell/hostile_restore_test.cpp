// A backup holding anything the program does not make is refused by the
// restore (nothing comes into the data folder, the backup stays as it was),
// and Esc stops a long statement running on the window's thread.
#include <filesystem>
#include <string>

#include "tests/app/shell/shell_fixture.h"
#include "tests/books/hostile_files.h"

namespace fs = std::filesystem;

namespace {

TEST_F(ShellTest, ABackupHoldingWhatTheProgramDoesNotMakeIsNotRestored) {
    const std::string company = hostile::make_company((h.home() / "Made").string());
    int n = 0;
    for (const hostile::Case& c : hostile::cases()) {
        SCOPED_TRACE(c.name);
        const std::string file = hostile::make(company, (h.home() / "Backups" / std::to_string(++n)).string(), c);
        const std::string before = testsupport::read_file(file);
        EXPECT_EQ(restore_file(app(), file), 0);
        EXPECT_EQ(h.status(), c.refusal);
        EXPECT_TRUE(h.status_error());
        EXPECT_TRUE(list_companies(data()).empty());
        EXPECT_FALSE(fs::exists(fs::path(data()) / "500000"));
        EXPECT_EQ(testsupport::read_file(file), before);
    }
    // The company they were made from restores.
    EXPECT_EQ(restore_file(app(), company), 500000);
    EXPECT_EQ(h.status(), "Restored as a new company (500000). Nothing existing was overwritten.");
}

TEST_F(ShellTest, EscStopsALongStatementOnTheWindowsThread) {
    app().load_company(make_company("Patient Traders"));
    ASSERT_TRUE(app().company_open);
    h.platform().inject_key(plat::VK_ESCAPE);  // pressed while the work runs
    std::string message;
    try {
        db::query_int(app().books.db,
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT COUNT(*) FROM c");
    } catch (const db::Stopped& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Stopped: Esc was pressed before the work was done");
    EXPECT_FALSE(h.platform().take_escape());  // the press was taken
    EXPECT_TRUE(app().company_open);
    EXPECT_EQ(db::query_int(app().books.db, "SELECT COUNT(*) FROM groups") > 0, true);
}

}  // namespace
