// A company exported to Tally XML and imported into a fresh company comes
// back the same: the trial balance to the paisa and every voucher (date,
// type, number, party, narration, entries, bills, cost centres, item lines),
// compared by the sqlite3 program on both books.db files.
//
// Fields the two files do not carry, and so are not compared: a voucher's
// branch and tender, consignee (ship-to) details, reverse charge and
// e-commerce operator, additional cost percentage, created and altered
// stamps; an item line's description, manufacturing and expiry dates and
// order due date; a ledger's interest, bank, phone, e-mail, UPI, depreciation,
// GST history and payroll settings; an item's category, part number, standard
// rate, reorder level, cess and GST history; voucher types' numbering
// settings other than the method. A cancelled voucher comes back with its
// header only (its entries count nowhere), and an item line without a godown
// comes back in "Main Location", where Tally keeps it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tally/export.h"
#include "tally/import.h"
#include "tests/tally/tx_fixture.h"

namespace {

namespace fs = std::filesystem;

// The output of the sqlite3 program for a query on a file.
std::string sqlite3_rows(const std::string& db, const std::string& sql) {
    const fs::path q = fs::path(db).parent_path() / "q.sql";
    testsupport::write_file(q, sql + ";\n");
    const std::string cmd = "sqlite3 -batch -noheader '" + db + "' < '" + q.string() + "' 2>&1";
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) continue;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int rc = pclose(p);
        if (WIFEXITED(rc)) return out;  // a signal of its own: run once more
    }
    return "sqlite3 failed";
}

const char* const kTrialBalance =
    "SELECT l.name, l.opening + COALESCE((SELECT SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
    "WHERE e.ledger=l.id AND v.cancelled=0 AND v.optional=0),0) FROM ledgers l ORDER BY l.name";

const char* const kVouchers =
    "SELECT v.date, t.name, v.number, COALESCE(p.name,''), COALESCE(v.narration,''), v.optional, v.cancelled, "
    "v.postdated, COALESCE(v.ref_no,''), "
    "(SELECT group_concat(x, ';') FROM (SELECT l.name || '=' || e.amount x FROM entries e JOIN ledgers l ON "
    "l.id=e.ledger WHERE e.voucher=v.id AND v.cancelled=0 ORDER BY l.name, e.amount)), "
    "(SELECT group_concat(x, ';') FROM (SELECT b.kind || '/' || COALESCE(b.name,'') || '/' || COALESCE(b.due,0) || '/' "
    "|| b.amount x FROM bills b WHERE b.voucher=v.id ORDER BY b.id)), "
    "(SELECT group_concat(x, ';') FROM (SELECT c.name || '=' || a.amount x FROM cc_allocs a JOIN cost_centres c ON "
    "c.id=a.cc JOIN entries e ON e.id=a.entry WHERE e.voucher=v.id ORDER BY c.name, a.amount)), "
    "(SELECT group_concat(x, ';') FROM (SELECT it.name || '@' || COALESCE(g.name,'Main Location') || '/' || COALESCE(i.batch,'') "
    "|| '/' || i.qty || '/' || i.rate || '/' || i.amount || '/' || i.role || '/' || COALESCE(i.order_no,'') || '/' || "
    "COALESCE(i.tracking_no,'') x FROM inv i JOIN items it ON it.id=i.item LEFT JOIN godowns g ON g.id=i.godown "
    "WHERE i.voucher=v.id ORDER BY i.seq)) "
    "FROM vouchers v JOIN vtypes t ON t.id=v.vtype LEFT JOIN ledgers p ON p.id=v.party ORDER BY v.date, t.name, v.number";

const char* const kItems =
    "SELECT it.name, COALESCE(g.name,''), COALESCE(u.symbol,''), it.valuation, it.batches, it.gst_rate, "
    "COALESCE(it.hsn,''), (SELECT group_concat(x,';') FROM (SELECT COALESCE(gd.name,'') || '/' || COALESCE(o.batch,'') "
    "|| '/' || o.qty || '/' || o.amount x FROM item_openings o LEFT JOIN godowns gd ON gd.id=o.godown WHERE "
    "o.item=it.id ORDER BY o.id)) FROM items it LEFT JOIN stock_groups g ON g.id=it.grp LEFT JOIN units u ON "
    "u.id=it.unit ORDER BY it.name";

class TallyRoundTripOutside : public txt::Company {};

TEST_F(TallyRoundTripOutside, ExportedCompanyImportsBackTheSame) {
    // Masters: bill-wise parties with open bills, GST ledgers, a cost centre,
    // godowns, a batch-wise item with opening stock.
    const std::int64_t cgst = ledger("Output CGST", "Duties & Taxes");
    const std::int64_t sgst = ledger("Output SGST", "Duties & Taxes");
    exec("UPDATE ledgers SET duty_head='CGST', tax_type='GST' WHERE id=" + std::to_string(cgst));
    exec("UPDATE ledgers SET duty_head='SGST', tax_type='GST' WHERE id=" + std::to_string(sgst));
    const std::int64_t opened = ledger("Opened Party", "Sundry Debtors", 250000, true);
    exec("INSERT INTO bills(ledger,kind,name,due,amount) VALUES(" + std::to_string(opened) +
         ",'New Ref','OB-1',0,250000)");
    exec("UPDATE ledgers SET opening=1000000 WHERE id=" + std::to_string(bank));
    exec("UPDATE ledgers SET opening=-1000000 WHERE name='Capital' OR id=(SELECT id FROM ledgers WHERE name='Cash')");
    exec("INSERT INTO cost_centres(name) VALUES('Site A')");
    const std::int64_t cc = b.cost_centre_by_name("Site A")->id;
    const std::int64_t store = godown("Store");
    const std::int64_t pen = item("Pen", "FIFO", true);
    const std::int64_t ink = item("Ink");
    exec("UPDATE items SET unit=(SELECT id FROM units WHERE symbol='Nos'), gst_rate=18, hsn='9608'");
    opening_stock(pen, 10, 50000, store, "LOT-1");
    opening_stock(ink, 20, 20000, store);
    b.load_masters();

    // Vouchers of many kinds.
    Voucher inv = voucher("Sales", 20260410, {{debtor, 118000}, {sales, -100000}, {cgst, -9000}, {sgst, -9000}}, debtor);
    InvLine l = line(pen, 4, 100000, store, "LOT-1");
    l.rate = 250;
    inv.entries[1].inv.push_back(l);
    inv.entries[0].bills = {BillAlloc{0, "New Ref", "S-1", 20260510, 118000}};
    inv.narration = "Four pens & a note";
    save(inv);
    Voucher rec = voucher("Receipt", 20260420, {{bank, 100000}, {debtor, -100000}}, debtor);
    rec.entries[1].bills = {BillAlloc{0, "Agst Ref", "S-1", 0, -100000}};
    save(rec);
    Voucher jv = voucher("Journal", 20260425, {{expense, 30000}, {cash, -30000}});
    jv.entries[0].cc = {CcAlloc{cc, 30000}};
    save(jv);
    save(voucher("Contra", 20260426, {{cash, 50000}, {bank, -50000}}));
    save(voucher("Payment", 20260427, {{creditor, 20000}, {cash, -20000}}, creditor));
    Voucher sj;
    sj.vtype = type_id("Stock Journal");
    sj.date = 20260428;
    InvLine out = line(ink, 2, 2000, store);
    out.role = 1;
    InvLine in = line(pen, 1, 2000, store, "LOT-2");
    in.role = 2;
    sj.inv = {out, in};
    save(sj);
    save(stock_doc("Delivery Note", 20260429, debtor, {line(ink, 1, 1000, store)}));
    save(stock_doc("Sales Order", 20260430, debtor, {line(ink, 5, 5000)}));
    const std::int64_t cancelled = save(voucher("Journal", 20260501, {{expense, 100}, {cash, -100}}));
    b.cancel_voucher(cancelled);
    const std::int64_t optional = save(voucher("Journal", 20260502, {{expense, 200}, {cash, -200}}));
    exec("UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));

    const tally::ExportFiles files = tally::write_tally_files(b, "Round Trip", dir.str("exports"));

    // A fresh company takes both files, masters first.
    fs::create_directories(dir.path() / "10002");
    const std::string copy_path = (dir.path() / "10002" / "books.db").string();
    bt::make_company(copy_path);
    Books copy;
    copy.open_company(copy_path);
    const tally::TallyImport masters = tally::import_tally_file(copy, files.masters, nullptr);
    EXPECT_TRUE(masters.issues.empty()) << masters.issues.front();
    const tally::TallyImport vouchers = tally::import_tally_file(copy, files.vouchers, nullptr);
    EXPECT_TRUE(vouchers.issues.empty()) << vouchers.issues.front();
    EXPECT_EQ(vouchers.vouchers, static_cast<int>(count("SELECT COUNT(*) FROM vouchers")));

    const std::string tb = sqlite3_rows(path, kTrialBalance);
    EXPECT_NE(tb.find("Opened Party|250000"), std::string::npos) << tb;
    EXPECT_EQ(sqlite3_rows(copy_path, kTrialBalance), tb);
    EXPECT_EQ(sqlite3_rows(copy_path, kVouchers), sqlite3_rows(path, kVouchers));
    EXPECT_EQ(sqlite3_rows(copy_path, kItems), sqlite3_rows(path, kItems));
    // Opening bills come back too.
    const char* bills = "SELECT l.name, b.kind, b.name, b.amount FROM bills b JOIN ledgers l ON l.id=b.ledger "
                        "WHERE b.voucher IS NULL ORDER BY l.name, b.id";
    EXPECT_EQ(sqlite3_rows(copy_path, bills), sqlite3_rows(path, bills));
}

}  // namespace
