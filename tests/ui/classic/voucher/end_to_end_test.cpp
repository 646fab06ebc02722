// The road of a real user, from the first screen of a fresh home folder:
// create a company, open Accounting Vouchers, create the party, the sales
// ledger and two items from inside the voucher (Alt+C), save a sales
// invoice with GST and a receipt against its bill, reopen the invoice with
// Page Up and alter it; then switch a new Sales voucher into a Contra and
// save it. The same keys drive the real program in play_voucher_test.sh.
#include <fstream>
#include <map>
#include <sstream>

#include "app/joins.h"
#include "tests/support/app_harness.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

std::string script_text(const char* path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(EndToEnd, CompanyInvoiceReceiptAndAlteration) {
    testsupport::HarnessOptions keyboard_mode;
    keyboard_mode.settings = "Mode=Tally\r\n";  // the road is the keyboard mode's
    testsupport::AppHarness h(keyboard_mode);
    std::string trail;
    std::map<std::string, std::string> shown;  // script line -> the status message after it
    // Played line by line (comment lines left out) so that a failure names
    // the line where the road left off.
    auto play = [&h, &trail, &shown](const char* path) {
        const std::string text = script_text(path);
        ASSERT_FALSE(text.empty()) << path;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') continue;
            h.script(line);
            trail += line + "  ->  " + h.top_title() + "  [" + h.status() + "]\n";
            shown[line] = h.status();
        }
    };
    auto back_to_company_list = [&h] {
        h.app().books.db.close();
        h.app().company_open = false;
        h.app().retire_all();
        h.app().push(make_company_select(h.app()));
    };
    play(KP_VOUCHER_SCRIPT);
    SCOPED_TRACE(trail);
    EXPECT_TRUE(h.quit_posted());
    Books& b = h.app().books;
    ASSERT_TRUE(h.app().company_open);
    ASSERT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM vouchers"), 2);
    auto amount = [&b](const Voucher& v, const char* ledger) {
        std::int64_t t = 0;
        for (const ::Entry& e : v.entries)
            if (b.ledger_name(e.ledger) == ledger) t += e.amount;
        return t;
    };
    const Voucher sale = b.load_voucher(1);
    EXPECT_EQ(b.vtype_by_id(sale.vtype)->base, "Sales");
    EXPECT_EQ(sale.ref_no, "INV-1");
    EXPECT_EQ(amount(sale, "Ravi Traders"), 236000);
    EXPECT_EQ(amount(sale, "Sales Services"), -200000);
    EXPECT_EQ(amount(sale, "CGST"), -18000);
    EXPECT_EQ(amount(sale, "SGST"), -18000);
    const Voucher receipt = b.load_voucher(2);
    EXPECT_EQ(b.vtype_by_id(receipt.vtype)->base, "Receipt");
    EXPECT_EQ(amount(receipt, "Ravi Traders"), -118000);
    EXPECT_EQ(amount(receipt, "Cash"), 118000);
    // The invoice's bill is half paid.
    const std::vector<OpenItem> open = b.pending_bills(b.ledger_by_name("Ravi Traders")->id, 30000101);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].name, "INV-1");
    EXPECT_EQ(open[0].amount, 118000);

    // Second part: an item invoice of two items with GST, both stock
    // items created from the item cell with Alt+C.
    // The harness App stays; the script opens the company from the list.
    back_to_company_list();
    trail.clear();
    play(KP_VOUCHER_ITEMS_SCRIPT);
    SCOPED_TRACE(trail);
    ASSERT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM vouchers"), 3);
    const Voucher inv = b.load_voucher(3);
    EXPECT_EQ(amount(inv, "Ravi Traders"), 393500);
    EXPECT_EQ(amount(inv, "Sales"), -350000);
    EXPECT_EQ(amount(inv, "CGST"), -21750);
    EXPECT_EQ(amount(inv, "SGST"), -21750);
    ASSERT_EQ(inv.entries[1].inv.size(), 2u);
    EXPECT_EQ(inv.entries[1].inv[1].amount, 150000);
    for (auto [name, rate, hsn] : {std::tuple{"Widget", 18.0, "8471"}, std::tuple{"Gadget", 5.0, "8517"}}) {
        SCOPED_TRACE(name);
        const auto it = b.item_by_name(name);
        ASSERT_TRUE(it);
        EXPECT_EQ(it->hsn, hsn);
        EXPECT_EQ(it->gst_rate, rate);
        EXPECT_EQ(it->unit, b.unit_by_symbol("Nos")->id);
    }

    // Third part: the type switch of an untouched new voucher says nothing
    // (there is nothing to keep); the Contra is saved.
    back_to_company_list();
    trail.clear();
    play(KP_VOUCHER_CONTRA_SCRIPT);
    SCOPED_TRACE(trail);
    EXPECT_EQ(shown["{F8}"], "");
    EXPECT_EQ(shown["{F4}"], "");
    ASSERT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM vouchers"), 4);
    const Voucher contra = b.load_voucher(4);
    EXPECT_EQ(b.vtype_by_id(contra.vtype)->name, "Contra");
    EXPECT_EQ(amount(contra, "Cash"), 500000);
    EXPECT_EQ(amount(contra, "HDFC Bank"), -500000);
}

}  // namespace
}  // namespace vt
