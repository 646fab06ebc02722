// Makes the company the statement steps' key-script test plays on: "Steps
// Road" in the data folder given, its books beginning with the financial year
// of today, the item Bolt (10 Nos at the start) bought once, on a voucher
// padded with 250,000 empty item lines so the company counts as large and
// the balance sheet's closing stock is walked in steps. Prints the path of
// its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Steps Road";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        exec_sql(b.db,
                 "INSERT OR IGNORE INTO units(symbol) VALUES('Nos');"
                 "INSERT INTO items(name,grp,unit,valuation) VALUES('Bolt',0,(SELECT id FROM units WHERE "
                 "symbol='Nos'),'FIFO');"
                 "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) "
                 "VALUES((SELECT id FROM items WHERE name='Bolt'),0,'',10,100,100000);");
        b.load_masters();
        const std::int64_t seller = testsupport::script_ledger(b, "Road Seller", "Sundry Creditors");
        const std::int64_t purchase = testsupport::script_ledger(b, "Road Purchase", "Purchase Accounts");
        Voucher v;
        v.vtype = b.vtype_by_name("Purchase")->id;
        v.date = c.fy_from;
        v.party = seller;
        Entry p, l;
        p.ledger = seller;
        p.amount = -22000;
        l.ledger = purchase;
        l.amount = 22000;
        InvLine line;
        line.item = b.item_by_name("Bolt")->id;
        line.qty = 2;
        line.amount = 22000;
        line.rate = 110;
        l.inv.push_back(line);
        v.entries = {p, l};
        const std::int64_t id = b.save_voucher(v);
        exec_sql(b.db,
                 "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM n WHERE k<250000) "
                 "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,role) "
                 "SELECT i.voucher,i.entry,i.seq+n.k,i.item,0,'',0,0,0,0 FROM inv i, n WHERE i.voucher=" +
                     std::to_string(id));
    });
}
