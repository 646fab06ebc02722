// The money and goods move forms: the openers from Branches & Tenders, the
// places and godowns offered, where they start for the working place, the
// refusals of what was typed (in their order), the transfers' own refusals
// with nothing stored and the form kept open, and the joins refusing plainly
// without the branches module's hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/db.h"
#include "ui/modern/dims.h"
#include "tests/ui/modern/mjob_fixture.h"
#include "ui/modern/move_forms.h"
#include "ui/modern/move_join.h"

namespace mjob_test {
namespace {

// The message of the exception f throws; "" when it throws none.
std::string move_error_of(const std::function<void()>& f) {
    // The return copies what() into a string while the exception still exists, so the text
    // outlives it. Anything thrown that is not a std::exception passes through and fails the test.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Adds places and godowns to the job form fixture. The tests set the working place before they
// open a form, since the form takes its starting values from it.
class MoveForms : public JobForms {
public:
    // These stay 0 until make_places() runs, so a test can first look at a company without places.
    std::int64_t north = 0, metro = 0, kiosk = 0;

    std::int64_t make_dim(const std::string& kind, const std::string& name, std::int64_t branch = 0) {
        Dim d;
        d.dkind = kind;
        d.name = name;
        d.branch = branch;
        return books().save_dim(d);
    }
    // North comes first because Metro Job needs its id. Kiosk has no branch, so both sorts of
    // tender are there.
    void make_places() {
        north = make_dim("Branch", "North");
        metro = make_dim("Tender", "Metro Job", north);
        kiosk = make_dim("Tender", "Kiosk");
    }
    std::int64_t make_godown(const std::string& name, std::int64_t branch, std::int64_t tender) {
        Godown g;
        g.name = name;
        g.branch = branch;
        g.tender = tender;
        return books().save_godown(g);
    }
    // Counts vouchers of every type, so money and goods refusals can share it as their "nothing
    // stored" check.
    std::int64_t vouchers() { return db::query_int(books().db, "SELECT COUNT(*) FROM vouchers"); }
};

// The opener is tried before any place exists, as it then refuses with a message and opens
// nothing.
TEST_F(MoveForms, MoneyNeedsAPlaceAndOffersHeadOfficeBranchesAndTenders) {
    mui::open_money_move(h.app());
    EXPECT_FALSE(h.top<mui::MoveMoneyForm>());
    EXPECT_EQ(h.status(), "Make a branch or tender first");

    make_places();
    std::vector<mui::Place> places;
    const std::vector<mui::Option> options = mui::place_options(h.app(), places);
    struct Row {
        const char* label;
        const char* hint;
        mui::Place place;
    };
    // Head Office leads, then the branch, then the tenders. Kiosk stands before Metro Job although
    // it was made after it. A tender under a branch carries both ids, as {north, metro}.
    const Row rows[] = {{"Head Office", "no branch", {0, 0}},
                        {"North", "branch", {north, 0}},
                        {"Kiosk", "tender", {0, kiosk}},
                        {"Metro Job", "tender - North", {north, metro}}};
    ASSERT_EQ(options.size(), 4u);
    ASSERT_EQ(places.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(options[i].label, rows[i].label);
        EXPECT_EQ(options[i].hint, rows[i].hint);
        // An option's id is an index into `places`, not the id of a stored branch or tender; the
        // two lists must be used together.
        EXPECT_EQ(places[static_cast<std::size_t>(options[i].id)], rows[i].place);
    }
}

TEST_F(MoveForms, MoneyRefusalsComeInOrderAndNothingIsStored) {
    make_places();
    // Only the tender is set, not its branch. The request collected at the end still has North as
    // the sending branch, which comes from the tender.
    books().working_tender = metro;
    mui::open_money_move(h.app());
    auto* f = h.top<mui::MoveMoneyForm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kit.value("from"), "Metro Job");  // the working tender
    EXPECT_EQ(f->kit.value("facc"), "Cash");
    EXPECT_EQ(focused_key(f->kit), "from");
    h.app().pop();
    // The cases follow the order of the checks: amount, receiving place, accounts, then the
    // transfer itself. "1e5" is typed with To still empty, and the amount is what is refused.
    // 10000000000000.01 is one paisa over the limit. In the last case From already stands at Metro
    // Job, so choosing it in To makes both sides the same.
    refuse_each(
        {
            {"an amount that does not read", {{"amt", "1e5"}}, "Not a number: 1e5"},
            {"an amount past ten lakh crore rupees", {{"amt", "10000000000000.01"}},
             "Not a number: 10000000000000.01"},
            {"no receiving place", {{"amt", "500"}}, "Choose the branch / tender (To)"},
            {"an account that is no ledger", {{"amt", "500"}, {"to", "North"}, {"tacc", "Nowhere"}},
             "Choose both accounts"},
            {"all chosen, but the transfer refuses one place on both sides",
             {{"amt", "500"}, {"to", "Metro Job"}, {"tacc", "Cash"}},
             "Both are the same branch / tender - use Transfer"},
        },
        [this] { mui::open_money_move(h.app()); }, [this] { return vouchers(); });
    mui::open_money_move(h.app());
    // The earlier pointer belonged to a form that has been popped, so it is taken anew.
    f = h.top<mui::MoveMoneyForm>();
    ASSERT_TRUE(f);
    // The first pair is written out to give the list its element type; the plain braces after it
    // could not be deduced alone.
    for (const auto& [key, text] : {std::pair{"amt", "500"}, {"to", "North"}}) type_into(key, text);
    // The request the transfer would get: the tender with its own branch.
    const mui::MoneyMove m = f->collect();
    // Both sides lie in North here, and only the tender tells them apart: metro on the sending
    // side, 0 (none) on the receiving one.
    EXPECT_EQ(m.from_branch, north);
    EXPECT_EQ(m.from_tender, metro);
    EXPECT_EQ(m.to_branch, north);
    EXPECT_EQ(m.to_tender, 0);
    // 500 rupees in paise.
    EXPECT_EQ(m.amount, 50000);
}

// With the scope locked, From is filled with the working branch and cannot be edited, so no other
// sending place can be typed.
TEST_F(MoveForms, ALoginKeptToItsPlaceSendsOnlyFromThere) {
    make_places();
    books().working_branch = north;
    h.app().scope_locked = true;
    mui::open_money_move(h.app());
    auto* f = h.top<mui::MoveMoneyForm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kit.value("from"), "North");
    EXPECT_TRUE(f->kit.find("from")->read_only);
}

TEST_F(MoveForms, GoodsStartAtTheWorkingGodownAndRefuseWhatDoesNotRead) {
    make_places();
    // A branch comes with a godown of its own: the first of the place.
    const std::int64_t shop = books().place_godown(north, 0);
    // Stops here on 0, because the next line dereferences the godown found by this id.
    ASSERT_NE(shop, 0);
    const std::string shop_name = books().godown_by_id(shop)->name;
    // A godown of a tender without a branch, for the hint that names both parts: "Head Office /
    // Kiosk".
    make_godown("Kiosk Shelf", 0, kiosk);
    books().working_branch = north;
    mui::open_goods_move(h.app());
    auto* f = h.top<mui::MoveGoodsForm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kit.value("fg"), shop_name);
    // The sending godown is already filled, so typing starts at the receiving one.
    EXPECT_EQ(focused_key(f->kit), "tg");
    const std::vector<mui::Option> godowns = mui::godown_options(h.app());
    std::string hints;
    // Label and hint are joined as "label=hint;" so that each check below ties a hint to its own
    // godown, wherever it stands in the list.
    for (const mui::Option& o : godowns) hints += o.label + "=" + o.hint + ";";
    EXPECT_NE(hints.find(shop_name + "=North;"), std::string::npos) << hints;
    EXPECT_NE(hints.find("Kiosk Shelf=Head Office / Kiosk;"), std::string::npos) << hints;

    h.app().pop();
    // Refusal keeps plain char pointers, so this string has to live until refuse_each returns.
    const std::string no_stock = "Phone Case: only  in " + shop_name;
    refuse_each(
        {
            {"no receiving godown", {{"i0", "Phone Case"}, {"q0", "2"}}, "Choose both godowns"},
            {"a quantity that does not read", {{"tg", "Kiosk Shelf"}, {"i0", "Phone Case"}, {"q0", "2 boxes"}},
             "Not a number: 2 boxes"},
            {"a quantity without an item",
             {{"tg", "Kiosk Shelf"}, {"i0", "Phone Case"}, {"q0", "2"}, {"q1", "3"}},
             "Line 2: choose the item"},
            {"all read, but the godown holds none", {{"tg", "Kiosk Shelf"}, {"i0", "Phone Case"}, {"q0", "2.5"}},
             no_stock.c_str()},
        },
        [this] { mui::open_goods_move(h.app()); }, [this] { return vouchers(); });
    mui::open_goods_move(h.app());
    f = h.top<mui::MoveGoodsForm>();
    ASSERT_TRUE(f);
    for (const auto& [key, text] : {std::pair{"tg", "Kiosk Shelf"}, {"i0", "Phone Case"}, {"q0", "2.5"}})
        type_into(key, text);
    const mui::GoodsMove m = f->collect();
    // Only the filled line is collected; the empty lines of the form are left out.
    ASSERT_EQ(m.lines.size(), 1u);
    EXPECT_EQ(m.lines[0].item, case_id);
    EXPECT_DOUBLE_EQ(m.lines[0].quantity, 2.5);
    EXPECT_EQ(m.from_godown, shop);
}

// The fields of later lines exist from the start and can be found by key; what changes is whether
// they are shown.
TEST_F(MoveForms, AnItemTypedOnTheLastLineShowsTheNextOne) {
    make_godown("Back Room", 0, 0);
    mui::open_goods_move(h.app());
    auto* f = h.top<mui::MoveGoodsForm>();
    ASSERT_TRUE(f);
    h.repaint();
    EXPECT_TRUE(f->kit.find("i0")->shown);
    EXPECT_FALSE(f->kit.find("i1")->shown);
    // The item alone is enough, without a quantity, and it brings up one more line, not two.
    type_into("i0", "Phone Case");
    EXPECT_TRUE(f->kit.find("i1")->shown);
    EXPECT_FALSE(f->kit.find("i2")->shown);
    EXPECT_TRUE(f->changed);
}

TEST_F(MoveForms, BranchesAndTendersOpenTheMoveForms) {
    make_places();
    // Builds the page afresh for each button. Clearing the screens drops the move form that the
    // first click opened, and the repaint draws the captions that click_caption looks for.
    const auto show_dims = [this] {
        App& a = h.app();
        a.screens.clear();
        auto s = mui::make_dim_list(a);
        s->section = true;
        s->title_text = "Branches & Tenders";
        a.push(std::move(s));
        h.repaint();
    };
    show_dims();
    ASSERT_TRUE(click_caption("Money transfer"));
    EXPECT_TRUE(h.top<mui::MoveMoneyForm>()) << h.status();
    show_dims();
    ASSERT_TRUE(click_caption("Goods transfer"));
    EXPECT_TRUE(h.top<mui::MoveGoodsForm>()) << h.status();
}

TEST_F(MoveForms, TheTransfersGoThroughTheBranchesModulesHooks) {
    // The module's transfers answer (their first refusal here) ...
    EXPECT_EQ(move_error_of([&] { mui::money_transfer(books(), mui::MoneyMove{}); }), "Enter the amount");
    EXPECT_EQ(move_error_of([&] { mui::goods_transfer(books(), mui::GoodsMove{}); }), "Choose both godowns");
    // ... and without its hooks the joins refuse plainly.
    const auto money = mui::money_transfer_hook();
    const auto goods = mui::goods_transfer_hook();
    mui::money_transfer_hook() = nullptr;
    mui::goods_transfer_hook() = nullptr;
    EXPECT_EQ(move_error_of([&] { mui::money_transfer(books(), mui::MoneyMove{}); }),
              "Money transfer between places is not available in this build yet");
    EXPECT_EQ(move_error_of([&] { mui::goods_transfer(books(), mui::GoodsMove{}); }),
              "Goods transfer between places is not available in this build yet");
    // The hooks are shared by the whole test program, so they are put back for the tests that
    // follow. The checks above are EXPECTs and move_error_of catches the refusals, so a failed
    // check still reaches these lines.
    mui::money_transfer_hook() = money;
    mui::goods_transfer_hook() = goods;
    make_places();
    // A tender is named after its branch with a slash, and tender 0 leaves the slash out. An id
    // that matches nothing reads as "Head Office", on either side: -1 as the branch, 9999 as the
    // tender.
    EXPECT_EQ(mui::place_name(books(), north, metro), "North / Metro Job");
    EXPECT_EQ(mui::place_name(books(), -1, 0), "Head Office");
    EXPECT_EQ(mui::place_name(books(), 0, 9999), "Head Office / Head Office");
}

}  // namespace
}  // namespace mjob_test
