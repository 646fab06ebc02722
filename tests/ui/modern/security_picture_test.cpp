// The users and roles page drawn at 1280 x 800 with three users (one
// switched off) and a custom role under the pointer, compared with a
// reference picture. After an intended change of the drawing, run with
// KP_UPDATE_FIXTURES=1 to write tests/fixtures/ui/modern_security.png anew.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/painter.h"
#include "books/users.h"
#include "foundation/db.h"
#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/security_fixture.h"

namespace msec_picture_test {
namespace {

using msec_test::SecurityPage;

TEST_F(SecurityPage, PictureAt1280x800) {
    open_page({{"Asha", "admin", true, ""}, {"Ravi", "accountant", true, ""}, {"Old", "viewer", false, ""}}, "Asha");
    users::save_role(h.app().books.db, "", {"Counter", {"sales", "view_reports"}, false});
    {
        db::Database d;
        d.open(db_path);
        db::exec_sql(d, "UPDATE app_users SET last_login='2026-05-01 09:30:12' WHERE name='Asha'");
        db::exec_sql(d, "UPDATE app_users SET last_login='' WHERE name<>'Asha'");
    }
    mui::Security* s = page();
    ASSERT_NE(s, nullptr);
    s->refresh();

    const int W = 1280, H = 800;
    h.app().content_w = W;
    h.app().content_h = H;
    plat::Canvas canvas(W, H);
    {
        Painter p(canvas, 1.0);
        // The pointer over the Counter row: the fifth row of the roles card,
        // under a users card of three rows.
        s->kit.mouse_x = 600;
        s->kit.mouse_y = 16 + 66 + 3 * 38 + 56 + 16 + 48 + 4 * 38 + 10;
        s->paint(p, plat::Rect{0, 0, W, H});
    }
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_security"));
}

}  // namespace
}  // namespace msec_picture_test
