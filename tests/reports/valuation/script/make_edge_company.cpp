// Makes the company the edges' fill key-script test plays on: "Edge Traders"
// in the data folder given, its books beginning a year before the financial
// year of today (year Y-1 to Y, Y the year today's financial year begins),
// with one FIFO item bought on 10 May and 20 July of the year before and sold
// on 15 August; the closing stock of 31 August asked for then (which stores
// that year's month ends as a report does); and a sale on 10 June of this
// year. The month ends of the year before then wait for the fill. Prints
// the path of its books.db.
#include <ctime>

#include "tests/support/script_company.h"

namespace {

// A purchase or sale of the item: `qty` at `rate` rupees.
void item_voucher(Books& b, const char* type, int date, std::int64_t party, std::int64_t account,
                  std::int64_t item, double qty, double rate) {
    const bool sale = std::string(type) == "Sales";
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    v.party = party;
    InvLine l;
    l.item = item;
    l.qty = qty;
    l.rate = rate;
    l.amount = static_cast<std::int64_t>(qty * rate * 100 + 0.5);
    Entry p, a;
    p.ledger = party;
    p.amount = sale ? l.amount : -l.amount;
    a.ledger = account;
    a.amount = -p.amount;
    a.inv.push_back(l);
    v.entries = {p, a};
    b.save_voucher(v);
}

}  // namespace

int main(int argc, char** argv) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int year = tm.tm_year + 1900 - (tm.tm_mon < 3 ? 1 : 0);
    CompanyInfo info;
    info.name = "Edge Traders";
    info.fy_from = (year - 1) * 10000 + 401;
    info.books_from = info.fy_from;
    return testsupport::script_company_main(
        argc, argv, info,
        [year](Books& b, const CompanyInfo&) {
            const std::int64_t supplier = testsupport::script_ledger(b, "Edge Supplier", "Sundry Creditors");
            const std::int64_t customer = testsupport::script_ledger(b, "Edge Customer", "Sundry Debtors");
            const std::int64_t purchases = testsupport::script_ledger(b, "Edge Purchases", "Purchase Accounts");
            const std::int64_t sales = testsupport::script_ledger(b, "Edge Sales", "Sales Accounts");
            StockItem item;
            item.name = "Edge Bolt";
            item.valuation = "FIFO";
            const std::int64_t bolt = b.save_item(item);
            b.load_masters();
            const int before = (year - 1) * 10000;
            item_voucher(b, "Purchase", before + 510, supplier, purchases, bolt, 10, 100);
            item_voucher(b, "Purchase", before + 720, supplier, purchases, bolt, 10, 130);
            item_voucher(b, "Sales", before + 815, customer, sales, bolt, 12, 200);
            b.closing_stocks({before + 831});
            item_voucher(b, "Sales", year * 10000 + 610, customer, sales, bolt, 3, 210);
        },
        false);
}
