// Voucher base types and what each base does.
#include <gtest/gtest.h>

#include <string>

#include "books/vbase.h"

namespace {

// Holds one row for each base the program lists, with the answers its lookups must give. The first
// test walks voucher_base_types() and the table side by side, so the order of the rows counts as
// well as their content. The second feeds in near misses and expects false or zero from each
// lookup.
struct Base {
    const char* name;
    bool posts, items, inventory, order;
    int direction;
};

// The columns are independent. Sales has items and a direction of -1 but is no inventory base,
// while Stock Journal is an inventory base without items or direction.
const Base kBases[] = {
    {"Contra", true, false, false, false, 0},
    {"Payment", true, false, false, false, 0},
    {"Receipt", true, false, false, false, 0},
    {"Journal", true, false, false, false, 0},
    {"Sales", true, true, false, false, -1},
    {"Purchase", true, true, false, false, 1},
    {"Credit Note", true, true, false, false, 1},
    {"Debit Note", true, true, false, false, -1},
    {"Memorandum", false, false, false, false, 0},
    {"Reversing Journal", false, false, false, false, 0},
    {"Sales Order", false, true, true, true, 0},
    {"Purchase Order", false, true, true, true, 0},
    {"Delivery Note", false, true, true, false, -1},
    {"Receipt Note", false, true, true, false, 1},
    {"Rejections In", false, true, true, false, 1},
    {"Rejections Out", false, true, true, false, -1},
    {"Stock Journal", false, false, true, false, 0},
    {"Manufacturing Journal", false, false, true, false, 0},
    {"Physical Stock", false, false, true, false, 0},
    {"Payroll", true, false, false, false, 0},
    {"Quotation", false, true, true, false, 0},
};

TEST(VoucherBases, TheListAndWhatEachBaseDoes) {
    const auto& list = voucher_base_types();
    // This must stop the test, since the loop uses the list's index on kBases and a longer list
    // would read past the array.
    ASSERT_EQ(list.size(), std::size(kBases));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Base& b = kBases[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(list[i], b.name);
        EXPECT_EQ(is_posting_base(b.name), b.posts);
        EXPECT_EQ(base_has_items(b.name), b.items);
        EXPECT_EQ(is_inventory_base(b.name), b.inventory);
        EXPECT_EQ(is_order_base(b.name), b.order);
        EXPECT_EQ(stock_direction(b.name), b.direction);
    }
    // Two calls must give the same object, not equal copies.
    EXPECT_EQ(&voucher_base_types(), &list);
}

TEST(VoucherBases, OtherTextsAnswerNo) {
    // Names match exactly: a change of case, a space at either end, a shortened or a longer name
    // finds nothing.
    for (const char* text : {"sales order", "Sales ", " Sales", "", "Sale", "SALES", "Journal Voucher"}) {
        EXPECT_FALSE(is_posting_base(text)) << text;
        EXPECT_FALSE(base_has_items(text)) << text;
        EXPECT_FALSE(is_inventory_base(text)) << text;
        EXPECT_FALSE(is_order_base(text)) << text;
        EXPECT_EQ(stock_direction(text), 0) << text;
    }
}

}  // namespace
