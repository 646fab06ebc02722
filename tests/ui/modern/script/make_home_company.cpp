// Makes the company the Modern home key-script test walks through: "Home Walk
// Traders" in the data folder given, its books beginning with the financial
// year of today. Two customers owe money (quick sale invoices and a classic
// sale), a supplier is owed for a purchase, cash and "HDFC Bank" move, two
// items hold stock, a stock journal turns one into the other, and a "Bank
// Account" ledger has no opening, entries or bank details. Prints the path
// of its books.db.
#include <algorithm>
#include <ctime>

#include "quick/install.h"
#include "quick/items.h"
#include "quick/records.h"
#include "quick/save_doc.h"
#include "tests/support/script_company.h"

namespace {

// The n-th day of the books, or today when that is still to come (the books
// begin on 1 April of today's financial year, so a walk on 3 April finds
// every voucher already made).
int walk_day(const CompanyInfo& c, int n) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int today = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    return std::min(c.fy_from + n, today);
}

std::int64_t walk_party(Books& b, const char* name, const char* group) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(group);
    l.billwise = true;
    return b.save_ledger(l);
}

std::int64_t walk_goods(Books& b, const char* name, double price, double opening_qty) {
    quick::Item it;
    it.name = name;
    it.sale_price = price;
    it.purchase_price = price * 0.8;
    it.opening_qty = opening_qty;
    it.opening_rate = price * 0.8;
    return quick::save_item(b, it);
}

// A quick document of one line, with an optional cash payment (paise).
void walk_doc(Books& b, quick::Kind kind, std::int64_t party, int date, std::int64_t item, double qty, double rate,
              std::int64_t paid = 0) {
    quick::Doc d;
    d.kind = kind;
    d.party = party;
    d.date = date;
    quick::Line l;
    l.item = item;
    l.quantity = qty;
    l.rate = rate;
    d.lines.push_back(l);
    if (paid != 0) d.payments.push_back(quick::PayLine{"Cash", 0, "", paid});
    quick::save_doc(b, d);
}

// A classic sale of the party against a new bill of its own.
void walk_classic_sale(Books& b, int date, std::int64_t party, std::int64_t sales, std::int64_t paise) {
    Voucher v;
    v.vtype = b.vtype_by_name("Sales")->id;
    v.date = date;
    v.party = party;
    Entry p;
    p.ledger = party;
    p.amount = paise;
    BillAlloc bill;
    bill.kind = "New Ref";
    bill.name = "CS-1";
    bill.amount = paise;
    p.bills.push_back(bill);
    Entry s;
    s.ledger = sales;
    s.amount = -paise;
    v.entries = {p, s};
    b.save_voucher(v);
}

// A stock journal that uses `qty` of one item to make as many of the other.
void walk_stock_journal(Books& b, int date, std::int64_t from, std::int64_t to, double qty) {
    Voucher v;
    v.vtype = b.vtype_by_name("Stock Journal")->id;
    v.date = date;
    v.narration = "Tiles regraded";
    InvLine out;
    out.item = from;
    out.qty = qty;
    out.rate = 80;
    out.amount = static_cast<std::int64_t>(qty * 8000);
    out.role = 1;
    InvLine in = out;
    in.item = to;
    in.role = 2;
    v.inv = {out, in};
    b.save_voucher(v);
}

}  // namespace

int main(int argc, char** argv) {
    quick::install();
    CompanyInfo info;
    info.name = "Home Walk Traders";
    info.state = "Karnataka";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t asha = walk_party(b, "Asha Stores", "Sundry Debtors");
        const std::int64_t ravi = walk_party(b, "Ravi Traders", "Sundry Debtors");
        const std::int64_t mohan = walk_party(b, "Mohan Suppliers", "Sundry Creditors");
        const std::int64_t sales = testsupport::script_ledger(b, "Counter Sales", "Sales Accounts");
        const std::int64_t rent = testsupport::script_ledger(b, "Shop Rent", "Indirect Expenses");
        const std::int64_t hdfc = testsupport::script_ledger(b, "HDFC Bank", "Bank Accounts");
        testsupport::script_ledger(b, "Bank Account", "Bank Accounts");
        const std::int64_t cash = b.ledger_by_name("Cash")->id;
        const std::int64_t red = walk_goods(b, "Red Tile", 100, 50);
        const std::int64_t blue = walk_goods(b, "Blue Tile", 120, 20);

        walk_doc(b, quick::kSale, asha, walk_day(c, 1), red, 10, 100);
        walk_doc(b, quick::kSale, asha, walk_day(c, 2), blue, 5, 120, 20000);
        walk_doc(b, quick::kSale, ravi, walk_day(c, 3), red, 4, 100);
        walk_classic_sale(b, walk_day(c, 4), ravi, sales, 250000);
        walk_doc(b, quick::kPurchase, mohan, walk_day(c, 5), blue, 10, 96);
        testsupport::two_line_voucher(b, "Contra", walk_day(c, 6), hdfc, cash, 40000);
        testsupport::two_line_voucher(b, "Payment", walk_day(c, 7), rent, hdfc, 150000);
        testsupport::two_line_voucher(b, "Receipt", walk_day(c, 8), cash, asha, 30000, asha);
        testsupport::two_line_voucher(b, "Receipt", walk_day(c, 8), hdfc, ravi, 200000, ravi);
        walk_stock_journal(b, walk_day(c, 9), red, blue, 3);
    });
}
