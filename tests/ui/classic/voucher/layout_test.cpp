// The voucher screen in the window's panel at the sizes people use: nothing
// the screen draws may pass the panel's right edge from 900 px wide on, the
// duty ledgers' notes keep their HSN-wise rate, and the whole window is
// compared with reference pictures at 1024 x 768 and 1280 x 800.
//
// On a picture mismatch the drawn window is written to the build folder as
// <name>.actual.png; after an intended change of the drawing, run with
// KP_UPDATE_FIXTURES=1 to rewrite tests/fixtures/ui, look at it, and commit it.
#include <algorithm>

#include "tests/ui/classic/png_image.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

testsupport::HarnessOptions tally_mode() {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\n";
    return o;
}

class Layout : public VoucherTest {
protected:
    Layout() : VoucherTest(tally_mode()) {}

    // A new sales invoice of one item (Widget, HSN 8471 at 18 %) or of two
    // items at different rates, with the narration in focus (no list open).
    VoucherScreen& invoice(int width, int height, bool two_items) {
        h.platform().resize(width, height);
        VoucherScreen& s = open("Sales");
        // With a second godown the Godown cell follows the item name.
        const std::string god = b().godowns.size() > 1 ? "{ENTER}" : "";
        h.script("{ENTER}INV-77{ENTER}12-4{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}");
        h.script("Widget{ENTER}" + god + "2{ENTER}{ENTER}1000{ENTER}{ENTER}{ENTER}");
        if (two_items) h.script("Gadget{ENTER}" + god + "3{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}");
        s.narration = "Goods as per order 12 of 10-Apr";
        s.rebuild();
        s.focus("narr");
        app().show_message("");
        h.repaint();
        return s;
    }

    // How far a drawn item really reaches: a text only as far as its ink
    // (the box when it is cut), anything else its whole rectangle.
    std::pair<int, int> reach(const plat::TraceItem& t) {
        if (t.kind != plat::TraceItem::Text) return {t.rect.x1, t.rect.x2};
        const int w = std::min(h.platform().frame().text_width(t.text, t.font), t.rect.width());
        if (t.align == plat::Align::Right) return {t.rect.x2 - w, t.rect.x2};
        if (t.align == plat::Align::Center) {
            const int x = t.rect.x1 + (t.rect.width() - w) / 2;
            return {x, x + w};
        }
        return {t.rect.x1, t.rect.x1 + w};
    }
};

TEST_F(Layout, NothingPassesThePanelFrom900PxOn) {
    struct Case {
        const char* name;
        int width, height;
        bool more_columns;  // a second godown and batches: Godown and Batch columns too
    };
    const Case cases[] = {
        {"900 x 700", 900, 700, false},       {"1024 x 768", 1024, 768, false},
        {"1280 x 800", 1280, 800, false},     {"1600 x 900", 1600, 900, false},
        {"900 x 700, all columns", 900, 700, true},  {"1024 x 768, all columns", 1024, 768, true},
        {"1280 x 800, all columns", 1280, 800, true}, {"1600 x 900, all columns", 1600, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.more_columns) {
            Godown g;
            g.name = "Back Store";
            if (!b().godown_by_name(g.name)) b().save_godown(g);
            b().set_meta("f_godowns", "1");
            b().set_meta("f_batches", "1");
        }
        VoucherScreen& s = invoice(c.width, c.height, true);
        ASSERT_EQ(s.error, "");
        ASSERT_NE(s.column("amt"), nullptr);
        EXPECT_EQ(s.column("god") != nullptr, c.more_columns);
        // The frame draws the panel, then the screen inside it.
        const std::vector<plat::TraceItem>& trace = h.platform().frame().trace();
        auto panel = std::find_if(trace.begin(), trace.end(), [](const plat::TraceItem& t) {
            return t.kind == plat::TraceItem::RoundRect && t.rect.x1 == 8 && t.rect.y1 == 62;
        });
        ASSERT_NE(panel, trace.end());
        const int right = panel->rect.x2 - 8;  // the panel's inner margin
        int drawn = 0;
        for (auto it = panel + 1; it != trace.end(); ++it) {
            const auto [x1, x2] = reach(*it);
            if (x2 <= x1) continue;
            ++drawn;
            EXPECT_LE(x2, right) << "'" << it->text << "' kind " << it->kind << " at " << it->rect.x1 << ".."
                                 << it->rect.x2;
            EXPECT_GE(x1, panel->rect.x1) << "'" << it->text << "'";
        }
        EXPECT_GT(drawn, 100);
        // Every column keeps a width of its own; the item name the most.
        for (const classic::ItemColumn& col : s.columns) EXPECT_GE(col.width, 14) << col.key;
        EXPECT_GE(s.column("item")->width, s.column("amt")->width);
        app().pop();
    }
}

TEST_F(Layout, AnOpenVoucherFollowsTheWindowWidth) {
    VoucherScreen& s = invoice(1280, 800, true);
    const int wide = s.column("amt")->x;
    h.platform().resize(1024, 800);
    h.repaint();
    EXPECT_LT(s.column("amt")->x, wide);
    EXPECT_LE(s.column("amt")->x + s.column("amt")->width, s.form_width() - 12);
    EXPECT_EQ(s.cur_key, "narr");  // the focus stays where it was
}

TEST_F(Layout, DutyNotesKeepTheirHsnRate) {
    for (int width : {900, 1024, 1280}) {
        SCOPED_TRACE(width);
        invoice(width, 800, false);
        int notes = 0;
        for (const plat::TraceItem& t : h.drawn_text_items()) {
            if (t.text.find("HSN 8471  @ 9%") == std::string::npos) continue;
            ++notes;
            EXPECT_LE(h.platform().frame().text_width(t.text, t.font), t.rect.width()) << "cut: " << t.text;
            if (width >= 1024) {
                EXPECT_NE(t.text.find("Cur Bal"), std::string::npos) << t.text;
            }
        }
        EXPECT_EQ(notes, 2);  // CGST and SGST
        app().pop();
    }
}

TEST_F(Layout, PicturesAt1024x768And1280x800) {
    struct Case {
        int width, height;
        bool two_items;  // one item: the duty notes carry the HSN and rate
    };
    for (const Case& c : {Case{1024, 768, false}, Case{1280, 800, true}}) {
        const std::string name = "voucher_sales_" + std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        invoice(c.width, c.height, c.two_items);
        EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), name));
        app().pop();
    }
}

}  // namespace
}  // namespace vt
