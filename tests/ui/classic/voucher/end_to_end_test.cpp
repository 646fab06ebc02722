// The road of a real user, from the first screen of a fresh home folder:
// create a company, open Accounting Vouchers, create the party, the sales
// ledger and two items from inside the voucher (Alt+C), save a sales
// invoice with GST and a receipt against its bill, reopen the invoice with
// Page Up and alter it. The same keys drive the real program in
// play_voucher_test.sh.
#include <fstream>
#include <sstream>

#include "tests/support/app_harness.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

std::string script_text() {
    std::ifstream in(std::string(KP_VOUCHER_SCRIPT));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(EndToEnd, CompanyInvoiceReceiptAndAlteration) {
    testsupport::AppHarness h;
    const std::string text = script_text();
    ASSERT_FALSE(text.empty());
    // Played line by line (comment lines left out) so that a failure names
    // the line where the road left off.
    std::istringstream lines(text);
    std::string line, trail;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        h.script(line);
        trail += line + "  ->  " + h.top_title() + "  [" + h.status() + "]\n";
    }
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
}

}  // namespace
}  // namespace vt
