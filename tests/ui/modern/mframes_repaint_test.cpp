// Frames that redraw part of the window: a pointer move over the home
// repaints the row it lit or left, a key or a wheel turn the screens alone,
// and either leaves the very picture a whole repaint draws; a chrome that
// changed behind a partial repaint is painted whole; a whole repaint draws
// every pixel of the window, whatever the last frame left. The home while its
// figures are still being gathered: a finished date in its heading, and
// every card not worked out yet saying so.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "quick/bills.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "tests/ui/modern/mdash_fixture.h"
#include "ui/modern/home.h"
#include "ui/modern/master.h"
#include "ui/modern/master_data.h"
#include "ui/modern/mreport.h"

namespace mdash_test {
namespace {

class MframesRepaint : public MdashApp {
protected:
    // The last frame's pixels.
    std::vector<std::uint8_t> pixels() {
        const plat::Canvas& c = h.platform().frame();
        const std::uint8_t* d = c.data();
        return {d, d + static_cast<std::ptrdiff_t>(c.stride()) * c.height()};
    }
    plat::Rect whole() {
        const plat::Canvas& c = h.platform().frame();
        return {0, 0, c.width(), c.height()};
    }
    // The rows of the frame where the two pictures differ (empty: none).
    std::string differing_rows(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        const plat::Canvas& c = h.platform().frame();
        std::string out;
        for (int y = 0; y < c.height(); ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * c.stride();
            if (std::memcmp(a.data() + at, b.data() + at, static_cast<std::size_t>(c.stride())) != 0)
                out += std::to_string(y) + " ";
            if (out.size() > 80) break;
        }
        return out;
    }
    // The frame as left by the last (partial) paint equals a whole repaint.
    void expect_whole_picture() {
        const std::vector<std::uint8_t> partial = pixels();
        h.repaint();
        ASSERT_EQ(h.platform().last_paint_area(), whole());
        EXPECT_EQ(differing_rows(partial, pixels()), "");
    }
    // A company with a few customers and sales, its home gathered.
    void fill() {
        const std::int64_t sales = sales_ledger();
        const char* names[] = {"Asha Traders", "Bharat Stores", "Chetan & Co", "Devi Mart"};
        int n = 0;
        for (const char* name : names) {
            const std::int64_t party = ledger(name, "Sundry Debtors", 0, true);
            classic("Sales", 20260601 + n, party, sales, 150000 + 10000 * n, "S" + std::to_string(n));
            ++n;
        }
        home();
    }
    // The middle of the last drawn text reading `text`.
    bool centre_of(const std::string& text, int& x, int& y) {
        const auto items = drawn(text);
        if (items.empty()) return false;
        x = (items.back().rect.x1 + items.back().rect.x2) / 2;
        y = (items.back().rect.y1 + items.back().rect.y2) / 2;
        return true;
    }
};

// Each step over the home repaints no more than the click areas the pointer
// entered or left (a card, a row, a button: never a band across the page), a
// key that moves nothing and a wheel turn past the page's top nothing at all,
// and leaves the very picture a whole repaint draws.
TEST_F(MframesRepaint, PointerMovesRepaintTheirRowAndLeaveTheWholePicture) {
    fill();
    App& a = h.app();
    h.move(700, 4);  // in the top bar: nothing lit
    h.repaint();
    const plat::Rect all = whole();
    const long long screens = 1LL * (all.width() - a.sidebar_w) * (all.height() - 52);
    enum Act { kMove, kKey, kWheel };
    struct Case {
        const char* name;
        Act act;
        const char* over;  // the pointer goes to the middle of this text as last drawn, moved by x, y
        int x, y;          // else to x, y; the key; the wheel's delta
        char repaint;      // 'c' click areas alone, 'r' rows across the page, 's' the side bar's column,
                           // 'p' the screens (the page moved), '-' nothing
    };
    const Case cases[] = {
        {"onto a card", kMove, "You'll Receive", 0, 0, 'c'},
        {"within the same card", kMove, "You'll Receive", 30, 0, '-'},
        {"onto the next card", kMove, "You'll Pay", 0, 0, 'c'},
        {"onto cash in hand", kMove, "Cash in hand", 0, 0, 'c'},
        {"down onto the bank balance", kMove, "Bank balance", 0, 0, 'c'},
        {"onto the chart, lighting nothing", kMove, "Sales - last 6 months", 0, 0, 'c'},
        {"onto a button", kMove, "+ Add Sale", 0, 0, 'c'},
        {"onto the card of who owes the most", kMove, "Who owes the most", 0, 0, 'c'},
        // The list cards look the same under the pointer: entering or
        // leaving one repaints nothing.
        {"from it onto the best sellers' card", kMove, "Best selling (this month)", 0, 0, '-'},
        {"back onto the card of who owes the most", kMove, "Who owes the most", 0, 0, '-'},
        {"Down moves nothing on the page", kKey, nullptr, plat::VK_DOWN, 0, '-'},
        {"nor does Up", kKey, nullptr, plat::VK_UP, 0, '-'},
        {"nor Tab", kKey, nullptr, plat::VK_TAB, 0, '-'},
        {"the wheel up past the page's top", kWheel, nullptr, 120, 0, '-'},
        {"off everything, from the unlit card", kMove, nullptr, 700, 60, '-'},
        {"onto the side bar", kMove, nullptr, 40, 300, 's'},
        {"down the side bar", kMove, nullptr, 40, 340, 's'},
        {"back onto the page", kMove, nullptr, 700, 60, 's'},
        {"the wheel down to the latest transactions", kWheel, nullptr, -1200, 0, 'p'},
        {"the wheel on past the page's end", kWheel, nullptr, -120, 0, '-'},
        {"onto a latest transaction", kMove, "Devi Mart", 0, 0, 'r'},  // the newest (drawn last)
        {"along the same row", kMove, "Devi Mart", 40, 0, '-'},
        {"onto the next row", kMove, "Devi Mart", 0, 40, 'r'},
        {"off everything again", kMove, nullptr, 700, 60, 'r'},
        {"the wheel back up", kWheel, nullptr, 1200, 0, 'p'},
        {"onto the card where it was", kMove, "You'll Receive", 0, 0, 'c'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int paints = h.paints();
        int x = c.x, y = c.y;
        if (c.over) {
            ASSERT_TRUE(centre_of(c.over, x, y));
            x += c.x;
            y += c.y;
            ASSERT_LT(y, all.height());  // on the window
        }
        switch (c.act) {
        case kMove: h.move(x, y); break;
        case kKey: h.press(c.x); break;
        case kWheel: h.wheel(c.x); break;
        }
        if (c.repaint == '-') {
            EXPECT_EQ(h.paints(), paints);  // no click area entered or left: no paint at all
            expect_whole_picture();         // and none was needed
            continue;
        }
        ASSERT_EQ(h.paints(), paints + 1);
        if (c.repaint == 's') {
            EXPECT_LE(h.platform().last_paint_area().x2, a.sidebar_w + 4);
        } else if (c.repaint != 'p') {
            long long painted = 0;
            for (const plat::Rect& r : h.platform().last_paint_parts()) {
                EXPECT_GE(r.x1, a.sidebar_w - 4);  // neither the side bar
                EXPECT_GE(r.y1, 52 - 4);           // nor the top bar
                // A card, cash in hand or a button is lit on its own, not
                // across the page.
                if (c.repaint == 'c') {
                    EXPECT_LT(2 * r.width(), all.width() - a.sidebar_w) << r.x1 << ".." << r.x2;
                }
                painted += 1LL * r.width() * r.height();
            }
            EXPECT_GT(painted, 0);
            EXPECT_LT(painted * 6, screens) << painted << " of " << screens;
        }
        expect_whole_picture();
    }
}

TEST_F(MframesRepaint, KeysAndWheelRepaintTheScreensAloneUnlessTheChromeChanged) {
    fill();
    App& a = h.app();
    a.show_section("parties");
    h.repaint();
    const plat::Rect screens{a.sidebar_w, 52, whole().width(), whole().height()};
    struct Case {
        const char* name;
        int vk;      // a key, else a wheel turn
        int wheel;
    };
    const Case cases[] = {
        {"Down chooses the next party", plat::VK_DOWN, 0},
        {"Up the one before", plat::VK_UP, 0},
        {"the wheel over the list", 0, -120},
        {"the wheel back", 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = dynamic_cast<mui::Master*>(a.top_screen())->selected;
        if (c.vk != 0)
            h.press(c.vk);
        else
            h.wheel(c.wheel);
        const plat::Rect area = h.platform().last_paint_area();
        EXPECT_GE(area.x1, screens.x1 - 4);  // neither the side bar
        EXPECT_GE(area.y1, screens.y1 - 4);  // nor the top bar
        if (c.vk != 0) {
            EXPECT_NE(dynamic_cast<mui::Master*>(a.top_screen())->selected, before);
        }
        expect_whole_picture();
    }

    // What the top bar shows changed without asking for the whole window
    // (a screen's refusal, which the Modern frame shows in its top bar, set
    // while the screens alone were to be redrawn): the paint finds the
    // chrome changed and paints it all.
    dynamic_cast<mui::Master*>(a.top_screen())->kit.error = "Refused by hand";
    a.invalidate_screens();
    h.pump();
    EXPECT_EQ(h.platform().last_paint_area(), whole());
    EXPECT_TRUE(h.drawn_text_contains("Refused by hand"));
    const std::vector<std::uint8_t> shown = pixels();
    h.repaint();
    EXPECT_EQ(differing_rows(shown, pixels()), "");
}

// Parties and Items with more records than a page of the list shows: every
// key, wheel turn, pointer move and the read after the keys pause repaints
// no more than the rows and the card it changed (well short of the page),
// and leaves the very picture a whole repaint draws. Customers and suppliers
// alternate, so the party card's last button changes between Payment-In and
// Payment-Out (its buttons may take another line in a narrow window, moving
// the transactions' card).
TEST_F(MframesRepaint, ListKeysWheelAndPointerRepaintWhatChangedAndLeaveTheWholePicture) {
    const std::int64_t sales = sales_ledger();
    for (int i = 0; i < 16; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        if (i % 2 == 0) {
            const std::int64_t party = ledger("Customer " + n, "Sundry Debtors", 0, true);
            classic("Sales", 20260601 + i, party, sales, 100000 + 1000 * i, "S" + n);
        } else {
            ledger("Supplier " + n + " with a longer name", "Sundry Creditors", -(50000 + 1000 * i));
        }
        goods("Item " + n + (i % 3 == 0 ? " of a name long enough to stand alone on the card's first line" : ""),
              100 + i, i % 2 ? 18 : 0);
    }
    home();
    App& a = h.app();
    mui::master_read_delay_ms() = 120;
    for (const char* section : {"parties", "items"}) {
        SCOPED_TRACE(section);
        a.show_section(section);
        h.repaint();
        h.advance(200);  // the first record's transactions read
        auto* m = dynamic_cast<mui::Master*>(a.top_screen());
        ASSERT_NE(m, nullptr);
        // (a read another list asked for just before may come first)
        if (m->txns_for != m->selected) h.advance(200);
        ASSERT_EQ(m->txns_for, m->selected);
        const plat::Rect all = whole();
        const long long screens = 1LL * (all.width() - a.sidebar_w) * (all.height() - 52);
        // A point over the list's rows and one over the record's card.
        const int list_x = a.sidebar_w + 150, list_y = 52 + 260;
        const int card_x = a.sidebar_w + 700, card_y = 52 + 500;
        enum Act { kKey, kWheel, kMove, kPause };
        struct Case {
            const char* name;
            Act act;
            int value;        // the key, the wheel's delta, or the pause
            int x, y;         // where the pointer goes (kMove) or is (kWheel)
            bool partial;     // repaints well short of the screens
        };
        const Case cases[] = {
            {"Down: the chosen row, the next and the card", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down while the transactions wait", kKey, plat::VK_DOWN, 0, 0, true},
            {"Up while they wait", kKey, plat::VK_UP, 0, 0, true},
            {"the pause reads the transactions", kPause, 200, 0, 0, true},
            {"Down from the transactions shown", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down again", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down", kKey, plat::VK_DOWN, 0, 0, true},
            {"Down", kKey, plat::VK_DOWN, 0, 0, true},
            // The list's rows all move, and an item's card may change height.
            {"Down across the page's end", kKey, plat::VK_DOWN, 0, 0, false},
            {"Down across it again", kKey, plat::VK_DOWN, 0, 0, false},
            {"Up back into the page", kKey, plat::VK_UP, 0, 0, true},
            {"the pointer onto a row", kMove, 0, list_x, list_y, true},
            {"the pointer onto the next row", kMove, 0, list_x, list_y + 52, true},
            {"the wheel over the list", kWheel, -120, list_x, list_y + 52, true},
            {"the wheel back", kWheel, 120, list_x, list_y + 52, true},
            {"the pointer off the list", kMove, 0, a.sidebar_w + 150, 60, true},
            {"the pause reads the transactions", kPause, 200, 0, 0, true},
            {"the pointer over the card", kMove, 0, card_x, card_y, false},
            {"the wheel over the transactions", kWheel, -120, card_x, card_y, true},
            {"Page Down over them", kKey, plat::VK_NEXT, 0, 0, true},
            {"Page Up", kKey, plat::VK_PRIOR, 0, 0, true},
            {"Down to the next record", kKey, plat::VK_DOWN, 0, 0, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int paints = h.paints();
            switch (c.act) {
            case kKey: h.press(c.value); break;
            case kWheel:
                h.move(c.x, c.y);
                h.repaint();
                h.wheel(c.value);
                break;
            case kMove: h.move(c.x, c.y); break;
            case kPause: h.advance(static_cast<std::uint32_t>(c.value)); break;
            }
            if (h.paints() == paints) continue;  // nothing changed (a move within a row)
            long long painted = 0;
            for (const plat::Rect& r : h.platform().last_paint_parts()) {
                EXPECT_GE(r.x1, a.sidebar_w - 4);  // neither the side bar
                EXPECT_GE(r.y1, 52 - 4);           // nor the top bar
                painted += 1LL * r.width() * r.height();
            }
            if (c.partial) {
                EXPECT_LT(painted * 4, screens * 3) << painted << " of " << screens;
            }
            expect_whole_picture();
        }
    }
}

// The chosen record's card is measured once from the Down that chose it to
// the paints after it; whatever the card shows anew (a name, a figure, a
// balance gone to the other side, a window narrowed to 900 px) is measured
// afresh: the picture is the one a list made anew draws for that record.
TEST_F(MframesRepaint, AKeptCardMeasuringFollowsWhatTheCardShows) {
    const std::int64_t sales = sales_ledger();
    std::vector<std::int64_t> parties, items;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        parties.push_back(ledger("Customer " + n, "Sundry Debtors", 0, true));
        classic("Sales", 20260601 + i, parties.back(), sales, 100000 + 1000 * i, "S" + n);
        items.push_back(goods("Item " + n, 100 + i, 18));
    }
    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    home();
    App& a = h.app();
    mui::master_read_delay_ms() = 120;
    // A wide window: an item's short name shares its line with the buttons.
    h.platform().resize(1600, 900);
    h.pump();
    const std::string long_name = "A name long enough that it needs a line of its own above the card's buttons";
    for (const bool on_items : {false, true}) {
        SCOPED_TRACE(on_items ? "items" : "parties");
        h.platform().resize(1600, 900);
        h.pump();
        const char* section = on_items ? "items" : "parties";
        const std::int64_t id = on_items ? items[2] : parties[2];
        // The section shown anew with the record chosen and its rows read,
        // the pointer away from the list and the card.
        const auto shown = [&]() -> mui::Master* {
            a.show_section(section);
            auto* m = dynamic_cast<mui::Master*>(a.top_screen());
            if (!m) return nullptr;
            h.move(a.sidebar_w + 400, 20);
            h.repaint();
            h.advance(200);
            m->selected = id;
            h.repaint();
            h.advance(200);
            h.repaint();
            return m;
        };
        mui::Master* m = shown();
        ASSERT_NE(m, nullptr);
        // Chosen by keys, as a hand chooses it: the card measured by the Down.
        m->selected = on_items ? items[0] : parties[0];
        h.repaint();
        h.press(plat::VK_DOWN);
        h.press(plat::VK_DOWN);
        ASSERT_EQ(m->selected, id);
        h.advance(200);
        struct Case {
            const char* name;
            std::function<void()> change;
        };
        const Case cases[] = {
            {"renamed to a long name",
             [&] {
                 if (on_items) {
                     quick::Item it = quick::load_item(books(), id);
                     it.name = long_name;
                     quick::save_item(books(), it);
                 } else {
                     quick::Party p = quick::party_info(books(), id);
                     p.name = long_name;
                     quick::save_party(books(), p);
                 }
             }},
            {"a figure changed",
             [&] {
                 if (on_items) {
                     quick::Item it = quick::load_item(books(), id);
                     it.sale_price = 1234567.5;
                     quick::save_item(books(), it);
                 } else {
                     // Paid more than it owes: the party's balance goes to the other side.
                     classic("Receipt", 20260620, id, cash, -250000);
                 }
             }},
            {"the window narrowed to 900 px", [&] { h.platform().resize(900, 900); }},
            {"renamed back to a short name",
             [&] {
                 if (on_items) {
                     quick::Item it = quick::load_item(books(), id);
                     it.name = "Item 2";
                     quick::save_item(books(), it);
                 } else {
                     quick::Party p = quick::party_info(books(), id);
                     p.name = "Customer 2";
                     quick::save_party(books(), p);
                 }
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.change();
            h.pump();
            m->refresh();  // as the saving form's callback asks
            h.repaint();
            h.advance(200);
            h.repaint();
            ASSERT_EQ(m->selected, id);
            const std::vector<std::uint8_t> kept = pixels();
            m = shown();
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(m->selected, id);
            EXPECT_EQ(differing_rows(kept, pixels()), "");
        }
    }
}

// In the report viewer the row keys and the wheel repaint the cards alone
// (the header above them stays), and leave the very picture a whole repaint
// draws; a key the rows do not take repaints the whole screen.
TEST_F(MframesRepaint, ViewerRowKeysAndWheelRepaintTheCardsAndLeaveTheWholePicture) {
    const std::int64_t sales = sales_ledger();
    for (int i = 0; i < 40; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        const std::int64_t party = ledger("Customer " + n, "Sundry Debtors", 0, true);
        classic("Sales", 20260601 + i % 20, party, sales, 100000 + 1000 * i, "S" + n);
    }
    home();
    App& a = h.app();
    reports::RQuery q;
    q.key = "ledgers";
    q.from = 20260401;
    q.to = 20270331;
    mui::open_mreport(a, q);
    h.pump();
    h.repaint();
    auto* r = dynamic_cast<mui::MReport*>(a.top_screen());
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->loaded);
    ASSERT_GT(r->visible_rows(0).size(), 30u);
    h.move(a.sidebar_w + 300, 52 + 400);  // over the rows
    h.repaint();
    const plat::Rect all = whole();
    const long long screens = 1LL * (all.width() - a.sidebar_w) * (all.height() - 52);
    struct Case {
        const char* name;
        bool wheel;
        int value;     // the key, or the wheel's delta
        bool partial;  // repaints the cards alone
        bool rows;     // repaints the row left and the row chosen alone
    };
    const Case cases[] = {
        {"Down", false, plat::VK_DOWN, true, true},
        {"Down", false, plat::VK_DOWN, true, true},
        {"Page Down past the page's end", false, plat::VK_NEXT, true, false},
        {"Page Down again", false, plat::VK_NEXT, true, false},
        {"Up", false, plat::VK_UP, true, true},
        {"the wheel towards the user", true, -120, true, false},
        {"the wheel away", true, 120, true, false},
        {"Page Up", false, plat::VK_PRIOR, true, false},
        {"Up after Page Up", false, plat::VK_UP, true, false},
        {"Down again", false, plat::VK_DOWN, true, true},
        {"F2 to the From field", false, plat::VK_F2, false, false},
        {"Down in the From field", false, plat::VK_DOWN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int paints = h.paints();
        if (c.wheel)
            h.wheel(c.value);
        else
            h.press(c.value);
        if (h.paints() == paints) continue;
        long long painted = 0;
        int top = all.height();
        for (const plat::Rect& p : h.platform().last_paint_parts()) {
            EXPECT_GE(p.x1, a.sidebar_w - 4);
            painted += 1LL * p.width() * p.height();
            top = std::min(top, p.y1);
        }
        if (c.partial) {
            EXPECT_LT(painted, screens) << painted << " of " << screens;
            EXPECT_GT(top, 52 + 130);  // below the header
        }
        // Two rows of the card, 32 high, as wide as the page.
        if (c.rows) {
            EXPECT_LE(h.platform().last_paint_parts().size(), 2u);
            EXPECT_LE(painted, 2LL * (all.width() - a.sidebar_w) * 34) << painted;
        }
        expect_whole_picture();
    }
}

TEST_F(MframesRepaint, AWholeRepaintDrawsEveryPixelWhateverTheLastFrameLeft) {
    fill();
    App& a = h.app();
    struct Case {
        const char* name;
        const char* section;
        bool calculator;  // the calculator panel open below the screens
    };
    const Case cases[] = {
        {"the home", "home", false},
        {"the parties", "parties", false},
        {"the items", "items", false},
        {"the parties with the calculator open", "parties", true},
        {"the home with the calculator open", "home", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.show_section(c.section);
        if (c.calculator) a.open_calculator(nullptr, "", "12+30");
        h.repaint();
        const std::vector<std::uint8_t> clean = pixels();
        // Every pixel scribbled over, as a window the desktop had drawn on.
        plat::Canvas& frame = h.platform().frame();
        frame.reset_state();
        frame.reset_bounds();
        frame.fill_rect(whole(), plat::rgb(255, 0, 255));
        h.repaint();
        ASSERT_EQ(h.platform().last_paint_area(), whole());
        EXPECT_EQ(differing_rows(clean, pixels()), "");
        if (c.calculator) {
            a.calc_open = false;
            a.invalidate();
        }
    }
}

TEST_F(MframesRepaint, AChosenPartysTransactionsAreReadOnceTheKeysPause) {
    fill();
    App& a = h.app();
    a.show_section("parties");
    h.repaint();
    auto* m = dynamic_cast<mui::Master*>(a.top_screen());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->txns_for, m->selected);  // the first party, read at once here
    const std::int64_t first = m->selected;
    mui::master_read_delay_ms() = 120;
    // Three Downs in a row: no statement at all runs for them (neither the
    // card nor the side bar's switches), every frame says the rows are
    // coming and shows none of another party's.
    int statements = 0;
    sqlite3_trace_v2(
        a.books.db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void*) -> int {
            ++*static_cast<int*>(ctx);
            return 0;
        },
        &statements);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        h.press(plat::VK_DOWN);
        EXPECT_EQ(m->txns_for, first);
        EXPECT_TRUE(drawn(mui::kReadingTxns).size() == 1u);
        h.advance(50);  // less than the pause
    }
    sqlite3_trace_v2(a.books.db.handle(), 0, nullptr, nullptr);
    EXPECT_EQ(statements, 0);
    EXPECT_NE(m->selected, first);
    EXPECT_EQ(m->txns_for, first);
    h.advance(120);
    EXPECT_EQ(m->txns_for, m->selected);  // read once, for the party chosen last
    EXPECT_TRUE(drawn(mui::kReadingTxns).empty());
    EXPECT_FALSE(m->txns.empty());
    expect_whole_picture();
}

// A list shown while the list before it still waits for its pause (the
// side bar's next section chosen at once) reads its first record after one
// pause of its own, not after the other's and then its own.
TEST_F(MframesRepaint, AListShownWhileAnothersReadWaitsReadsAfterOnePause) {
    fill();
    goods("Steel Tumbler", 120);
    goods("Brass Lamp", 450, 18);
    App& a = h.app();
    mui::master_read_delay_ms() = 120;
    struct Case {
        const char* name;
        const char* first;
        const char* then;
    };
    const Case cases[] = {
        {"parties, then items", "parties", "items"},
        {"items, then parties", "items", "parties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.show_section(c.first);
        h.repaint();
        auto* before = dynamic_cast<mui::Master*>(a.top_screen());
        ASSERT_NE(before, nullptr);
        EXPECT_NE(before->txns_for, before->selected);  // its read waits for the pause
        h.advance(80);
        a.show_section(c.then);
        h.repaint();
        auto* m = dynamic_cast<mui::Master*>(a.top_screen());
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->txns_for, m->selected);
        h.advance(130);  // one pause and a little
        EXPECT_EQ(m->txns_for, m->selected);
        EXPECT_FALSE(m->txns.empty() && std::string(c.then) == "parties");
        EXPECT_TRUE(drawn(mui::kReadingTxns).empty());
        expect_whole_picture();
        a.show_section("home");
        h.repaint();
        h.advance(200);
    }
}

// A party with many transactions: after the pause its rows come a page to
// a tick, no tick reading more than one page of them (nor the party's whole
// account beside that), and nothing of them shows until they are all in;
// then the card shows exactly what reading them whole shows: the rows of
// quick::txn_list, the running balances, the quick payment named, the same
// pixels.
TEST_F(MframesRepaint, APartysManyTransactionsComeAPageToATickAndShowAsReadWhole) {
    fill();
    App& a = h.app();
    const std::int64_t sales = sales_ledger();
    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    struct Case {
        const char* name;
        bool billwise;
    };
    const Case cases[] = {{"Zeta Wholesale, bill by bill", true}, {"Zubin Agencies, on account", false}};
    constexpr int kSales = 30, kReceipts = 10;
    constexpr std::size_t kPage = 4;
    const std::size_t kept_page = std::exchange(mui::master_read_page(), kPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t party = ledger(c.name, "Sundry Debtors", 25000, c.billwise);
        for (int i = 0; i < kSales; ++i)
            classic("Sales", 20260501 + i, party, sales, 100000 + 1700 * i, c.billwise ? "Z" + std::to_string(i) : "");
        std::int64_t quick_receipt = 0;
        for (int i = 0; i < kReceipts; ++i)
            quick_receipt = classic("Receipt", 20260602 + i, party, cash, -(60000 + 1000 * i),
                                    c.billwise ? "Z" + std::to_string(i * 2) : "", "Agst Ref");
        books().set_meta("qmoney." + std::to_string(quick_receipt), "in|Cash|0|");
        const std::size_t vouchers = kSales + kReceipts;

        // What reading it whole gives.
        std::vector<quick::Txn> whole = quick::txn_list(books(), books().company.books_from, 99991231, "", party);
        const std::map<std::int64_t, mui::TxnBalance> whole_balances = mui::running_balances(books(), party, whole);
        mui::name_quick_payments(books(), whole);
        ASSERT_EQ(whole.size(), vouchers);

        mui::master_read_delay_ms() = 120;
        a.show_section("parties");
        h.repaint();
        auto* m = dynamic_cast<mui::Master*>(a.top_screen());
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < 10 && m->selected != party; ++i) h.press(plat::VK_DOWN);
        ASSERT_EQ(m->selected, party);

        // Each tick of the read, the rows the database gave.
        int rows = 0;
        sqlite3_trace_v2(
            a.books.db.handle(), SQLITE_TRACE_ROW,
            [](unsigned, void* ctx, void*, void*) -> int {
                ++*static_cast<int*>(ctx);
                return 0;
            },
            &rows);
        std::vector<int> per_tick;
        for (int i = 0; i < 1000; ++i) {
            rows = 0;
            if (!a.run_read_soon()) break;
            per_tick.push_back(rows);
            if (m->txns_for != party) {
                h.repaint();
                EXPECT_EQ(drawn(mui::kReadingTxns).size(), 1u) << "tick " << per_tick.size();
            }
        }
        sqlite3_trace_v2(a.books.db.handle(), 0, nullptr, nullptr);
        ASSERT_EQ(m->txns_for, party);
        // A page of four rows to a tick: the list, the amounts, the balances,
        // the quick payments and the cells each take ten or more.
        EXPECT_GE(per_tick.size(), 5 * vouchers / kPage);
        // Finding the party's vouchers, or its open bills, reads a row for
        // each of them in one statement; any other tick reads a page.
        const int most = *std::max_element(per_tick.begin(), per_tick.end());
        EXPECT_LE(most, static_cast<int>(vouchers + 2 * kPage));

        ASSERT_EQ(m->txns.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(i);
            const quick::Txn &got = m->txns[i], &want = whole[i];
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.date, want.date);
            EXPECT_EQ(got.vtype, want.vtype);
            EXPECT_EQ(got.base, want.base);
            EXPECT_EQ(got.number, want.number);
            EXPECT_EQ(got.party, want.party);
            EXPECT_EQ(got.amount, want.amount);
            EXPECT_EQ(got.pending, want.pending);
            EXPECT_EQ(got.status, want.status);
            const mui::TxnBalance& b = m->balances.at(want.id);
            EXPECT_EQ(b.amount, whole_balances.at(want.id).amount);
            EXPECT_TRUE(b.balance == whole_balances.at(want.id).balance);
        }
        EXPECT_EQ(m->balances.size(), whole_balances.size());
        EXPECT_EQ(std::count_if(m->txns.begin(), m->txns.end(), [](const quick::Txn& t) { return t.base == "Receipt"; }),
                  kReceipts);
        h.repaint();
        EXPECT_TRUE(drawn(mui::kReadingTxns).empty());
        const std::vector<std::vector<std::string>> cells = m->txn_cells();
        const std::vector<std::uint8_t> stepped = pixels();

        // The same party read whole, at once.
        a.show_section("home");
        h.repaint();
        mui::master_read_delay_ms() = 0;
        a.show_section("parties");
        h.repaint();
        m = dynamic_cast<mui::Master*>(a.top_screen());
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < 10 && m->selected != party; ++i) h.press(plat::VK_DOWN);
        ASSERT_EQ(m->txns_for, party);
        h.repaint();
        EXPECT_EQ(m->txn_cells(), cells);
        EXPECT_EQ(differing_rows(stepped, pixels()), "");
        a.show_section("home");
        h.repaint();
    }
    mui::master_read_page() = kept_page;
}

// A party's read going on when a sale is saved between two ticks starts
// again and ends with the rows a whole read gives; one going on when the
// company is shut is dropped with the screens: nothing more is read of a
// closed file (it used to read on and crash).
TEST_F(MframesRepaint, APartysReadStartsAgainAfterAWriteAndStopsWithTheCompany) {
    fill();
    App& a = h.app();
    const std::int64_t sales = sales_ledger();
    const std::int64_t party = ledger("Zeta Wholesale", "Sundry Debtors", 25000, false);
    for (int i = 0; i < 20; ++i) classic("Sales", 20260501 + i, party, sales, 100000 + 1700 * i, "");
    const std::size_t kept_page = std::exchange(mui::master_read_page(), 2);
    mui::master_read_delay_ms() = 120;
    const auto choose_party = [&]() -> mui::Master* {
        a.show_section("home");
        h.repaint();
        a.show_section("parties");
        h.repaint();
        auto* m = dynamic_cast<mui::Master*>(a.top_screen());
        for (int i = 0; m && i < 10 && m->selected != party; ++i) h.press(plat::VK_DOWN);
        return m && m->selected == party ? m : nullptr;
    };

    mui::Master* m = choose_party();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.run_read_soon());
    ASSERT_NE(m->txns_for, party);
    classic("Sales", 20260601, party, sales, 5000, "");
    for (int i = 0; i < 1000 && a.run_read_soon(); ++i) {
    }
    ASSERT_EQ(m->txns_for, party);
    const std::vector<quick::Txn> whole = quick::txn_list(books(), books().company.books_from, 99991231, "", party);
    ASSERT_EQ(whole.size(), 21u);
    ASSERT_EQ(m->txns.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(m->txns[i].id, whole[i].id);
        EXPECT_EQ(m->txns[i].amount, whole[i].amount);
    }
    EXPECT_EQ(m->balances.size(), whole.size());

    m = choose_party();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.run_read_soon());
    ASSERT_NE(m->txns_for, party);
    a.close_company();
    EXPECT_FALSE(a.run_read_soon());
    h.repaint();
    mui::master_read_page() = kept_page;
}

// An item sold many times to parties paid in part: after the pause its
// newest vouchers' rows come a few to a tick, nothing of them showing until
// they are all in; then the card lists exactly the rows quick::txn_list of
// the whole books holds for those vouchers, newest first.
TEST_F(MframesRepaint, AnItemsNewestTransactionsComeAFewToATickAsTheWholeListHoldsThem) {
    fill();
    App& a = h.app();
    const std::int64_t item = goods("Zinc Bucket", 240);
    const std::int64_t others[] = {goods("Copper Jug", 90), goods("Iron Pan", 130)};
    std::vector<std::int64_t> parties;
    for (int i = 0; i < 4; ++i)
        parties.push_back(ledger("Buyer " + std::to_string(i), "Sundry Debtors", 0, i % 2 == 0));
    std::set<std::int64_t> with_item;
    for (int i = 0; i < 24; ++i) {
        const std::int64_t party = parties[static_cast<std::size_t>(i % 4)];
        const std::int64_t paid = i % 3 == 0 ? 0 : i % 3 == 1 ? 24000 : 240 * 100 * (1 + i % 5);
        with_item.insert(quick_doc(quick::kSale, party, 20260501 + i, item, 1 + i % 5, 240, paid));
        quick_doc(quick::kSale, party, 20260501 + i, others[static_cast<std::size_t>(i % 2)], 2, 90, i % 2 ? 9000 : 0);
    }
    // What the list of the whole books holds for them, newest first.
    std::vector<quick::Txn> want;
    for (quick::Txn& t : quick::txn_list(books(), books().company.books_from, 99991231, "", 0))
        if (with_item.count(t.id)) want.push_back(std::move(t));
    std::sort(want.begin(), want.end(),
              [](const quick::Txn& x, const quick::Txn& y) { return x.date != y.date ? x.date > y.date : x.id > y.id; });
    ASSERT_EQ(want.size(), with_item.size());

    const std::size_t kept_page = std::exchange(mui::master_read_page(), 40);  // a voucher to a tick
    mui::master_read_delay_ms() = 120;
    a.show_section("items");
    h.repaint();
    auto* m = dynamic_cast<mui::Master*>(a.top_screen());
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 10 && m->selected != item; ++i) h.press(plat::VK_DOWN);
    ASSERT_EQ(m->selected, item);
    int ticks = 0;
    for (; ticks < 1000 && a.run_read_soon(); ++ticks)
        if (m->txns_for != item) {
            h.repaint();
            EXPECT_EQ(drawn(mui::kReadingTxns).size(), 1u) << "tick " << ticks;
        }
    mui::master_read_page() = kept_page;
    ASSERT_EQ(m->txns_for, item);
    // The vouchers found, then one to a tick.
    EXPECT_GE(ticks, static_cast<int>(with_item.size()) + 1);
    ASSERT_EQ(m->txns.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const quick::Txn &got = m->txns[i], &w = want[i];
        EXPECT_EQ(got.id, w.id);
        EXPECT_EQ(got.date, w.date);
        EXPECT_EQ(got.vtype, w.vtype);
        EXPECT_EQ(got.number, w.number);
        EXPECT_EQ(got.party, w.party);
        EXPECT_EQ(got.amount, w.amount);
        EXPECT_EQ(got.pending, w.pending);
        EXPECT_EQ(got.status, w.status);
    }
    for (const char* status : {"Paid", "Partial", "Unpaid"})
        EXPECT_TRUE(std::any_of(want.begin(), want.end(), [status](const quick::Txn& t) { return t.status == status; }))
            << status;
    h.repaint();
    EXPECT_TRUE(drawn(mui::kReadingTxns).empty());
    expect_whole_picture();
}

TEST_F(MframesRepaint, AHomeStillGatheringShowsItsDateAndSaysWhatIsLoading) {
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    classic("Sales", 20260605, ravi, sales_ledger(), 500000, "S1");
    mui::home_step_vouchers() = 1;  // a large company: everything in steps
    App& a = h.app();
    a.show_section("home");
    h.repaint();
    ASSERT_EQ(h.top_title(), "Working out the dashboard");
    // Step by step, every frame until the end: the heading names the
    // month's first day, never an unfinished date; while a part is not
    // gathered its card says so and shows no figure of nothing.
    bool saw_working = false;
    for (int i = 0; i < 10000 && h.top_title() == "Working out the dashboard"; ++i) {
        SCOPED_TRACE(i);
        h.repaint();
        for (const std::string& t : h.drawn_texts()) ASSERT_EQ(t.find("???"), std::string::npos) << t;
        ASSERT_EQ(drawn("Here is how Modern Test Traders is doing this month (1-Jun-26 onwards)").size(), 1u);
        auto* home = h.find<mui::Home>();
        ASSERT_NE(home, nullptr);
        const unsigned pending = home->shown().pending;
        const std::size_t working = drawn(mui::kWorkingOut).size();
        if (pending & mui::kPartFigures) {
            saw_working = true;
            // Five cards, the chart, cash, bank and stock.
            EXPECT_GE(working, 9u);
            EXPECT_TRUE(drawn("\u20b9 0.00").empty());
        }
        if (pending & mui::kPartOwes) {
            EXPECT_TRUE(drawn("Nobody owes you").empty());
        }
        if (pending == 0) {
            EXPECT_EQ(working, 0u);
        }
        h.advance(30);
    }
    EXPECT_TRUE(saw_working);
    h.repaint();
    EXPECT_TRUE(drawn(mui::kWorkingOut).empty());
    EXPECT_FALSE(drawn("\u20b9 5,000.00").empty());  // You'll Receive
    EXPECT_FALSE(drawn("Ravi Stores").empty());
}

}  // namespace
}  // namespace mdash_test
