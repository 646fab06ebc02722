// Random typing into every master form, creation and alteration, through the
// window's own key and character rules: nothing may crash, and nothing may be
// stored that its kind forbids (bill-wise ledgers whose bills do not add up
// to the opening, groups or godowns under themselves, units with more than
// four decimals, blank names, amounts beyond the typed limit).
#include <random>
#include <set>

#include "app/popups.h"
#include "platform/keys.h"
#include "tests/ui/classic/masters/masters_fixture.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/menu.h"

namespace masters_test {
namespace {

class KeyStorm {
public:
    explicit KeyStorm(unsigned seed) : rng_(seed) {}

    void hit(testsupport::AppHarness& h) {
        static const int vks[] = {plat::VK_RETURN, plat::VK_RETURN, plat::VK_TAB, plat::VK_ESCAPE, plat::VK_BACK,
                                  plat::VK_UP,     plat::VK_DOWN,   plat::VK_END, plat::VK_F12,    'A',
                                  'C',             'D',             'W',          'L',             'Y',
                                  'N'};
        static const char chars[] = "0123456789.,-() abcxyzSundryDebtorsCash/YesNo(-)e9";
        const int pick = dist(0, 9)(rng_);
        if (pick < 6) {
            h.window_char(static_cast<char16_t>(chars[dist(0, sizeof chars - 2)(rng_)]));
        } else {
            const int vk = vks[dist(0, std::size(vks) - 1)(rng_)];
            const bool letter = vk >= 'A' && vk <= 'Z';
            // Ctrl+A accepts; Alt+C, Alt+D, Alt+W and Alt+L are the forms' own keys.
            const bool ctrl = vk == 'A';
            const bool alt = letter && !ctrl;
            if (alt && vk != 'C' && vk != 'D' && vk != 'W' && vk != 'L') return;
            h.window_key(vk, ctrl, alt);
        }
    }
    int pick(int lo, int hi) { return dist(lo, hi)(rng_); }

private:
    static std::uniform_int_distribution<int> dist(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi); }
    std::mt19937 rng_;
};

// The master forms, their grids, questions and pop-up menus.
bool ours(Screen* s) {
    return dynamic_cast<FormEditor*>(s) || dynamic_cast<GridPopup*>(s) || dynamic_cast<ConfirmBox*>(s) ||
           dynamic_cast<MenuScreen*>(s);
}

void check_books(Books& b) {
    for (const Ledger& l : b.ledgers) {
        EXPECT_FALSE(l.name.empty());
        EXPECT_LE(l.opening < 0 ? -l.opening : l.opening, classic::kMaxTypedPaise) << l.name;
        if (l.billwise) {
            std::int64_t sum = 0;
            const auto bills = b.opening_bills(l.id);
            for (const BillAlloc& a : bills) sum += a.amount;
            if (!bills.empty()) {
                EXPECT_EQ(sum, l.opening) << l.name;
            }
            EXPECT_TRUE(b.ledger_is_under(l.id, "Sundry Debtors") || b.ledger_is_under(l.id, "Sundry Creditors"))
                << l.name;
        }
    }
    for (const Unit& u : b.units) {
        EXPECT_GE(u.decimals, 0);
        EXPECT_LE(u.decimals, 4);
        EXPECT_FALSE(u.symbol.empty());
    }
    auto acyclic = [](auto& list, auto parent_of) {
        for (const auto& r : list) {
            std::set<std::int64_t> seen{r.id};
            std::int64_t p = r.parent;
            while (p != 0) {
                if (!seen.insert(p).second) return false;
                p = parent_of(p);
            }
        }
        return true;
    };
    EXPECT_TRUE(acyclic(b.godowns, [&b](std::int64_t id) { auto* g = b.godown_by_id(id); return g ? g->parent : 0; }));
    EXPECT_TRUE(acyclic(b.groups, [&b](std::int64_t id) { auto* g = b.group_by_id(id); return g ? g->parent : 0; }));
    EXPECT_TRUE(acyclic(b.stock_groups,
                        [&b](std::int64_t id) { auto* g = b.stock_group_by_id(id); return g ? g->parent : 0; }));
    EXPECT_TRUE(acyclic(b.cost_centres,
                        [&b](std::int64_t id) { auto* g = b.cost_centre_by_id(id); return g ? g->parent : 0; }));
    for (const Godown& g : b.godowns) EXPECT_FALSE(g.name.empty());
    for (const Group& g : b.groups) EXPECT_FALSE(g.name.empty());
}

TEST_F(MastersTest, RandomTypingIntoEveryMasterForm) {
    const char* kinds[] = {"group", "ledger", "payhead", "unit", "sgroup", "godown", "category", "cc", "employee"};
    KeyStorm storm(20261214);
    const std::size_t base = h.depth();  // the company's home screens stay out of the storm
    books().set_meta("f_costcentre", "1");
    for (int round = 0; round < 3; ++round) {
        for (const char* kind : kinds) {
            SCOPED_TRACE(std::string(kind) + " round " + std::to_string(round));
            // Alternate a creation form with the alteration of one of the kind's records.
            std::int64_t id = 0;
            if (round == 1) {
                const auto list = classic::masters::master_list(h.app(), kind);
                if (!list.empty()) {
                    const std::string name = list[storm.pick(0, static_cast<int>(list.size()) - 1)].text;
                    Books& b = books();
                    if (std::string(kind) == "group") id = b.group_by_name(name) ? b.group_by_name(name)->id : 0;
                    if (std::string(kind) == "ledger") id = b.ledger_by_name(name) ? b.ledger_by_name(name)->id : 0;
                    if (std::string(kind) == "godown") id = b.godown_by_name(name) ? b.godown_by_name(name)->id : 0;
                    if (std::string(kind) == "unit") id = b.unit_by_symbol(name) ? b.unit_by_symbol(name)->id : 0;
                }
            }
            open(kind, id);
            for (int i = 0; i < 1500; ++i) {
                // Screens of other parts (the shell's global keys reach them) are closed again.
                while (h.depth() > base && !ours(h.app().top_screen())) h.app().pop();
                if (h.depth() <= base) open(kind, 0);
                storm.hit(h);
                ASSERT_TRUE(h.app().company_open) << App::last_action();
                if (h.depth() <= base) open(kind, 0);
            }
            while (h.depth() > base) h.app().pop();
            ASSERT_TRUE(h.app().company_open);
            h.pump();
            check_books(books());
        }
    }
    // The storm did save masters of its own, so the checks looked at typed records.
    EXPECT_GT(books().ledgers.size(), 8u);
    EXPECT_GT(books().godowns.size(), 1u);
    EXPECT_GT(books().cost_centres.size(), 0u);
}

}  // namespace
}  // namespace masters_test
