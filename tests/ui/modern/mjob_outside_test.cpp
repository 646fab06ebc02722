// The service job form checked from outside: a job saved through the form
// and then marked Done, read back by the sqlite3 program from the company
// file: the job's row in svc_jobs and its two history lines in svc_log.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"
#include "tests/ui/modern/mjob_fixture.h"

namespace mjob_test {
namespace {

class JobOutside : public JobForms {
public:
    // The rows of the query as sqlite3 prints them ("|" between columns).
    std::string sqlite_rows(const std::string& sql) {
        auto r = testsupport::run_command("sqlite3 -batch -noheader '" + books().db_path + "' \"" + sql + "\"");
        if (r.status > 128) r = testsupport::run_command("sqlite3 -batch -noheader '" + books().db_path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

TEST_F(JobOutside, AJobSavedThenDoneIsReadBackWithItsHistory) {
    const std::int64_t id = saved_job("Mixer grinder", "");
    open_job(id);
    type_into("status", "Done");
    type_into("charges", "1,250.50");
    type_into("notes", "Motor rewound");
    h.ctrl('A');
    ASSERT_FALSE(job()) << error_line();

    const std::string job_id = std::to_string(id);
    EXPECT_EQ(sqlite_rows("SELECT no, customer, phone, product, problem, status, charges, notes, done > 0, party "
                          "FROM svc_jobs WHERE id=" + job_id),
              "J-1|Ravi Traders|9876543210|Mixer grinder|Screen cracked|Done|125050|Motor rewound|1|" +
                  std::to_string(ravi_id) + "\n");
    const std::string log = sqlite_rows("SELECT text FROM svc_log WHERE job=" + job_id + " ORDER BY rowid");
    EXPECT_EQ(log.rfind("Job opened: Repair", 0), 0u) << log;
    const std::size_t second = log.find('\n') + 1;
    EXPECT_NE(log.find("Status: Open -> Done", second), std::string::npos) << log;
    EXPECT_NE(log.find("Charges", second), std::string::npos) << log;
    EXPECT_NE(log.find("Note: Motor rewound", second), std::string::npos) << log;
    EXPECT_EQ(sqlite_rows("SELECT COUNT(*) FROM svc_log WHERE job=" + job_id), "2\n");
}

}  // namespace
}  // namespace mjob_test
