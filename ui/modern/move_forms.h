#pragma once
// The Modern move forms: money from an account of one place (head office,
// branch, tender) to an account of another, and goods from one godown to
// another. Both check what was typed and hand a request to the transfers of
// move_join.h; they never show or alter a saved transfer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/modern/doc_pieces.h"
#include "ui/modern/move_join.h"
#include "ui/modern/screen.h"

namespace mui {

// A place: (branch, tender), 0 for head office / no tender.
using Place = std::pair<std::int64_t, std::int64_t>;

class MoveMoneyForm : public MScreen {
public:
    explicit MoveMoneyForm(App& app);

    // The request as the fields stand; amounts read strictly, places and
    // accounts must name offered ones.
    MoneyMove collect();
    void do_save();
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override { return save_key(k); }

    std::vector<Place> places;    // parallel to places_ (option n: place n)

private:
    Place place_of_field(const std::string& key);
    std::vector<Option> places_;  // once per form
    DocLists lists_;              // the money accounts, once per form
};

class MoveGoodsForm : public MScreen {
public:
    explicit MoveGoodsForm(App& app);

    GoodsMove collect();
    void do_save();
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override { return save_key(k); }

private:
    std::vector<Option> godowns_;  // once per form
    DocLists lists_;               // the items, once per form
};

// Head office, each branch, each tender (with its own branch), in that
// order; places gets the place of each option.
std::vector<Option> place_options(App& app, std::vector<Place>& places);
// Every godown with its place as the hint and its id as the number.
std::vector<Option> godown_options(App& app);

// A typed quantity: blank is 0; anything but a plain decimal number throws
// "Not a number: " + the text.
double typed_quantity(const std::string& text);

// The openers of the two forms: the money form says "Make a branch or tender
// first" while the company has neither.
void open_money_move(App& app);
void open_goods_move(App& app);

}  // namespace mui
