// Makes the company the stock reports' key-script test plays on: "Stock Road"
// in the data folder given, its books beginning with the financial year of
// today, the stock group Hardware holding Bolt (10 Nos at the start), sold 4
// on the first day and 2 bought on the second. Prints the path of its books.db.
#include <cstdio>
#include <ctime>
#include <exception>

#include "books/books.h"
#include "books/company_create.h"

namespace {

std::int64_t invoice(Books& b, const char* type, int date, std::int64_t party, std::int64_t books_ledger,
                     std::int64_t item, double qty, std::int64_t amount, bool party_debit) {
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    v.party = party;
    Entry p, l;
    p.ledger = party;
    p.amount = party_debit ? amount : -amount;
    l.ledger = books_ledger;
    l.amount = -p.amount;
    InvLine line;
    line.item = item;
    line.qty = qty;
    line.amount = amount;
    line.rate = static_cast<double>(amount) / 100 / qty;
    l.inv.push_back(line);
    v.entries = {p, l};
    return b.save_voucher(v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const int year = tm.tm_year + 1900 - (tm.tm_mon < 3 ? 1 : 0);
        CompanyInfo info;
        info.name = "Stock Road";
        info.fy_from = year * 10000 + 401;
        info.books_from = info.fy_from;
        const std::string path = new_company(argv[1], info, 0);
        Books b;
        b.open_company(path);
        exec_sql(b.db,
                 "INSERT OR IGNORE INTO units(symbol) VALUES('Nos');"
                 "INSERT INTO stock_groups(name) VALUES('Hardware');"
                 "INSERT INTO items(name,grp,unit,valuation) VALUES('Bolt',"
                 "(SELECT id FROM stock_groups WHERE name='Hardware'),(SELECT id FROM units WHERE symbol='Nos'),'FIFO');"
                 "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) "
                 "VALUES((SELECT id FROM items WHERE name='Bolt'),0,'',10,100,100000);"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Buyer',(SELECT id FROM groups WHERE name='Sundry Debtors'));"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Seller',(SELECT id FROM groups WHERE name='Sundry Creditors'));"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Sales',(SELECT id FROM groups WHERE name='Sales Accounts'));"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Purchase',"
                 "(SELECT id FROM groups WHERE name='Purchase Accounts'));");
        b.load_masters();
        const std::int64_t bolt = b.item_by_name("Bolt")->id;
        invoice(b, "Sales", info.fy_from, b.ledger_by_name("Road Buyer")->id, b.ledger_by_name("Road Sales")->id, bolt,
                4, 60000, true);
        invoice(b, "Purchase", info.fy_from + 1, b.ledger_by_name("Road Seller")->id,
                b.ledger_by_name("Road Purchase")->id, bolt, 2, 22000, false);
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
