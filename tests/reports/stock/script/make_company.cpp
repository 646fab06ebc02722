// Makes the company the stock reports' key-script test plays on: "Stock Road"
// in the data folder given, its books beginning with the financial year of
// today, the stock group Hardware holding Bolt (10 Nos at the start), sold 4
// on the first day and 2 bought on the second. Prints the path of its books.db.
#include "tests/support/script_company.h"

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
    CompanyInfo info;
    info.name = "Stock Road";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        exec_sql(b.db,
                 "INSERT OR IGNORE INTO units(symbol) VALUES('Nos');"
                 "INSERT INTO stock_groups(name) VALUES('Hardware');"
                 "INSERT INTO items(name,grp,unit,valuation) VALUES('Bolt',"
                 "(SELECT id FROM stock_groups WHERE name='Hardware'),(SELECT id FROM units WHERE "
                 "symbol='Nos'),'FIFO');"
                 "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) "
                 "VALUES((SELECT id FROM items WHERE name='Bolt'),0,'',10,100,100000);"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Buyer',(SELECT id FROM groups WHERE "
                 "name='Sundry Debtors'));"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Seller',(SELECT id FROM groups WHERE "
                 "name='Sundry Creditors'));"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Sales',(SELECT id FROM groups WHERE name='Sales "
                 "Accounts'));"
                 "INSERT INTO ledgers(name,grp) VALUES('Road Purchase',"
                 "(SELECT id FROM groups WHERE name='Purchase Accounts'));");
        b.load_masters();
        const std::int64_t bolt = b.item_by_name("Bolt")->id;
        invoice(b, "Sales", c.fy_from, b.ledger_by_name("Road Buyer")->id, b.ledger_by_name("Road Sales")->id,
                bolt, 4, 60000, true);
        invoice(b, "Purchase", c.fy_from + 1, b.ledger_by_name("Road Seller")->id,
                b.ledger_by_name("Road Purchase")->id, bolt, 2, 22000, false);
    });
}
