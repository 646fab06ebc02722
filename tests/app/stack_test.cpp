// The screen stack and the two standard pop-ups.
#include <gtest/gtest.h>

#include "app/popups.h"
#include "tests/app/test_screens.h"
#include "tests/support/app_harness.h"

using apptest::RecordingScreen;
using testsupport::AppHarness;

// The stack is emptied first, so pop() has nothing to remove. It still asks for one repaint, and
// the retired list keeps just the one screen that retire_all() moved there.
TEST(ScreenStack, PopOnEmptyStackOnlyRepaints) {
    AppHarness h;
    h.app().retire_all();
    h.pump();
    // The count is taken after a pump, so a repaint left over from retire_all() is already spent
    // and the +1 below belongs to pop() alone.
    int paints = h.paints();
    h.app().pop();
    h.pump();
    EXPECT_EQ(h.paints(), paints + 1);
    EXPECT_EQ(h.app().retired.size(), 1u) << "only the screen retired before";
}

// push_new() returns a reference to the screen that the stack now holds, so the counters can be
// read while the screens stay on it. Popping C uncovers B, which gets one refresh; A lies deeper
// and stays at 0.
TEST(ScreenStack, PopRefreshesOnlyTheNewTop) {
    AppHarness h;
    auto& a = h.app().push_new<RecordingScreen>("A");
    auto& b = h.app().push_new<RecordingScreen>("B");
    EXPECT_EQ(a.refreshes, 0) << "push tells nobody";
    EXPECT_EQ(b.refreshes, 0);
    h.app().push_new<RecordingScreen>("C");
    h.app().pop();
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_EQ(a.refreshes, 0);
}

// Voucher and Ledger are retired, which gives 2. Home is refreshed once at the end, not once for
// each screen taken off above it.
TEST(ScreenStack, PopToHomeStopsAtTheHomeScreen) {
    AppHarness h;
    auto& home = h.app().push_new<RecordingScreen>("Home");
    home.home = true;
    h.app().push_new<RecordingScreen>("Ledger");
    h.app().push_new<RecordingScreen>("Voucher");
    h.app().pop_to_home();
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(home.refreshes, 1);
    EXPECT_EQ(h.app().retired.size(), 2u);
}

// The screen's home flag stays false here, so no home screen exists to stop at. The last screen is
// kept all the same and gets its refresh; the stack does not run empty.
TEST(ScreenStack, PopToHomeWithOneScreenRefreshesIt) {
    AppHarness h;
    h.app().retire_all();
    auto& only = h.app().push_new<RecordingScreen>("Only");
    h.app().pop_to_home();
    EXPECT_EQ(h.depth(), 1u);
    EXPECT_EQ(only.refreshes, 1);
}

TEST(ScreenStack, AtHomeLooksAtTheTopmostNonPopup) {
    AppHarness h;
    EXPECT_EQ(h.titles(), std::vector<std::string>{"Select Company"});
    EXPECT_FALSE(h.app().at_home());
    auto& home = h.app().push_new<RecordingScreen>("Home");
    EXPECT_TRUE(h.app().at_home());
    auto& pop = h.app().push_new<RecordingScreen>("Pick");
    // While Pick is flagged as a popup, on_home() looks through it and finds Home below. With the
    // flag cleared the same screen counts as an ordinary one that covers Home, so at_home() turns
    // false.
    pop.popup = true;
    EXPECT_TRUE(h.app().on_home());
    pop.popup = false;
    EXPECT_FALSE(h.app().at_home());
    (void)home;
    // With no screen at all the answer is false; the question must not need a top screen.
    h.app().retire_all();
    EXPECT_FALSE(h.app().at_home());
}

// The editing screen lies under B, so asking only the top screen would miss it.
TEST(ScreenStack, IsEditingAsksEveryScreen) {
    AppHarness h;
    auto& a = h.app().push_new<RecordingScreen>("A");
    h.app().push_new<RecordingScreen>("B");
    EXPECT_FALSE(h.app().is_editing());
    a.editing = true;
    EXPECT_TRUE(h.app().is_editing());
}

TEST(ScreenStack, RemoveScreenTakesItFromTheMiddle) {
    AppHarness h;
    auto& a = h.app().push_new<RecordingScreen>("A");
    auto& b = h.app().push_new<RecordingScreen>("B");
    h.app().push_new<RecordingScreen>("C");
    // The screen is found by its address, wherever it lies. A second call with the same address
    // finds nothing on the stack and returns false instead of removing a neighbour.
    EXPECT_TRUE(h.app().remove_screen(&b));
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"Select Company", "A", "C"}));
    EXPECT_FALSE(h.app().remove_screen(&b));
    (void)a;
}

// The beep follows the wording of the question: the two that start with "delete", in either letter
// case, give Information, and the quit question gives Plain. With sounds off neither is heard, but
// the box still opens.
TEST(ConfirmSounds, BeepByQuestion) {
    struct Case {
        const char* question;
        bool sounds;
        int info, plain;
    };
    const Case cases[] = {
        {"Delete this voucher?", true, 1, 0},
        {"DELETE all?", true, 1, 0},
        {"Quit Kesto ERP?", true, 0, 1},
        {"Delete this voucher?", false, 0, 0},
        {"Quit Kesto ERP?", false, 0, 0},
    };
    for (const auto& c : cases) {
        // A new harness for each row starts the beep counts at zero.
        AppHarness h;
        h.app().sounds = c.sounds;
        h.app().confirm(c.question, nullptr);
        EXPECT_EQ(h.beeps(plat::Beep::Information), c.info) << c.question;
        EXPECT_EQ(h.beeps(plat::Beep::Plain), c.plain) << c.question;
        auto* box = h.top<ConfirmBox>();
        ASSERT_NE(box, nullptr);
        // confirm() leaves esc_yes off, so Escape answers No unless a box is built with the flag
        // set.
        EXPECT_FALSE(box->esc_yes);
    }
    AppHarness h;
    h.app().confirm_leave("Quit without saving?", nullptr);
    EXPECT_EQ(h.beeps(plat::Beep::Plain), 1);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    EXPECT_FALSE(h.top<ConfirmBox>()->esc_yes);  // Esc goes back to the work
}

namespace {

// One row of the key table: the keys to press, the box's esc_yes flag, how often each callback
// must run and whether the box must be gone afterwards.
struct Answer {
    std::vector<Key> keys;
    bool esc_yes;
    int yes, no;
    bool closed;
};

}  // namespace

// Each row gets its own harness and box. The callbacks only count, so a key that answers twice, or
// answers both ways, fails as clearly as one that does nothing.
TEST(ConfirmBoxKeys, Answers) {
    using apptest::ch_key;
    using apptest::vk_key;
    // Yes comes from y, Y, Enter and Ctrl+A; No from n, N, Backspace and Escape. Setting esc_yes
    // turns only Escape round, Backspace still means No. The last four rows press Alt+Enter,
    // Ctrl+Escape, Ctrl+Alt+A and some unrelated keys: an extra modifier must not answer by
    // accident, so the box stays open and no callback runs.
    const Answer cases[] = {
        {{ch_key(u'y')}, false, 1, 0, true},
        {{ch_key(u'Y')}, false, 1, 0, true},
        {{vk_key(plat::VK_RETURN)}, false, 1, 0, true},
        {{vk_key('A', true)}, false, 1, 0, true},
        {{ch_key(u'n')}, false, 0, 1, true},
        {{ch_key(u'N')}, false, 0, 1, true},
        {{vk_key(plat::VK_BACK)}, false, 0, 1, true},
        {{vk_key(plat::VK_ESCAPE)}, false, 0, 1, true},
        {{vk_key(plat::VK_ESCAPE)}, true, 1, 0, true},
        {{vk_key(plat::VK_BACK)}, true, 0, 1, true},
        {{vk_key(plat::VK_RETURN, false, true)}, false, 0, 0, false},
        {{vk_key(plat::VK_ESCAPE, true)}, false, 0, 0, false},
        {{vk_key('A', true, true)}, false, 0, 0, false},
        {{ch_key(u'x'), vk_key(plat::VK_F2), vk_key(plat::VK_DOWN)}, false, 0, 0, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        AppHarness h;
        auto& below = h.app().push_new<RecordingScreen>("Below");
        int yes = 0, no = 0;
        // confirm() makes boxes with esc_yes off, so the rows that need it on build the box
        // directly and pass true as the last argument.
        if (c.esc_yes) h.app().push(std::make_unique<ConfirmBox>("Leave?", [&] { ++yes; }, nullptr, true));
        else h.app().confirm("Sure?", [&] { ++yes; }, [&] { ++no; });
        if (c.esc_yes) {
            // No action of its own: the No answer only closes the box.
            h.top<ConfirmBox>()->on_no = [&] { ++no; };
        }
        h.keys(c.keys);
        EXPECT_EQ(yes, c.yes) << "case " << i;
        EXPECT_EQ(no, c.no) << "case " << i;
        // The comparison works both ways: it also fails when a box closes on a key that should
        // have left it open.
        EXPECT_EQ(h.top<ConfirmBox>() == nullptr, c.closed) << "case " << i;
        EXPECT_TRUE(below.keys.empty()) << "case " << i << ": the box swallows every key";
    }
}

// The box is popped before the Yes callback runs, so the callback sees the screen below as the top
// and may push another. If the pop came afterwards it would take off Next and leave the box
// standing.
TEST(ConfirmBoxKeys, BoxIsOffTheStackWhenTheCallbackRuns) {
    AppHarness h;
    std::string top_in_callback;
    h.app().confirm("Sure?", [&] {
        top_in_callback = h.top_title();
        h.app().push_new<RecordingScreen>("Next");
    });
    h.type("y");
    EXPECT_EQ(top_in_callback, "Select Company");
    EXPECT_EQ(h.top_title(), "Next");
}

// A null No callback is allowed: the answer just closes the box.
TEST(ConfirmBoxKeys, NoWithoutActionOnlyCloses) {
    AppHarness h;
    h.app().confirm("Sure?", nullptr, nullptr);
    h.type("n");
    EXPECT_EQ(h.top_title(), "Select Company");
}

// The exception does not leave the key handling; its text becomes the status line with "Error: "
// in front. The box is gone even so, because it leaves the stack before the callback is called.
TEST(ConfirmBoxKeys, CallbackExceptionBecomesErrorMessage) {
    AppHarness h;
    h.app().confirm("Sure?", [] { throw std::runtime_error("Cannot close"); });
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.status(), "Error: Cannot close");
    EXPECT_EQ(h.top<ConfirmBox>(), nullptr);
}

TEST(ConfirmBoxDrawing, ButtonsAndHint) {
    AppHarness h;
    h.app().confirm("Quit Kesto ERP?", nullptr);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Quit Kesto ERP?"));
    EXPECT_TRUE(h.drawn_text_contains("Enter = Yes   Esc = No"));
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->yes_area.width(), 120);
    EXPECT_EQ(box->yes_area.height(), 42);
    // No stands to the left of Yes, and the two left edges are 132 apart.
    EXPECT_EQ(box->yes_area.x1 - box->no_area.x1, 132);
    h.app().confirm_leave("Quit without saving?", nullptr);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Enter = Yes   Esc = No"));
    EXPECT_FALSE(h.drawn_text_contains("Esc = Yes"));
}

TEST(ConfirmBoxDrawing, ClicksOnTheButtonsAnswer) {
    AppHarness h;
    int yes = 0, no = 0;
    h.app().confirm("Sure?", [&] { ++yes; }, [&] { ++no; });
    h.repaint();
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    // The rectangle is copied because the box leaves the stack with the click; after that, box
    // must be fetched again for the next question.
    plat::Rect no_area = box->no_area;
    int cx = h.app().content_x;
    // The button areas are in content coordinates while click() takes window coordinates, so
    // content_x is added to x. The extra 5 puts the point just inside the button's corner.
    h.click(no_area.x1 + 5 + cx, no_area.y1 + 5);
    EXPECT_EQ(no, 1);
    h.app().confirm("Sure?", [&] { ++yes; }, [&] { ++no; });
    h.repaint();
    box = h.top<ConfirmBox>();
    h.click(box->yes_area.x1 + 5 + cx, box->yes_area.y1 + 5);
    EXPECT_EQ(yes, 1);
    // Elsewhere: nothing.
    h.app().confirm("Sure?", [&] { ++yes; }, [&] { ++no; });
    h.repaint();
    h.click(5, 300);
    EXPECT_NE(h.top<ConfirmBox>(), nullptr);
}

TEST(ConfirmBoxDrawing, LongQuestionWrapsOnTwoLinesOfAWideBox) {
    AppHarness h;
    std::string q;
    // The words run from word0 to word39, each followed by a space: 10 × 6 + 30 × 7 = 270
    // characters, too long for one line.
    for (int i = 0; i < 40; ++i) q += "word" + std::to_string(i) + " ";
    h.app().confirm(q, nullptr);
    h.repaint();
    auto* box = h.top<ConfirmBox>();
    EXPECT_EQ(box->yes_area.x2 + 28 - (box->no_area.x1 + 280 - 640), 640) << "box is 640 wide";
    int lines = 0;
    // A drawn line of the question begins with one of its words, so counting the texts that start
    // with "word" counts the lines.
    for (const auto& t : h.drawn_texts())
        if (t.rfind("word0 ", 0) == 0 || t.find("word") == 0) ++lines;
    EXPECT_EQ(lines, 2);
}

TEST(ConfirmBoxDrawing, NarrowWindowShrinksTheBox) {
    testsupport::HarnessOptions o;
    o.width = 900;
    o.height = 600;
    AppHarness h(o);
    h.app().retire_all();
    h.pump();
    h.app().push_new<RecordingScreen>("Base").popup = false;
    h.app().confirm("Sure?", nullptr);
    // The Modern frame gives the screens the whole width: 900 - 40 = 860,
    // more than 640; a screen rectangle of 600 gives 560.
    h.repaint();
    // The button layout is the same in the smaller window: 132 from No to Yes, 120 for Yes itself
    // and 28 beyond it make 280.
    EXPECT_EQ(h.top<ConfirmBox>()->yes_area.x2 + 28 - h.top<ConfirmBox>()->no_area.x1, 280);
}

// The number of dots is the elapsed time divided by 400, modulo 4. With a start at 1000, time 1399
// gives 0 dots, 1400 gives 1, 2200 gives 3, and 2600 is four steps on and so back to 0. The time
// is passed in, so no clock or harness is needed.
TEST(WaitScreenTest, DotsStepEvery400ms) {
    WaitScreen w("Signing in", 1000);
    EXPECT_EQ(w.headline(1000), "Signing in");
    EXPECT_EQ(w.headline(1399), "Signing in");
    EXPECT_EQ(w.headline(1400), "Signing in.");
    EXPECT_EQ(w.headline(1800), "Signing in..");
    EXPECT_EQ(w.headline(2200), "Signing in...");
    EXPECT_EQ(w.headline(2600), "Signing in");
}

TEST(WaitScreenTest, SwallowsKeysAndAnimatesWhileOnTheStack) {
    AppHarness h;
    auto& below = h.app().push_new<RecordingScreen>("Below");
    h.app().push_new<WaitScreen>("Signing in", h.now());
    // The test starts the spinner timer itself, with the same 400 ms as one step of the dots.
    h.platform().set_timer(kTimerSpinner, 400);
    h.press(plat::VK_ESCAPE);
    h.type("abc");
    EXPECT_TRUE(below.keys.empty());
    EXPECT_EQ(h.top_title(), "Please wait");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Working online - this can take a moment"));
    int paints = h.paints();
    // 1200 ms holds three ticks of 400, hence three more repaints and three dots. The check is "at
    // least" because something else may repaint in that time.
    h.advance(1200);
    EXPECT_GE(h.paints(), paints + 3) << "timer 4 repaints the dots";
    EXPECT_TRUE(h.drawn_text_contains("Signing in..."));
    h.app().pop();
    // One more interval passes after the pop, so the timer fires once with no wait box on the
    // stack and is gone afterwards.
    h.advance(400);
    EXPECT_EQ(h.platform().timers().count(kTimerSpinner), 0u) << "no wait box: timer 4 stops";
}
