// The party form over the Modern home at 1280 x 800 with its State list
// open, compared with a reference picture, so that any change in how the
// Modern master forms look is seen. After an intended change of the drawing,
// run the test with KP_UPDATE_FIXTURES=1, look at the new picture in
// tests/fixtures/ui and commit it.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/modern/party_form.h"

namespace mparty_test {
namespace {

using PartyGolden = MasterForms;

TEST_F(PartyGolden, PartyFormWithTheStateListOpen) {
    mui::open_party_form(h.app(), 0, "Ganesh Traders", {}, 0);
    auto* form = h.top<mui::PartyForm>();
    ASSERT_TRUE(form);
    enter(*form, "phone", "98220 12345");
    enter(*form, "opening", "2500");
    form->kit.focus(-1);
    form->kit.focus_key("state");
    h.type("ka");
    ASSERT_TRUE(form->kit.list_open);
    plat::Canvas canvas(1280, 800);
    h.app().paint(canvas, plat::Rect{0, 0, 1280, 800});
    EXPECT_TRUE(toolkit_test::matches_golden(canvas, "modern_party_form_state_list"));
}

}  // namespace
}  // namespace mparty_test
