// Makes the company the GST key-script test plays on: "Kesar Traders"
// (Rajasthan, Regular, with a GSTIN) in the data folder given, its books
// beginning with the financial year of today. In April: a B2B sale in the
// state, a sale to Delhi of an item without HSN/SAC, a B2C sale, a sale to a
// Regular party without GSTIN, and a purchase with input tax. So the returns
// carry two corrections: the missing HSN/SAC and the party without GSTIN.
// Prints the path of its books.db.
#include "tests/support/script_company.h"

namespace {

std::int64_t gst_party(Books& b, const char* name, const char* group, const char* state, const char* gstin,
                       const char* reg_type) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(group);
    l.state = state;
    l.gstin = gstin;
    l.reg_type = reg_type;
    return b.save_ledger(l);
}

// The company's tax ledger of the head (new companies come with them), or a new one.
std::int64_t tax_head(Books& b, const char* name, const char* head) {
    for (const Ledger& l : b.ledgers)
        if (l.duty_head == head) return l.id;
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name("Duties & Taxes");
    l.tax_type = "GST";
    l.duty_head = head;
    return b.save_ledger(l);
}

std::int64_t rated_item(Books& b, const char* name, const char* hsn) {
    StockItem it;
    it.name = name;
    it.gst_rate = 18;
    it.hsn = hsn;
    return b.save_item(it);
}

Entry entry(std::int64_t ledger, std::int64_t amount, std::int64_t item = 0, double qty = 0) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    if (item != 0) {
        InvLine line;
        line.item = item;
        line.qty = qty;
        line.rate = static_cast<double>(amount < 0 ? -amount : amount) / 100.0 / qty;
        line.amount = amount < 0 ? -amount : amount;
        e.inv.push_back(line);
    }
    return e;
}

void voucher(Books& b, const char* type, int date, std::int64_t party, std::vector<Entry> entries) {
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    v.party = party;
    v.entries = std::move(entries);
    b.save_voucher(v);
}

}  // namespace

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Kesar Traders";
    info.state = "Rajasthan";
    info.gstin = "08AAACR5055K1Z7";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        const std::int64_t ravi = gst_party(b, "Ravi Stores", "Sundry Debtors", "Rajasthan", "08ABCDE1234F1Z0", "Regular");
        const std::int64_t delhi = gst_party(b, "Delhi Mart", "Sundry Debtors", "Delhi", "07AAACD1234L1ZW", "Regular");
        const std::int64_t walk_in = gst_party(b, "Walk-in Buyer", "Sundry Debtors", "Rajasthan", "", "Unregistered");
        const std::int64_t no_number = gst_party(b, "No Number Co", "Sundry Debtors", "Rajasthan", "", "Regular");
        const std::int64_t supplier =
            gst_party(b, "Mohan Suppliers", "Sundry Creditors", "Rajasthan", "08AAGFK4321P2Z0", "Regular");
        const std::int64_t sales = b.ledger_by_name("Sales")->id;
        const std::int64_t purchase = b.ledger_by_name("Purchase")->id;
        const std::int64_t cgst = tax_head(b, "CGST", "CGST");
        const std::int64_t sgst = tax_head(b, "SGST", "SGST/UTGST");
        const std::int64_t igst = tax_head(b, "IGST", "IGST");
        const std::int64_t widget = rated_item(b, "Widget", "8471");
        const std::int64_t plain = rated_item(b, "Plain Item", "");
        const int d = c.fy_from;  // 1 April
        voucher(b, "Sales", d + 1, ravi,
                {entry(ravi, 118000), entry(sales, -100000, widget, 10), entry(cgst, -9000), entry(sgst, -9000)});
        voucher(b, "Sales", d + 2, delhi, {entry(delhi, 47200), entry(sales, -40000, plain, 4), entry(igst, -7200)});
        voucher(b, "Sales", d + 3, walk_in,
                {entry(walk_in, 11800), entry(sales, -10000, widget, 1), entry(cgst, -900), entry(sgst, -900)});
        voucher(b, "Sales", d + 4, no_number,
                {entry(no_number, 23600), entry(sales, -20000, widget, 2), entry(cgst, -1800), entry(sgst, -1800)});
        voucher(b, "Purchase", d + 5, supplier,
                {entry(purchase, 50000, widget, 10), entry(cgst, 4500), entry(sgst, 4500), entry(supplier, -59000)});
    });
}
