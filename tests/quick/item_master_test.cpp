// Items of the Modern forms and the GST rates in use: opening stock by
// quantity or by batch and serial number, units found or made, the meta
// extras, the item-saved hook, and the rate list with its default.
#include <cmath>
#include <limits>

#include "quick/conventions.h"
#include "quick/items.h"
#include "quick/meta.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

using ItemMaster = QuickCompany;

// A name is enough for save_item to make a new item; a test then sets just the fields it is about.
// To change a saved item, tests start from load_item instead, which brings the id along.
quick::Item goods(const std::string& name) {
    quick::Item it;
    it.name = name;
    return it;
}

// Writes one line per opening row as godown, batch, quantity and amount in paise, with "-" where
// the godown id finds none. Rows keep the order item_openings gives them, so a comparison with
// this text also checks their order.
std::string opening_rows_text(Books& b, std::int64_t item) {
    std::string out;
    for (const ItemOpening& o : b.item_openings(item)) {
        const Godown* g = b.godown_by_id(o.godown);
        out += (g ? g->name : std::string("-")) + "|" + o.batch + "|" + quick::format_g(o.qty) + "|" +
               std::to_string(o.amount) + "\n";
    }
    return out;
}

TEST_F(ItemMaster, OpeningQuantityGoesToMainLocation) {
    quick::Item it = goods("  Steel Bowl ");
    it.opening_qty = 10;
    it.opening_rate = 12.5;
    it.sale_price = 150;
    it.purchase_price = 99.5;
    const std::int64_t id = quick::save_item(b, it);
    // 10 pieces at 12.50 are worth 125.00, kept as 12500 paise. The two bars side by side are the
    // blank batch of an item that is not tracked by batch.
    EXPECT_EQ(opening_rows_text(b, id), "Main Location||10|12500\n");
    EXPECT_EQ(b.item_by_id(id)->name, "Steel Bowl");
    // The standard rate follows the purchase price, 99.5, and not the sale price of 150.
    EXPECT_EQ(b.item_by_id(id)->std_rate, 99.5);
    EXPECT_EQ(b.get_meta("qsp." + std::to_string(id)), "150.000000");
    EXPECT_EQ(b.get_meta("qpp." + std::to_string(id)), "99.500000");
    // get_meta returns its second argument when the key is missing, so getting "" here means that
    // an empty value was stored for an item without serial numbers.
    EXPECT_EQ(b.get_meta("qserial." + std::to_string(id), "absent"), "");
    const quick::Item back = quick::load_item(b, id);
    EXPECT_EQ(back.unit, "Nos");
    EXPECT_EQ(back.opening_qty, 10);
    EXPECT_EQ(back.opening_rate, 12.5);
    EXPECT_EQ(back.sale_price, 150);
    // A row without a batch comes back as opening quantity and rate; openings is kept for batch
    // and serial lines.
    EXPECT_TRUE(back.openings.empty());
}

TEST_F(ItemMaster, OpeningLinesAreCheckedBeforeAnythingIsSaved) {
    // Each row has one fault. In the last, 1e9 pieces at 1e9 make 1e18 rupees or 1e20 paise, more
    // than a 64-bit integer holds (about 9.2e18), so the bound has to be tested before the value
    // is converted.
    struct Case {
        const char* name;
        bool serials;
        std::vector<quick::OpenBatch> lines;
        const char* message;
    } cases[] = {
        {"blank batch", false, {{"  ", 1, 10, 0}}, "Every opening line needs its batch / serial no."},
        {"same batch in other case", false, {{"B1", 5, 10, 0}, {"b1", 2, 10, 0}}, "b1 is given twice"},
        {"no quantity", false, {{"B7", 0, 10, 0}}, "B7: quantity"},
        {"quantity not a number", false, {{"B8", std::nan(""), 10, 0}}, "B8: quantity"},
        {"serial of two pieces", true, {{"SN1", 2, 10, 0}}, "A serial number is one piece"},
        {"value beyond the bound", false, {{"B9", 1e9, 1e9, 0}}, "The opening value of B9 is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick::Item it = goods("Checked");
        // Batches are switched on in each case because opening lines of an untracked item are
        // ignored, and the faulty line would then not be refused.
        it.batches = true;
        it.serials = c.serials;
        it.openings = c.lines;
        try {
            quick::save_item(b, it);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Shows that the refusal came before the item was made. It also keeps the cases
        // independent, since they share one name.
        EXPECT_EQ(b.item_by_name("Checked"), nullptr);
    }
}

TEST_F(ItemMaster, SerialItemKeepsOnePiecePerNumber) {
    quick::Item it = goods("Phone X");
    // Only serials is set; the save turns batches on as well, as the check on the stored item
    // shows.
    it.serials = true;
    it.openings = {{" IMEI-1 ", 1, 9000, 0}, {"IMEI-2", 1, 9000, 0}};
    const std::int64_t id = quick::save_item(b, it);
    EXPECT_TRUE(b.item_by_id(id)->batches);
    EXPECT_EQ(b.get_meta("qserial." + std::to_string(id)), "1");
    // The default is "1", so this passes when the setting is missing as well as when it is on; it
    // fails if batches are left switched off.
    EXPECT_EQ(b.get_meta("f_batches", "1"), "1");
    EXPECT_EQ(opening_rows_text(b, id), "Main Location|IMEI-1|1|900000\nMain Location|IMEI-2|1|900000\n");
    const quick::Item back = quick::load_item(b, id);
    ASSERT_EQ(back.openings.size(), 2u);
    EXPECT_EQ(back.openings[0].batch, "IMEI-1");
    // For a tracked item the quantity is added up from its lines: 1 + 1 = 2.
    EXPECT_EQ(back.opening_qty, 2);
    EXPECT_TRUE(back.serials);
}

TEST_F(ItemMaster, OpeningLinesOfAnUntrackedItemAreIgnored) {
    quick::Item it = goods("Loose Rice");
    it.openings = {{"B1", 4, 10, 0}};
    it.opening_qty = 3;
    it.opening_rate = 20;
    const std::int64_t id = quick::save_item(b, it);
    // 3 at 20 give 60.00, or 6000 paise. The line for B1 with its 4 pieces leaves no trace.
    EXPECT_EQ(opening_rows_text(b, id), "Main Location||3|6000\n");
}

TEST_F(ItemMaster, ServiceItemLeavesStoredOpeningRows) {
    quick::Item it = goods("Repair Work");
    it.opening_qty = 2;
    it.opening_rate = 5;
    const std::int64_t id = quick::save_item(b, it);
    // Loading the item brings its id along, so the next save changes this item instead of making a
    // second one.
    it = quick::load_item(b, id);
    it.services = true;
    it.opening_qty = 0;
    quick::save_item(b, it);
    EXPECT_EQ(b.item_by_id(id)->kind, "Services");
    // The save with quantity 0 did not clear the row: it still holds 2 pieces at 5, or 1000 paise.
    // Opening rows of a service item are left alone.
    EXPECT_EQ(opening_rows_text(b, id), "Main Location||2|1000\n");
}

TEST_F(ItemMaster, UnitsAreFoundIgnoringCaseOrMade) {
    const std::int64_t units = count("SELECT COUNT(*) FROM units");
    quick::Item it = goods("Carton A");
    it.unit = "box";
    // Makes sure the books already have the unit; otherwise "box" would be made new and the
    // unchanged count below would fail for the wrong reason.
    ASSERT_TRUE(b.unit_by_symbol("Box") || b.unit_by_symbol("BOX"));
    std::int64_t id = quick::save_item(b, it);
    EXPECT_EQ(count("SELECT COUNT(*) FROM units"), units);
    EXPECT_EQ(b.unit_by_id(b.item_by_id(id)->unit)->symbol, b.unit_by_symbol("box")->symbol);
    it = goods("Carton B");
    // No such unit exists yet, so it is made, trimmed but with its case as typed.
    it.unit = " crate ";
    id = quick::save_item(b, it);
    EXPECT_EQ(b.unit_by_id(b.item_by_id(id)->unit)->symbol, "crate");

    // A blank unit where "Nos" has been deleted makes "Nos" again.
    exec_sql(b.db, "DELETE FROM units WHERE symbol='Nos'");
    // Reloading makes b forget the deleted unit; the save would otherwise find "Nos" in memory and
    // have no reason to make it.
    b.load_masters();
    ASSERT_EQ(b.unit_by_symbol("Nos"), nullptr);
    it = goods("Loose Item");
    it.unit = "  ";
    id = quick::save_item(b, it);
    ASSERT_TRUE(b.unit_by_symbol("Nos"));
    EXPECT_EQ(b.item_by_id(id)->unit, b.unit_by_symbol("Nos")->id);
}

TEST_F(ItemMaster, HookIsCalledOnceAfterTheSaveUnlessHooksAreOff) {
    // Collects the id and old name of each call, so the test can check how often the hook ran as
    // well as what it was told.
    std::vector<std::pair<std::int64_t, std::string>> calls;
    b.item_saved = [&](std::int64_t id, const std::string& old_name) {
        // The item is in the file when the hook hears of it.
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM items WHERE id=?", id, true), 1);
        calls.emplace_back(id, old_name);
    };
    quick::Item it = goods("Hooked");
    const std::int64_t id = quick::save_item(b, it);
    it = quick::load_item(b, id);
    it.name = "Hooked Again";
    quick::save_item(b, it);
    ASSERT_EQ(calls.size(), 2u);
    // A new item has no earlier name, so the hook gets an empty one; after the rename it gets
    // "Hooked", the name before the save.
    EXPECT_EQ(calls[0], std::make_pair(id, std::string()));
    EXPECT_EQ(calls[1], std::make_pair(id, std::string("Hooked")));
    b.hooks_off = true;
    quick::save_item(b, it);
    // The save must leave the caller's setting as it found it, and the count below shows that this
    // third save did not reach the hook.
    EXPECT_TRUE(b.hooks_off);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ItemMaster, CessMakesTheCessLedger) {
    // Clears the cess ledgers first, so that finding one at the end proves the save made it. The
    // reload keeps b from still knowing the deleted ones.
    exec_sql(b.db, "DELETE FROM ledgers WHERE name LIKE '%Cess%'");
    b.load_masters();
    quick::Item it = goods("Aerated Drink");
    it.gst_rate = 40;
    it.cess_rate = 12;
    quick::save_item(b, it);
    EXPECT_GT(count("SELECT COUNT(*) FROM ledgers WHERE name LIKE '%Cess%'"), 0);
}

TEST_F(ItemMaster, RefusesUnknownItemBlankNameAndBadRates) {
    struct Case {
        const char* name;
        quick::Item item;
        const char* message;
    } cases[] = {
        {"unknown id", [] { quick::Item i = goods("A"); i.id = 777777; return i; }(), "Item not found"},
        {"blank name", goods("  "), "Enter the item name"},
        {"rate not a number", [] { quick::Item i = goods("A"); i.gst_rate = std::nan(""); return i; }(),
         "A GST rate is 0 to 100"},
        {"rate above 100", [] { quick::Item i = goods("A"); i.gst_rate = 118; return i; }(), "A GST rate is 0 to 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // c is const, so save_item cannot write the new id into the item it is given. The id
            // comes back as the return value.
            quick::save_item(b, c.item);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(ItemMaster, BatchExpiryIsTheLatestOfTheBatch) {
    const std::int64_t id = quick::save_item(b, goods("Syrup"));
    const std::int64_t rent = add_ledger("Rent", "Indirect Expenses");
    // The stock rows below need a voucher to belong to; a small balanced journal serves, as the
    // expiry lookup is about the rows and not the voucher type.
    const std::string v =
        std::to_string(post("Journal", 20260501, {{rent, 100}, {b.ledger_by_name("Cash")->id, -100}}));
    const std::string i = std::to_string(id);
    // L1 appears with two expiry dates, 20270131 and 20271231, and the later one must be returned.
    // L2 has a row whose expiry is 0, which comes back as 0.
    exec_sql(b.db, "INSERT INTO inv(voucher,seq,item,godown,batch,expiry,qty,rate,amount) VALUES(" + v + ",0," + i +
                       ",0,'L1',20270131,1,1,100),(" + v + ",1," + i + ",0,'L1',20271231,1,1,100),(" + v + ",2," + i +
                       ",0,'L2',0,1,1,100)");
    // The batch is trimmed before the lookup, so "L1  " finds L1. A blank batch or item id 0 gives
    // 0, the same answer as a batch without an expiry.
    EXPECT_EQ(quick::batch_expiry(b, id, "L1  "), 20271231);
    EXPECT_EQ(quick::batch_expiry(b, id, "L2"), 0);
    EXPECT_EQ(quick::batch_expiry(b, id, "   "), 0);
    EXPECT_EQ(quick::batch_expiry(b, 0, "L1"), 0);
}

TEST_F(ItemMaster, GstRatesDefaultToTheNewSlabs) {
    EXPECT_EQ(b.get_meta("gst_rates", "absent"), "absent");
    EXPECT_EQ(quick::gst_rates(b), (std::vector<double>{0, 5, 18, 40}));
    quick::Item it = goods("Gold Coin");
    it.gst_rate = 3;
    quick::save_item(b, it);
    // The rate of a saved item joins the list in its sorted place, even with no list stored.
    EXPECT_EQ(quick::gst_rates(b), (std::vector<double>{0, 3, 5, 18, 40}));
    // A stored list stays, even the empty one; items still add their rates.
    b.set_meta("gst_rates", "12, 5,,28");
    // Blanks around a number and the empty entry between two commas are dropped, and the rest is
    // sorted. The stored list replaces the default whole, so 0, 18 and 40 are gone, while 3 still
    // comes from Gold Coin.
    EXPECT_EQ(quick::gst_rates(b), (std::vector<double>{3, 5, 12, 28}));
    b.set_meta("gst_rates", "");
    // A stored empty list differs from a missing one: the default does not return, and just the
    // item's own 3 is left.
    EXPECT_EQ(quick::gst_rates(b), (std::vector<double>{3}));
}

TEST_F(ItemMaster, AddingAndSavingRates) {
    struct Case {
        const char* name;
        double rate;
        const char* stored;  // after the call
        const char* message;
    } cases[] = {
        {"rate already there", 5, "0,5,18,40", ""},
        {"quarter percent", 0.25, "0,0.25,5,18,40", ""},
        {"above 100", 150, "0,0.25,5,18,40", "A GST rate is 0 to 100"},
        {"negative", -1, "0,0.25,5,18,40", "A GST rate is 0 to 100"},
        {"not a number", std::nan(""), "0,0.25,5,18,40", "A GST rate is 0 to 100"},
        {"infinite", std::numeric_limits<double>::infinity(), "0,0.25,5,18,40", "A GST rate is 0 to 100"},
    };
    // The cases share one set of books and build on each other. Adding 5, already in the default,
    // still writes that list to the file; 0.25 then joins it, and the four refused rates must
    // leave "0,0.25,5,18,40" unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        try {
            quick::add_gst_rate(b, c.rate);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(b.get_meta("gst_rates"), c.stored);
    }
    std::vector<double> list{28, 0, 12, 12};
    quick::save_gst_rates(b, list);
    // save_gst_rates also tidies the caller's own vector: {28, 0, 12, 12} is sorted and loses its
    // second 12.
    EXPECT_EQ(list, (std::vector<double>{0, 12, 28}));
    EXPECT_EQ(b.get_meta("gst_rates"), "0,12,28");
    list.clear();
    quick::save_gst_rates(b, list);
    // Clearing the list stores an empty value instead of removing the key; a removed key would
    // give "absent" here and bring the default rates back.
    EXPECT_EQ(b.get_meta("gst_rates", "absent"), "");
}

}  // namespace
}  // namespace q3t
