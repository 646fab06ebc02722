#pragma once
// "Gulab GST Traders" of Rajasthan, registered (Regular), as the GST files'
// key-script tests make it: its masters and a month of sales on the first
// days of its books, for the company makers to fill their books with.
#include "tests/support/script_company.h"

namespace gulab {

inline std::int64_t gst_party(Books& b, const char* name, const char* state, const char* gstin) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name("Sundry Debtors");
    l.state = state;
    l.gstin = gstin;
    l.reg_type = *gstin ? "Regular" : "Unregistered";
    return b.save_ledger(l);
}

inline std::int64_t duty_ledger(Books& b, const char* name, const char* head) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name("Duties & Taxes");
    l.tax_type = "GST";
    l.duty_head = head;
    return b.save_ledger(l);
}

inline std::int64_t gst_stock_item(Books& b, const char* name, double rate, const char* hsn) {
    StockItem it;
    it.name = name;
    it.gst_rate = rate;
    it.hsn = hsn;
    return b.save_item(it);
}

inline Entry entry(std::int64_t ledger, std::int64_t amount) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    return e;
}

// Goods of `amount` paise on the sales ledger (negative: credited).
inline Entry goods(std::int64_t sales, std::int64_t item, double qty, std::int64_t amount) {
    Entry e = entry(sales, amount);
    InvLine l;
    l.item = item;
    l.qty = qty;
    l.amount = amount < 0 ? -amount : amount;
    l.rate = static_cast<double>(l.amount) / 100 / qty;
    e.inv.push_back(l);
    return e;
}

inline void save(Books& b, const char* type, int date, std::int64_t party, std::vector<Entry> entries) {
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    v.party = party;
    v.entries = std::move(entries);
    b.save_voucher(v);
}

inline CompanyInfo info() {
    CompanyInfo info;
    info.name = "Gulab GST Traders";
    info.state = "Rajasthan";
    info.gstin = "08AAACR5055K1Z7";
    return info;
}

// To a registered buyer in the state and one in Delhi, to a walk-in buyer,
// one with cess, and a credit note.
inline void fill(Books& b, const CompanyInfo& c) {
    const std::int64_t ravi = gst_party(b, "Ravi Stores", "Rajasthan", "08ABCDE1234F1Z0");
    const std::int64_t delhi = gst_party(b, "Delhi Mart", "Delhi", "07AAACD1234L1ZW");
    const std::int64_t walk_in = gst_party(b, "Walk-in Buyer", "Rajasthan", "");
    const std::int64_t cgst = duty_ledger(b, "CGST Output", "CGST");
    const std::int64_t sgst = duty_ledger(b, "SGST Output", "SGST/UTGST");
    const std::int64_t igst = duty_ledger(b, "IGST Output", "IGST");
    const std::int64_t cess = duty_ledger(b, "Cess Output", "Cess");
    const std::int64_t sales = b.ledger_by_name("Sales")->id;
    const std::int64_t widget = gst_stock_item(b, "Widget", 18, "8471");
    const std::int64_t masala = gst_stock_item(b, "Pan Masala", 28, "2106");
    const int day = c.fy_from;
    save(b, "Sales", day, ravi,
         {entry(ravi, 1180000), goods(sales, widget, 10, -1000000), entry(cgst, -90000),
          entry(sgst, -90000)});
    save(b, "Sales", day + 1, delhi,
         {entry(delhi, 590050), goods(sales, widget, 5, -500042), entry(igst, -90008)});
    save(b, "Sales", day + 2, walk_in,
         {entry(walk_in, 118000), goods(sales, widget, 1, -100000), entry(cgst, -9000),
          entry(sgst, -9000)});
    save(b, "Sales", day + 3, ravi,
         {entry(ravi, 1520000), goods(sales, masala, 50, -1000000), entry(cgst, -140000),
          entry(sgst, -140000), entry(cess, -240000)});
    save(b, "Credit Note", day + 4, ravi,
         {goods(sales, widget, 2, 200000), entry(cgst, 18000), entry(sgst, 18000), entry(ravi, -236000)});
}

}  // namespace gulab
