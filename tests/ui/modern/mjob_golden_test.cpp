// The service job form at 1280 x 800 compared with a reference picture: a
// saved job with its history, opened again. After an intended change of the
// drawing, run the test with KP_UPDATE_FIXTURES=1, look at the new picture in
// tests/fixtures/ui and commit it.
#include <gtest/gtest.h>

#include "foundation/db.h"
#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mjob_fixture.h"

namespace mjob_test {
namespace {

using JobGolden = JobForms;

TEST_F(JobGolden, AJobWithItsHistory) {
    const std::int64_t id = saved_job("Mixer grinder", "350");
    open_job(id);
    type_into("status", "In Progress");
    type_into("assigned", "Vijay");
    h.ctrl('A');
    ASSERT_FALSE(job()) << error_line();
    // The history's times are the clock's; the picture needs fixed ones.
    db::exec_sql(books().db, "UPDATE svc_log SET at='2026-06-14 10:15:00' WHERE rowid=(SELECT MIN(rowid) FROM svc_log)");
    db::exec_sql(books().db, "UPDATE svc_log SET at='2026-06-14 16:40:00' WHERE rowid=(SELECT MAX(rowid) FROM svc_log)");
    mui::JobForm& f = open_job(id);
    f.kit.focus(-1);
    h.advance(10000);
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_service_job_history"));
}

}  // namespace
}  // namespace mjob_test
