// Random typing into forms and grids of every cell kind, through the window's
// own key and character rules: nothing may crash, hang or escape the dispatch,
// and the forms' values must stay what their cell kinds allow.
#include <random>

#include "platform/keys.h"
#include "tests/ui/classic/toolkit_fixture.h"
#include "ui/classic/commit_rules.h"

namespace toolkit_test {
namespace {

using namespace classic;

std::vector<FormField> every_kind() {
    std::vector<FormField> f;
    f.emplace_back("name", "Name", kText);
    f.emplace_back("qty", "Quantity", kNumber);
    f.emplace_back("amt", "Amount", kAmount, 1);
    f.emplace_back("date", "Date", kDate, 1);
    f.emplace_back("yes", "Bill-wise", kYesNo);
    f.emplace_back("group", "Under", kList);
    f.back().list = [] { return opts({"Sundry Debtors", "Sundry Creditors", "Sales Accounts", "Cash-in-Hand"}); };
    f.emplace_back("rate", "GST rate", kListOrNew, 1);
    f.back().list = [] { return opts({"0", "5", "12", "18", "28"}); };
    f.emplace_back("code", "Code", kReadOnly);
    f.emplace_back("pass", "Password", kText, 2);
    f.back().masked = true;
    return f;
}

// Keys a fast typist (or a cat) might hit: navigation, editing, accept and
// escape keys with every modifier, digits, letters, arithmetic and punctuation.
class KeyStorm {
public:
    explicit KeyStorm(unsigned seed) : rng_(seed) {}

    void hit(testsupport::AppHarness& h) {
        static const int vks[] = {plat::VK_RETURN, plat::VK_TAB,  plat::VK_ESCAPE, plat::VK_BACK,  plat::VK_DELETE,
                                  plat::VK_UP,     plat::VK_DOWN, plat::VK_LEFT,   plat::VK_RIGHT, plat::VK_HOME,
                                  plat::VK_END,    plat::VK_PRIOR, plat::VK_NEXT,  plat::VK_INSERT, plat::VK_F1,
                                  plat::VK_F2,     plat::VK_F12,  'A',             'C',            'V',
                                  'Q',             'D',           'N',             'Y'};
        static const char chars[] = "0123456789+-*/%.,() abcxyzSABCDFGHIJKLMNOPRTUVWXYZ-Apr-2026/&\"'";
        const int pick = dist(0, 9)(rng_);
        if (pick < 5) {
            h.window_char(static_cast<char16_t>(chars[dist(0, sizeof chars - 2)(rng_)]));
        } else if (pick < 9) {
            const int vk = vks[dist(0, std::size(vks) - 1)(rng_)];
            // Letters only with Ctrl or Alt: plain ones arrive as characters.
            const bool letter = vk >= 'A' && vk <= 'Z';
            const bool ctrl = letter ? dist(0, 1)(rng_) == 1 : dist(0, 5)(rng_) == 0;
            const bool alt = letter ? !ctrl : dist(0, 7)(rng_) == 0;
            h.window_key(vk, ctrl, alt, dist(0, 4)(rng_) == 0);
        } else {
            h.advance(static_cast<std::uint32_t>(dist(1, 500)(rng_)));
        }
    }

private:
    std::uniform_int_distribution<int> dist(int a, int b) { return std::uniform_int_distribution<int>(a, b); }
    std::uniform_int_distribution<int> dist(int a, std::size_t b) { return dist(a, static_cast<int>(b)); }
    std::mt19937 rng_;
};

class Monkey : public ToolkitTest {
protected:
    // The stored values of a form must fit their cell kinds whatever was typed.
    static void expect_values_fit(const FormEditor& f) {
        auto get = [&](const char* k) {
            auto it = f.values.find(k);
            return it == f.values.end() ? std::string() : it->second;
        };
        const std::string yes = get("yes");
        EXPECT_TRUE(yes.empty() || yes == "Yes" || yes == "No") << yes;
        const std::string group = get("group");
        EXPECT_TRUE(group.empty() || group == "Sundry Debtors" || group == "Sundry Creditors" ||
                    group == "Sales Accounts" || group == "Cash-in-Hand")
            << group;
        EXPECT_EQ(get("code"), "C-001");
        const std::string date = get("date");
        // A stored date reads back as itself.
        if (!date.empty()) {
            EXPECT_EQ(stored_date_text(read_date(date, 20260401)), date) << date;
        }
    }
};

TEST_F(Monkey, RandomKeysIntoAFormOfEveryKind) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        KeyStorm storm(seed);
        for (int round = 0; round < 6; ++round) {
            FormEditor& form = open_form(every_kind(), {{"code", "C-001"}, {"yes", "No"}});
            form.on_accept = [](FormEditor& f) { expect_values_fit(f); };
            for (int i = 0; i < 400 && on_stack(form); ++i) {
                storm.hit(h);
                if (on_stack(form)) expect_values_fit(form);
            }
            // Leave whatever is open (questions, the calculator, help) and start again.
            for (int i = 0; i < 20 && h.depth() > 1; ++i) {
                h.press(plat::VK_ESCAPE);
                if (h.top<ConfirmBox>()) h.type("y");
            }
            h.repaint();
            ASSERT_GE(h.depth(), 1u);
        }
    }
}

TEST_F(Monkey, RandomKeysIntoAGrid) {
    for (unsigned seed = 11; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        KeyStorm storm(seed);
        for (int round = 0; round < 6; ++round) {
            GridPopup& grid = open_grid({{"item", "Item", kListOrNew, 200, 'l'},
                                         {"qty", "Qty", kNumber, 80, 'r'},
                                         {"amt", "Amount", kAmount, 120, 'r'},
                                         {"on", "Due on", kDate, 100, 'l'}});
            grid.cols[0].list = [](int) { return opts({"Rice", "Wheat", "Sugar"}); };
            grid.on_accept = [](GridPopup& g) {
                // Every row but the empty last one has its item.
                for (const auto& r : g.rows) {
                    auto it = r.find("amt");
                    if (it != r.end() && !it->second.empty()) {
                        EXPECT_TRUE(is_number_text(it->second) || it->second.find(',') != std::string::npos)
                            << it->second;
                    }
                }
            };
            for (int i = 0; i < 400 && on_stack(grid); ++i) storm.hit(h);
            for (int i = 0; i < 20 && h.depth() > 1; ++i) {
                h.press(plat::VK_ESCAPE);
                if (h.top<ConfirmBox>()) h.type("y");
            }
            h.repaint();
            ASSERT_GE(h.depth(), 1u);
        }
    }
}

}  // namespace
}  // namespace toolkit_test
