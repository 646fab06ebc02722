// Places and their link rows: the text of a place, the ledgers a transfer
// finds or makes, the "mbx." rows, and the delete of any voucher of a
// transfer taking the rest of it and every link row along, by every delete
// path of the books, without touching a voucher that merely took a reused id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "books/bulk_delete.h"
#include "books/voucher_hooks.h"
#include "dims/classic_helpers.h"
#include "tests/dims/dplaces_fixture.h"

namespace dplaces_test {
namespace {

using DplacesPlaces = PlacesCompany;

TEST_F(DplacesPlaces, PlaceNamesFallBackToHeadOffice) {
    struct Case {
        const char* name;
        std::int64_t branch, tender;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", 0, 0, "Head Office"},
        {"negative branch", -1, -1, "Head Office"},
        {"branch", north, 0, "North"},
        {"branch and tender", north, dam, "North / Dam"},
        {"tender of head office", 0, kiosk, "Head Office / Kiosk"},
        {"unknown branch", 9999, 0, "Head Office"},
        {"unknown tender", south, 9999, "South / Head Office"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dims::place_name(b, c.branch, c.tender), c.expected);
    }
    EXPECT_EQ(dims::dim_caption(b, dam), "Dam");
    EXPECT_EQ(dims::dim_caption(b, 0), "Head Office");
    b.delete_master("dim", kiosk);
    EXPECT_EQ(dims::dim_caption(b, kiosk), "Head Office");
}

TEST_F(DplacesPlaces, LookUpsAndLedgersMadeOnFirstUse) {
    EXPECT_EQ(dims::vtype_id(b, "payment"), type_id("Payment"));
    EXPECT_EQ(bt::error_of([&] { dims::vtype_id(b, "Barter"); }), "Voucher type Barter is missing");

    const std::int64_t od = ledger("Canara OD", "Bank OD A/c");
    const std::int64_t staff = ledger("Staff Ravi", "Current Liabilities");
    EXPECT_TRUE(dims::is_cash_or_bank(b, cash));
    EXPECT_TRUE(dims::is_cash_or_bank(b, bank));
    EXPECT_FALSE(dims::is_cash_or_bank(b, od));
    EXPECT_FALSE(dims::is_cash_or_bank(b, staff));

    // An alias finds the ledger and nothing is made.
    exec_sql(b.db, "UPDATE ledgers SET alias='IBA' WHERE id=" + std::to_string(staff));
    b.load_masters();
    const std::int64_t before = count("SELECT COUNT(*) FROM ledgers");
    EXPECT_EQ(dims::ledger_or_create(b, "iba", "Branch / Divisions"), staff);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), before);

    EXPECT_EQ(bt::error_of([&] { dims::ledger_or_create(b, "Odd", "No Such Group"); }),
              "Group No Such Group is missing");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), before);

    const std::int64_t inter = dims::inter_branch_account(b);
    EXPECT_EQ(rows("SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.id=" + std::to_string(inter)),
              "Branch / Divisions\n");
    EXPECT_EQ(dims::inter_branch_account(b), inter);
}

TEST_F(DplacesPlaces, LinkRowsNameEachOtherPartnerFirst) {
    dims::link_transfer(b, 11, 12, 0);
    EXPECT_EQ(link_rows(), 2);
    EXPECT_EQ(meta("mbx.11"), "12");
    EXPECT_EQ(meta("mbx.12"), "11");
    dims::link_transfer(b, 21, 22, 23);
    EXPECT_EQ(link_rows(), 5);
    EXPECT_EQ(meta("mbx.21"), "22|23");
    EXPECT_EQ(meta("mbx.22"), "21|23");
    EXPECT_EQ(meta("mbx.23"), "21|22");
    EXPECT_EQ(dims::linked_ids(b, 23), (std::vector<std::int64_t>{21, 22}));
    EXPECT_TRUE(dims::linked_ids(b, 99).empty());
}

// A goods transfer between two branches: its stock journal and two journals.
class DplacesTransferDelete : public PlacesCompany {
public:
    std::int64_t widget = 0, north_store = 0, south_store = 0;
    dims::TransferResult goods, cash_move;

    void SetUp() override {
        PlacesCompany::SetUp();
        widget = item("Widget");
        north_store = godown("North Store", north);
        south_store = godown("South Store", south);
        opening_stock(widget, 10, 100000, north_store);
        dims::GoodsMove g;
        g.date = 20260501;
        g.from_godown = north_store;
        g.to_godown = south_store;
        g.lines.push_back({widget, 4, "", 0});
        goods = dims::goods_transfer(b, g);
        cash_move = dims::money_transfer(b, money(north, 0, cash, south, 0, cash, 50000));
        ASSERT_NE(goods.sent, 0);
        ASSERT_EQ(vouchers(), 5);
        ASSERT_EQ(link_rows(), 5);
    }
};

// Which voucher of the goods transfer is deleted, and by which path.
struct DplacesDeleteCase {
    const char* name;
    int which;  // 0 stock journal, 1 sending journal, 2 receiving journal
    bool bulk;  // through the register's bulk delete
};

class DplacesDeleteEach : public DplacesTransferDelete, public ::testing::WithParamInterface<DplacesDeleteCase> {};

TEST_P(DplacesDeleteEach, AnyVoucherOfATransferTakesTheRestAlong) {
    const DplacesDeleteCase& c = GetParam();
    const std::int64_t ids[] = {goods.stock_journal, goods.sent, goods.received};
    if (c.bulk) {
        BulkDelete job(b, {ids[c.which]});
        while (job.step(10)) {
        }
    } else {
        b.delete_voucher(ids[c.which]);
    }
    // The goods transfer is gone whole; the money transfer stays whole.
    EXPECT_EQ(rows("SELECT id FROM vouchers ORDER BY id"),
              std::to_string(cash_move.sent) + "\n" + std::to_string(cash_move.received) + "\n");
    EXPECT_EQ(rows("SELECT k FROM meta WHERE k LIKE 'mbx.%' ORDER BY k"),
              "mbx." + std::to_string(cash_move.sent) + "\nmbx." + std::to_string(cash_move.received) + "\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE action='Deleted'"), 3);
}

INSTANTIATE_TEST_SUITE_P(Paths, DplacesDeleteEach,
                         ::testing::Values(DplacesDeleteCase{"StockJournal", 0, false}, DplacesDeleteCase{"SendingJournal", 1, false},
                                           DplacesDeleteCase{"ReceivingJournal", 2, false},
                                           DplacesDeleteCase{"BulkDeleteOfOneJournal", 2, true}),
                         [](const ::testing::TestParamInfo<DplacesDeleteCase>& i) { return std::string(i.param.name); });

TEST_F(DplacesTransferDelete, AReusedIdInheritsNoLinkAndAOneWayRowDeletesNothing) {
    // Deleting the receipt takes its payment too; the payment's id, the
    // newest left free, is given again: the new voucher is tied to nothing.
    b.delete_voucher(cash_move.received);
    EXPECT_EQ(vouchers(), 3);
    EXPECT_EQ(meta("mbx." + std::to_string(cash_move.received)), "(none)");
    EXPECT_EQ(meta("mbx." + std::to_string(cash_move.sent)), "(none)");
    const std::int64_t reused = save(voucher("Payment", 20260502, {{expense, 700}, {cash, -700}}));
    ASSERT_EQ(reused, cash_move.sent);
    EXPECT_TRUE(dims::transfer_partners(b, reused).empty());
    EXPECT_EQ(vouchers(), 4);

    // A row an older version left behind names the stock journal, which does
    // not name it back: deleting the plain voucher leaves the goods alone.
    b.set_meta("mbx." + std::to_string(reused), std::to_string(goods.stock_journal));
    b.delete_voucher(reused);
    EXPECT_EQ(vouchers(), 3);
    EXPECT_EQ(link_rows(), 3);
    EXPECT_EQ(meta("mbx." + std::to_string(goods.stock_journal)),
              std::to_string(goods.sent) + "|" + std::to_string(goods.received));
}

TEST_F(DplacesTransferDelete, AFailedDeleteKeepsEveryPart) {
    // A refusal inside the linked delete (here the right, refused for the
    // second voucher only) rolls the whole delete back.
    int asked = 0;
    b.rights_check = [&](const std::string& right) {
        if (right == "delete_vouchers" && ++asked == 2) throw std::runtime_error("No right");
    };
    EXPECT_EQ(bt::error_of([&] { b.delete_voucher(goods.sent); }), "No right");
    b.rights_check = nullptr;
    EXPECT_EQ(vouchers(), 5);
    EXPECT_EQ(link_rows(), 5);
}

// The count the delete question names is what the delete then takes: each
// selection is deleted for real inside a savepoint that is rolled back.
TEST_F(DplacesTransferDelete, TheLinkedCountIsWhatTheDeleteTakesAlong) {
    const std::int64_t plain = save(voucher("Payment", 20260502, {{expense, 700}, {cash, -700}}));
    const std::int64_t one_way = save(voucher("Payment", 20260503, {{expense, 900}, {cash, -900}}));
    b.set_meta("mbx." + std::to_string(one_way), std::to_string(goods.sent));  // not named back
    const std::int64_t garbled = save(voucher("Payment", 20260504, {{expense, 300}, {cash, -300}}));
    b.set_meta("mbx." + std::to_string(garbled), "x|" + std::to_string(cash_move.sent) + "|");
    struct Case {
        const char* name;
        std::vector<std::int64_t> ids;
        std::int64_t linked;
    };
    const Case cases[] = {
        {"the stock journal of a goods transfer", {goods.stock_journal}, 2},
        {"a journal of a goods transfer", {goods.received}, 2},
        {"a voucher of a money transfer", {cash_move.received}, 1},
        {"one voucher of each transfer", {goods.sent, cash_move.sent}, 3},
        {"two of one transfer chosen", {goods.sent, goods.received, goods.sent}, 1},
        {"a voucher of no transfer", {plain}, 0},
        {"a row not named back", {one_way}, 0},
        {"a row that is not a list of ids", {garbled}, 0},
        {"nothing chosen", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dims::linked_voucher_count(b, c.ids), c.linked);
        const std::int64_t before = vouchers();
        std::set<std::int64_t> chosen(c.ids.begin(), c.ids.end());
        {
            db::Transaction undo(b.db);
            for (std::int64_t id : chosen) b.delete_voucher(id);
            EXPECT_EQ(before - vouchers(), static_cast<std::int64_t>(chosen.size()) + c.linked);
        }
        ASSERT_EQ(vouchers(), before);
    }
    // A partner whose voucher is already gone (its row left by an older
    // version) is not counted.
    db::Statement gone(b.db, "DELETE FROM vouchers WHERE id=?");
    gone.bind_int(cash_move.sent);
    gone.run();
    EXPECT_EQ(dims::linked_voucher_count(b, {cash_move.received}), 0);
}

// The question each delete path asks, through the books' hook.
TEST_F(DplacesTransferDelete, TheDeleteQuestionNamesTheLinkedVouchers) {
    const std::int64_t plain = save(voucher("Payment", 20260502, {{expense, 700}, {cash, -700}}));
    struct Case {
        const char* name;
        std::vector<std::int64_t> ids;
        const char* plain;
        const char* asked;
    };
    const Case cases[] = {
        {"one linked", {cash_move.sent}, "Delete this entry?", "Delete this entry and its 1 linked voucher?"},
        {"two linked", {goods.stock_journal}, "Delete this voucher?", "Delete this voucher and its 2 linked vouchers?"},
        {"several chosen", {goods.sent, plain}, "Delete 2 vouchers?", "Delete 2 vouchers and their 2 linked vouchers?"},
        {"none linked", {plain}, "Delete this voucher?", "Delete this voucher?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(voucher_delete_question(b, c.ids, c.plain), c.asked);
    }
}

TEST(DplacesReaders, TypedAmountsDatesAndNumbers) {
    struct AmountCase {
        const char* text;
        std::int64_t paise;
        const char* strict_error;  // "" when the strict reader takes it
    };
    const AmountCase amounts[] = {
        {"1,23,456.78", 12345678, ""},
        {"(-)500", -50000, ""},
        {"1 000", 100000, ""},
        {"0.125", 13, ""},
        {"", 0, ""},
        {"12abc", 0, "Not an amount: 12abc"},
        {"1e3", 0, "Not an amount: 1e3"},
        {"99999999999999999999", 0, "Not an amount: 99999999999999999999"},
    };
    for (const AmountCase& c : amounts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dims::parse_amount(c.text), c.paise);
        const std::string error = bt::error_of([&] { dims::amount_field(c.text); });
        EXPECT_EQ(error.substr(0, std::string(c.strict_error).size()), c.strict_error);
        EXPECT_EQ(error.empty(), std::string(c.strict_error).empty());
    }
    struct DateCase {
        const char* text;
        int date;
    };
    const DateCase dates[] = {
        {"5", 20260805},        {"5-4", 20260405},       {"5/apr/26", 20260405}, {"31-Sep-2026", 0},
        {"29.2.2028", 20280229}, {"29.2.2027", 0},        {"1 Ju 2026", 0},       {"1-2-3-4", 0},
        {"", 0},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dims::parse_date_text(c.text, 20260815), c.date);
        if (c.date != 0 || std::string(c.text).empty())
            EXPECT_EQ(dims::date_field(c.text, 20260815), c.date);
        else
            EXPECT_EQ(bt::error_of([&] { dims::date_field(c.text, 20260815); }), std::string("Not a date: ") + c.text);
    }
    EXPECT_DOUBLE_EQ(dims::number_field("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(dims::number_field(""), 0);
    EXPECT_EQ(bt::error_of([] { dims::number_field("2 kg"); }), "Not a number: 2 kg");
    EXPECT_EQ(bt::error_of([] { dims::number_field("nan"); }), "Not a number: nan");
}

TEST(DplacesFields, AddFieldAppendsAtTheDefaultWidth) {
    std::vector<FormField> fields;
    dims::add_field(fields, "a", "A", 2, 1).width = 400;
    FormField& second = dims::add_field(fields, "b", "B", 5, 2);
    EXPECT_EQ(&second, &fields.back());
    EXPECT_EQ(fields[0].width, 400);
    EXPECT_EQ(second.width, 260);
    EXPECT_EQ(second.kind, 5);
    EXPECT_EQ(second.column, 2);
    EXPECT_FALSE(second.list);
}

}  // namespace
}  // namespace dplaces_test
