// The window's event handling: which raw key and character events become
// keys, pointer events, the drawn caption, maximising and failures in handlers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/crashlog.h"
#include "tests/app/test_screens.h"
#include "tests/support/app_harness.h"

using apptest::RecordingScreen;
using testsupport::AppHarness;
namespace vk = plat;

namespace {

// Every test starts with one recording screen above the first screen. The stack owns it; the
// pointer is only for looking at it and is good as long as the screen is neither popped and freed
// nor the harness gone.
class WindowTest : public ::testing::Test {
protected:
    AppHarness h;
    RecordingScreen* screen = nullptr;
    void SetUp() override { screen = &h.app().push_new<RecordingScreen>(); }
};

}  // namespace

// Typing a letter raises two raw events, a key and a character. Exactly one may reach the screen,
// or each letter would appear twice in a field.
TEST_F(WindowTest, TypedLetterBecomesOneCharacterKey) {
    h.window_key('A');    // dropped: the character follows
    h.window_char(u'a');
    ASSERT_EQ(screen->keys.size(), 1u);
    EXPECT_EQ(screen->keys[0], apptest::ch_key(u'a'));
}

// With Ctrl the choice is the other way round: the key event counts and the character is dropped.
TEST_F(WindowTest, CtrlLetterBecomesOneVirtualKey) {
    h.window_key('A', true);
    h.window_char(u'a', true);  // a character with Ctrl alone is dropped
    ASSERT_EQ(screen->keys.size(), 1u);
    EXPECT_EQ(screen->keys[0], apptest::vk_key('A', true));
}

// AltGr arrives as Ctrl and Alt together. The key is handed on with both modifiers removed, so it
// cannot pass for a Ctrl+Alt shortcut, and the character that follows is kept although Ctrl is
// down.
TEST_F(WindowTest, AltGrGivesThePlainKeyThenTheCharacter) {
    h.window_key('E', true, true);
    h.window_char(u'\u20AC', true, true);
    ASSERT_EQ(screen->keys.size(), 2u);
    EXPECT_EQ(screen->keys[0], apptest::vk_key('E'));
    EXPECT_EQ(screen->keys[1], apptest::ch_key(u'\u20AC'));
}

TEST_F(WindowTest, KeysThatTypeCharactersAreDroppedWithoutCtrlOrAlt) {
    // The list includes both ends of the digits and of the letters, so a range that is one short
    // shows up.
    const int dropped[] = {vk::VK_SPACE, '0', '9', 'A', 'Z', vk::VK_NUMPAD0, vk::VK_DIVIDE, vk::VK_OEM_1,
                           vk::VK_OEM_8, vk::VK_OEM_102};
    for (int v : dropped) {
        h.window_key(v);
        h.window_key(v, false, false, true);  // Shift does not matter
    }
    EXPECT_TRUE(screen->keys.empty());
    const int kept[] = {vk::VK_F4, vk::VK_RETURN, vk::VK_ESCAPE, vk::VK_DOWN, vk::VK_DELETE, vk::VK_BACK,
                        vk::VK_TAB, vk::VK_F12};
    for (int v : kept) h.window_key(v);
    // The sizes must agree before the loop reads the keys by index.
    ASSERT_EQ(screen->keys.size(), std::size(kept));
    for (size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(screen->keys[i].vk, kept[i]);
    // With Alt a letter arrives as a key.
    h.window_key('S', false, true);
    EXPECT_EQ(screen->keys.back(), apptest::vk_key('S', false, true));
}

TEST_F(WindowTest, ModifierKeysAloneAreDropped) {
    h.window_key(vk::VK_SHIFT, false, false, true);
    h.window_key(vk::VK_CONTROL, true);
    h.window_key(vk::VK_MENU, false, true);
    EXPECT_TRUE(screen->keys.empty());
}

TEST_F(WindowTest, ControlCharactersAreDropped) {
    // Enter and Escape already arrive as key events, so letting their control characters through
    // would report them twice. The space, 0x20, is the lowest character kept.
    for (char16_t c : {u'\x01', u'\r', u'\x1B', u'\x7F'}) h.window_char(c);
    EXPECT_TRUE(screen->keys.empty());
    h.window_char(u' ');
    EXPECT_EQ(screen->keys.size(), 1u);
}

TEST_F(WindowTest, AltF4ClosesButF4AndCtrlF4ReachTheScreen) {
    h.window_key(vk::VK_F4);
    h.window_key(vk::VK_F4, true);
    EXPECT_EQ(screen->keys.size(), 2u);
    EXPECT_FALSE(h.quit_posted());
    h.window_key(vk::VK_F4, false, true);
    // Still 2: Alt+F4 posts the quit without being handed to the screen first.
    EXPECT_EQ(screen->keys.size(), 2u);
    EXPECT_TRUE(h.quit_posted());
}

// The recording screen takes all keys it is given, so an empty list shows that the switch is
// handled before the screen is asked.
TEST_F(WindowTest, CtrlAltTSwitchesTheModeAndIsNotAKey) {
    bool before = h.app().classic_mode;
    h.window_key('T', true, true);
    EXPECT_NE(h.app().classic_mode, before);
    EXPECT_TRUE(screen->keys.empty());
}

// One notch is 120. The screen is offered the wheel first, and only when it declines does the
// notch turn into three arrow keys, Down for negative and Up for positive. A screen that accepts
// gets the whole delta, -240 for two notches, and no keys.
TEST_F(WindowTest, WheelTowardsTheUserGivesThreeDownKeys) {
    h.wheel(-120);
    ASSERT_EQ(screen->keys.size(), 3u);
    for (const auto& k : screen->keys) EXPECT_EQ(k, apptest::vk_key(vk::VK_DOWN));
    screen->keys.clear();
    h.wheel(120);
    ASSERT_EQ(screen->keys.size(), 3u);
    EXPECT_EQ(screen->keys[0].vk, vk::VK_UP);
    // A screen that scrolls by itself gets the delta instead.
    screen->keys.clear();
    screen->takes_wheel = true;
    h.wheel(-240);
    EXPECT_TRUE(screen->keys.empty());
    EXPECT_EQ(screen->wheels.back(), -240);
}

// On a screen that is not modern a double click ends up as one ordinary click, so the second press
// is not lost. On a modern one it arrives as a double click with its position.
TEST_F(WindowTest, DoubleClickReachesOnlyModernScreens) {
    h.double_click(300, 300);
    EXPECT_TRUE(screen->double_clicks.empty());
    EXPECT_EQ(screen->clicks.size(), 1u);
    screen->modern = true;
    h.double_click(300, 300);
    ASSERT_EQ(screen->double_clicks.size(), 1u);
    EXPECT_EQ(screen->double_clicks[0], std::make_pair(300, 300));
}

TEST_F(WindowTest, ClickGoesToTheTopScreenInContentCoordinates) {
    h.app().classic_mode = true;
    // The card's offset is brought up to date by drawing the new mode, so the repaint must come
    // before content_x is read.
    h.repaint();
    ASSERT_EQ(h.app().content_x, 16);  // a keyboard-mode screen sits on a card
    h.click(200, 300);
    ASSERT_EQ(screen->clicks.size(), 1u);
    // 200 in the window less the offset of 16 is 184; the height is not shifted.
    EXPECT_EQ(screen->clicks[0], std::make_pair(184, 300));
}

TEST_F(WindowTest, PointerMovesReachTheScreen) {
    h.move(400, 200);
    EXPECT_EQ(h.app().mouse_x, 400);
    EXPECT_EQ(h.app().mouse_y, 200);
    ASSERT_FALSE(screen->hovers.empty());
    EXPECT_EQ(screen->hovers.back(), std::make_pair(400, 200));
}

TEST_F(WindowTest, RestoredWindowIsCentredAt85Percent) {
    h.platform().set_work_area({0, 0, 1920, 1040});
    h.pump();
    h.app().set_maximized(false);
    // 85% of 1920 is 1632 and of 1040 is 884. The rest is halved for the margins: (1920 - 1632) /
    // 2 = 144 and (1040 - 884) / 2 = 78.
    EXPECT_EQ(h.platform().window_rect(), (plat::Rect{144, 78, 144 + 1632, 78 + 884}));
    EXPECT_FALSE(h.app().maximized);
    // Double-clicking the drawn caption maximises it again.
    plat::Event e;
    e.type = plat::EventType::CaptionDoubleClick;
    h.platform().inject(e);
    h.pump();
    EXPECT_TRUE(h.app().maximized);
    EXPECT_EQ(h.platform().window_rect(), (plat::Rect{0, 0, 1920, 1040}));
}

// The new work area starts at y = 30, so the window has to move as well as change its size.
TEST_F(WindowTest, WorkAreaChangeRefitsTheMaximisedWindow) {
    h.platform().set_work_area({0, 30, 1600, 900});
    h.pump();
    EXPECT_EQ(h.platform().window_rect(), (plat::Rect{0, 30, 1600, 900}));
}

TEST_F(WindowTest, CaptionDragsOnlyTheRestoredWindow) {
    using H = plat::HitArea;
    EXPECT_EQ(h.platform().hit_test(300, 10), H::Client) << "the maximised window does not move";
    h.app().set_maximized(false);
    h.pump();
    int w = h.platform().client_width();
    EXPECT_EQ(h.platform().hit_test(300, 10), H::Caption);
    // The band that drags the window covers rows up to 31; row 32 already belongs to the content.
    EXPECT_EQ(h.platform().hit_test(300, 31), H::Caption);
    EXPECT_EQ(h.platform().hit_test(300, 32), H::Client);
    EXPECT_EQ(h.platform().hit_test(w - 150, 10), H::Client) << "the window buttons stay clickable";
    EXPECT_EQ(h.platform().hit_test(w - 151, 10), H::Caption);
    // The header chips in the band stay clickable too.
    screen->side = {apptest::button("F2", "Date", vk::VK_F2)};
    // Drawing places the chips and fills titlebar_targets, so the repaint must come before the
    // search. The pointer found below looks into that list and is good only until it changes.
    h.repaint();
    const ClickArea* chip = nullptr;
    for (const auto& t : h.app().titlebar_targets)
        if (t.key == "F2") chip = &t;
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(h.platform().hit_test(chip->x1 + 5, 20), H::Client);
    EXPECT_EQ(h.platform().hit_test(chip->x1 - 5, 20), H::Caption);
    // The outermost pixels at the sides resize the restored window, also below the caption.
    EXPECT_EQ(h.platform().hit_test(1, 300), H::ResizeLeft);
    EXPECT_EQ(h.platform().hit_test(w - 1, 300), H::ResizeRight);
}

TEST_F(WindowTest, KeyHandlerExceptionBecomesErrorMessageAndLogEntry) {
    screen->on_key = [](const Key&) { throw std::runtime_error("Ledger not found"); };
    h.press(vk::VK_RETURN);
    EXPECT_EQ(h.status(), "Error: Ledger not found");
    EXPECT_TRUE(h.status_error());
    std::string log = testsupport::read_file(h.home() / "crash.log");
    EXPECT_NE(log.find("] ERROR Ledger not found code=0x00000000 addr=(nil) "), std::string::npos) << log;
    // The action is noted before the handler runs, so the log names the very key that failed.
    EXPECT_NE(log.find("  last action: key vk=13 ch=0 ctrl=0 alt=0 on Test Screen\n"), std::string::npos) << log;
}

// Unlike a failing key, a failing click shows its text without "Error: " in front, but is still
// marked as an error.
TEST_F(WindowTest, ClickHandlerExceptionShowsTheBareText) {
    screen->on_click = [] { throw std::runtime_error("No such row"); };
    h.click(300, 300);
    EXPECT_EQ(h.status(), "No such row");
    EXPECT_TRUE(h.status_error());
}

// Whatever a screen throws from the pointer, the wheel or the mode switch
// key ends as an error message; the program goes on.
TEST_F(WindowTest, ExceptionsFromOtherHandlersNeverEndTheLoop) {
    screen->on_hover = [] { throw std::runtime_error("hover failed"); };
    h.move(300, 300);
    EXPECT_EQ(h.status(), "hover failed");
    EXPECT_TRUE(h.status_error());
    // Each hook is removed once checked, so it cannot throw again and cover the next message.
    screen->on_hover = nullptr;

    screen->on_wheel = [] { throw std::runtime_error("wheel failed"); };
    h.wheel(120);
    EXPECT_EQ(h.status(), "wheel failed");
    screen->on_wheel = nullptr;

    int copies = 0;
    h.app().copy_online_status = [&] {
        // Counted before the throw, because the loop below waits for this number to change.
        ++copies;
        throw std::runtime_error("copy failed");
    };
    h.app().start_job([] {}, {}, false);
    // The moment the job is finished is not fixed, so the events are pumped with 1 ms pauses until
    // the callback has run. The limit of 2000 rounds keeps a job that never reports from hanging
    // the test.
    for (int i = 0; i < 2000 && copies == 0; ++i) {
        h.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(h.status(), "copy failed");
    // The callback refers to a local variable of this test, while the harness lives on until after
    // it returns.
    h.app().copy_online_status = nullptr;

    std::string log = testsupport::read_file(h.home() / "crash.log");
    EXPECT_NE(log.find("] ERROR hover failed code=0x00000000 "), std::string::npos) << log;
    h.press(vk::VK_F2);
    EXPECT_EQ(screen->keys.back().vk, vk::VK_F2);
}

// A failing paint is noted as the last action and in the log under its own heading, not raised to
// the caller. Once the hook is gone, keys reach the screen as before.
TEST_F(WindowTest, PaintFailureIsLoggedAndTheProgramGoesOn) {
    screen->on_paint = [] { throw std::runtime_error("bad layout"); };
    h.repaint();
    EXPECT_EQ(App::last_action(), "paint: bad layout");
    std::string log = testsupport::read_file(h.home() / "crash.log");
    EXPECT_NE(log.find("] PAINT ERROR code=0x00000000 "), std::string::npos);
    screen->on_paint = nullptr;
    h.press(vk::VK_F2);
    EXPECT_EQ(screen->keys.size(), 1u);
}

// 83 is the code of S and 120 that of a typed x. A typed character has no virtual key, so its vk
// is 0.
TEST_F(WindowTest, LastActionNamesTheKeyAndTheScreen) {
    h.press('S', true);
    EXPECT_EQ(App::last_action(), "key vk=83 ch=0 ctrl=1 alt=0 on Test Screen");
    h.type("x");
    EXPECT_EQ(App::last_action(), "key vk=0 ch=120 ctrl=0 alt=0 on Test Screen");
}

// Typed characters of a password field never reach the crash log.
TEST_F(WindowTest, MaskedFieldKeepsTypedCharactersOutOfTheLog) {
    screen->masked = true;
    screen->name = "Login";
    screen->on_key = [](const Key& k) {
        if (k.vk == vk::VK_RETURN) throw std::runtime_error("Wrong user name or password");
    };
    h.type("s3cret");
    EXPECT_EQ(App::last_action(), "key vk=0 ch=[masked] ctrl=0 alt=0 on Login");
    h.press(vk::VK_RETURN);
    std::string log = testsupport::read_file(h.home() / "crash.log");
    // 115 and 51 are the codes of s and 3, the first two characters typed. Enter is logged in full
    // since it has no character to hide.
    EXPECT_EQ(log.find("ch=115"), std::string::npos);
    EXPECT_EQ(log.find("ch=51"), std::string::npos);
    EXPECT_NE(log.find("last action: key vk=13 ch=0 ctrl=0 alt=0 on Login"), std::string::npos) << log;
    // Six characters were typed. Enter is not a seventh because its hook throws before the key is
    // recorded.
    EXPECT_EQ(screen->keys.size(), 6u) << "the characters themselves still reach the field";
}

TEST_F(WindowTest, RetiredScreensDieAtTheNextKey) {
    int destroyed = 0;
    h.app().push_new<RecordingScreen>("A", &destroyed);
    auto& b = h.app().push_new<RecordingScreen>("B", &destroyed);
    // The handler pops its own screen and the one below it. Freeing B here would destroy the
    // function that is still running, so both wait in the retired list until the next key.
    b.on_key = [&](const Key&) {
        h.app().pop();
        h.app().pop();
    };
    h.press(vk::VK_ESCAPE);
    EXPECT_EQ(destroyed, 0) << "still running inside its own handler";
    EXPECT_EQ(h.app().retired.size(), 2u);
    EXPECT_EQ(h.top_title(), "Test Screen");
    h.press(vk::VK_DOWN);
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(h.app().retired.empty());
}

// Freeing a long report takes time: it waits until the frame without it is
// shown and nothing else is waiting, so the next screen opens at once.
TEST_F(WindowTest, RetiredScreensDieOnceTheFrameWithoutThemIsShown) {
    int destroyed = 0;
    h.app().push_new<RecordingScreen>("A", &destroyed);
    auto& b = h.app().push_new<RecordingScreen>("B", &destroyed);
    // Starts at -1 so that a 0 below can only have been set by the handler.
    int destroyed_in_handler = -1;
    b.on_key = [&](const Key&) {
        h.app().pop();
        h.app().pop();
        // A long piece of work shows its progress from inside the key.
        plat::Event paint;
        paint.type = plat::EventType::Paint;
        h.app().invalidate();
        // The paint is handled directly, inside the key that is still running. A shown frame
        // normally lets retired screens go, but not while a handler is active.
        h.app().handle_event(paint);
        destroyed_in_handler = destroyed;
    };
    const int paints = h.paints();
    h.press(vk::VK_ESCAPE);
    EXPECT_EQ(destroyed_in_handler, 0) << "freed while its own key was running";
    EXPECT_GT(h.paints(), paints);
    EXPECT_EQ(h.top_title(), "Test Screen");
    const int after_key = h.paints();
    // Letting the program come to rest for a moment is enough; no further key is needed.
    h.advance(1);
    EXPECT_EQ(destroyed, 2) << "left for the next key to free";
    EXPECT_TRUE(h.app().retired.empty());
    EXPECT_EQ(h.paints(), after_key) << "freeing draws nothing";
}

TEST_F(WindowTest, CloseEventEndsTheLoop) {
    plat::Event e;
    e.type = plat::EventType::Close;
    h.platform().inject(e);
    h.pump();
    EXPECT_TRUE(h.quit_posted());
}

TEST_F(WindowTest, SideBarClickBetweenTargetsDoesNothing) {
    screen->modern = true;
    // The swap puts the modern screen at the bottom and the first screen on top, so the side bar
    // is drawn for what lies underneath.
    h.app().screens.front().swap(h.app().screens.back());  // the Modern screen at the bottom
    h.app().company_open = true;
    h.repaint();
    ASSERT_EQ(h.app().sidebar_w, 232);
    // Added after the repaint, by hand, so that its place is known: it covers y 100 to 140. The
    // click at (100, 300) is inside the 232 wide bar but below this target.
    h.app().sidebar_targets.push_back({10, 100, 220, 140, "sales"});
    int paints = h.paints();
    h.click(100, 300);
    EXPECT_EQ(h.paints(), paints);
    EXPECT_TRUE(screen->clicks.empty());
    // The flag was set without opening a company, so it is put back before the harness is taken
    // down.
    h.app().company_open = false;
}
