// Status messages, sounds and the timer table.
#include <gtest/gtest.h>

#include "app/sound.h"
#include "app/theme.h"
#include "tests/app/test_screens.h"
#include "tests/support/app_harness.h"

using testsupport::AppHarness;

// The time limit is checked on both sides: at 3499 ms the text is still there, and at 3500 it is
// gone. The timer is removed with it, so it does not go on firing with nothing to show.
TEST(StatusMessage, InformationShowsFor3500msWithoutSound) {
    AppHarness h;
    h.app().show_message("Saved");
    EXPECT_EQ(h.status(), "Saved");
    EXPECT_FALSE(h.status_error());
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(h.platform().timers().at(kTimerStatus), 3500u);
    h.advance(3499);
    EXPECT_EQ(h.status(), "Saved");
    h.advance(1);
    EXPECT_EQ(h.status(), "");
    EXPECT_EQ(h.platform().timers().count(kTimerStatus), 0u) << "timer 1 kills itself";
    EXPECT_FALSE(h.drawn_text_contains("Saved")) << "the repaint removed it";
}

TEST(StatusMessage, ErrorShowsFor6000msAndBeepsOnce) {
    AppHarness h;
    h.app().show_message("Error: disk full", true);
    EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
    EXPECT_EQ(h.platform().timers().at(kTimerStatus), 6000u);
    h.advance(5999);
    EXPECT_EQ(h.status(), "Error: disk full");
    EXPECT_TRUE(h.drawn_text_contains("Error: disk full"));
    h.advance(1);
    EXPECT_EQ(h.status(), "");
    // Still 1: the message going away makes no sound of its own.
    EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
}

TEST(StatusMessage, ErrorWithSoundsOffIsSilent) {
    AppHarness h;
    h.app().sounds = false;
    h.app().show_message("Error: x", true);
    EXPECT_TRUE(h.sounds().empty());
}

// The second message starts at 3000 ms and so runs until 6500. At 6000 the first one's limit of
// 3500 has long passed, yet the second must still show; 500 ms later it is gone.
TEST(StatusMessage, NewMessageReplacesAndRestartsTheTime) {
    AppHarness h;
    h.app().show_message("First");
    h.advance(3000);
    h.app().show_message("Second");
    h.advance(3000);
    EXPECT_EQ(h.status(), "Second");
    h.advance(500);
    EXPECT_EQ(h.status(), "");
    EXPECT_EQ(h.app().status_text, "Second") << "the text stays, undrawn";
}

TEST(StatusMessage, ExpiredMessageStaysAwayWhenTheTickCountComesRound) {
    AppHarness h;
    // The 20-second timer would otherwise fire more than 100,000 times during the long advance
    // below.
    h.platform().kill_timer(kTimerSyncPeriodic);
    h.app().show_message("Saved");
    h.advance(3500);
    EXPECT_EQ(h.status(), "");
    // 0x80000001 ms is just over half the range of a 32-bit tick count. A signed comparison with
    // the old end time changes its sign there, so a message judged by the time alone would seem
    // current again.
    h.advance(0x80000001u);  // about 25 days without another message
    EXPECT_EQ(h.status(), "");
    h.repaint();
    EXPECT_FALSE(h.drawn_text_contains("Saved"));
    h.app().show_message("Again");
    EXPECT_EQ(h.status(), "Again");
}

// In the Modern frame the message is a navy box in the top bar, a band of
// its own that covers no form's refusal or buttons; the date gives way to it.
TEST(StatusMessage, DrawnAsANavyBoxInTheTopBar) {
    AppHarness h;
    h.app().show_message("Refreshed");
    h.repaint();
    auto items = h.drawn_text_items();
    auto it = std::find_if(items.begin(), items.end(), [](const auto& t) { return t.text == "Refreshed"; });
    // Stops here if the text was not drawn, because the iterator is read on the next lines.
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->color, plat::rgb(255, 255, 255));
    EXPECT_EQ(it->rect.y1, 9);
    EXPECT_EQ(it->rect.height(), 34);
    // The box starts at 9 and is 34 high, so its middle is at 26. Going 12 up gives y = 14, where
    // the pixel shows the fill and no letter.
    EXPECT_EQ(h.pixel((it->rect.x1 + it->rect.x2) / 2, 9 + 17 - 12), plat::rgb(13, 27, 52)) << "box fill above the text";
    EXPECT_FALSE(h.drawn_text_contains("Today:"));
}

TEST(StatusMessage, ErrorBoxUsesTheErrorColours) {
    AppHarness h;
    h.app().show_message("Error: x", true);
    h.repaint();
    auto items = h.drawn_text_items();
    auto it = std::find_if(items.begin(), items.end(), [](const auto& t) { return t.text == "Error: x"; });
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->color, theme_error);
}

// Kind 1 is the warning, 2 the information beep, 3 the chime played as a WAV, and 0 the plain
// beep. The four calls must leave four entries before any of them is looked at by index.
TEST(Sounds, KindsAndTheSoundsSwitch) {
    AppHarness h;
    h.app().play_sound(1);
    h.app().play_sound(2);
    h.app().play_sound(3);
    h.app().play_sound(0);
    ASSERT_EQ(h.sounds().size(), 4u);
    EXPECT_EQ(h.sounds()[0].beep, plat::Beep::Warning);
    EXPECT_EQ(h.sounds()[1].beep, plat::Beep::Information);
    ASSERT_TRUE(h.sounds()[2].is_wav);
    EXPECT_EQ(h.sounds()[2].wav, chime_wav());
    EXPECT_EQ(h.sounds()[3].beep, plat::Beep::Plain);
    // Emptied so that the last check sees only what is played after the switch is off.
    h.clear_sounds();
    h.app().sounds = false;
    for (int k : {0, 1, 2, 3}) h.app().play_sound(k);
    EXPECT_TRUE(h.sounds().empty());
}

// on_timer() is called directly, without waiting for real timers; none of these ids may push or
// pop a screen.
TEST(Timers, UnknownIdsAndTheMessengerTimerAreIgnored) {
    AppHarness h;
    auto before = h.titles();
    for (int id : {5, 8, 77, 1000}) h.app().on_timer(id);
    EXPECT_EQ(h.titles(), before);
}

TEST(Timers, PeriodicSyncTimerRunsFromStartUp) {
    AppHarness h;
    EXPECT_EQ(h.platform().timers().at(kTimerSyncPeriodic), 20000u);
    // 60,000 ms covers three rounds of the 20,000 ms timer, and none of them may put a box over
    // the first screen.
    h.advance(60000);  // offline: each round returns at once
    EXPECT_EQ(h.top_title(), "Select Company");
}
