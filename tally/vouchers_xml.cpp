// The vouchers document of the Tally export: every voucher of a date range
// with its header, its item lines with their batch and accounting
// allocations, and its ledger entries with bills and cost centres.
#include <sqlite3.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "books/books.h"
#include "books/vbase.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "tally/xml_write.h"

namespace tally {

namespace {

class VoucherWriter {
public:
    explicit VoucherWriter(const Books& books) : books_(books) {}

    std::string voucher(const Voucher& v, const VoucherType& vt) {
        e_.str({});
        e_.clear();
        bool items_on_entries = false;
        for (const Entry& en : v.entries)
            if (!en.inv.empty()) items_on_entries = true;
        const std::string& base = vt.base;
        const bool accounting_invoice =
            (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note") && v.party != 0;
        std::string view = accounting_invoice || items_on_entries ? "Invoice Voucher View" : "Accounting Voucher View";
        const bool inventory_base = is_inventory_base(base);
        if (inventory_base)
            view = base == "Stock Journal" || base == "Manufacturing Journal" ? "Consumption Voucher View"
                                                                               : "Invoice Voucher View";
        const std::string tag = view == "Accounting Voucher View" ? "ALLLEDGERENTRIES.LIST" : "LEDGERENTRIES.LIST";

        const std::string vtype_name = xml_escape(vt.name);
        e_ << "<VOUCHER VCHTYPE=\"" << vtype_name << "\" ACTION=\"Create\" OBJVIEW=\"" << view << "\">"
           << xml_element("DATE", std::to_string(v.date)) << xml_element("EFFECTIVEDATE", std::to_string(v.date))
           << xml_element("VOUCHERTYPENAME", vtype_name) << xml_element("VOUCHERNUMBER", xml_escape(v.number))
           << xml_element("PERSISTEDVIEW", view);
        if (items_on_entries || accounting_invoice)
            e_ << xml_element("VCHENTRYMODE", items_on_entries ? "Item Invoice" : "Accounting Invoice")
               << xml_element("ISINVOICE", "Yes");
        if (!v.ref_no.empty()) {
            e_ << xml_element("REFERENCE", xml_escape(v.ref_no));
            if (v.ref_date != 0) e_ << xml_element("REFERENCEDATE", std::to_string(v.ref_date));
        }
        if (v.party != 0) {
            const Ledger* p = books_.ledger_by_id(v.party);
            const std::string name = p ? xml_escape(p->name) : std::string();
            e_ << xml_element("PARTYLEDGERNAME", name) << xml_element("PARTYNAME", name);
            if (p && !p->state.empty())
                e_ << xml_element("STATENAME", xml_escape(p->state)) << xml_element("PLACEOFSUPPLY", xml_escape(p->state))
                   << xml_element("COUNTRYOFRESIDENCE", "India");
            if (p && !p->gstin.empty()) e_ << xml_element("PARTYGSTIN", xml_escape(p->gstin));
        }
        if (!v.narration.empty()) e_ << xml_element("NARRATION", xml_escape(v.narration));
        if (v.optional) e_ << xml_element("ISOPTIONAL", "Yes");
        if (v.postdated) e_ << xml_element("ISPOSTDATED", "Yes");
        if (v.cancelled) e_ << xml_element("ISCANCELLED", "Yes");

        for (const Entry& en : v.entries)
            for (const InvLine& line : en.inv)
                inventory_entry(line, en.amount < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", true, en.ledger);
        if (inventory_base) {
            const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
            for (const InvLine& line : v.inv) {
                if (journal) {
                    if (line.role == 1)
                        inventory_entry(line, -1, "INVENTORYENTRIESOUT.LIST", false, 0);
                    else
                        inventory_entry(line, 1, "INVENTORYENTRIESIN.LIST", false, 0);
                } else {
                    inventory_entry(line, stock_direction(base) < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", false, 0);
                }
            }
        }
        for (const Entry& en : v.entries)
            if (en.inv.empty()) ledger_entry(v, en, tag);
        e_ << "</VOUCHER>";
        return e_.str();
    }

private:
    const Books& books_;
    std::ostringstream e_;

    std::string ledger_name(std::int64_t id) const {
        const Ledger* l = books_.ledger_by_id(id);
        return l ? xml_escape(l->name) : std::string();
    }

    void ledger_entry(const Voucher& v, const Entry& en, const std::string& tag) {
        const Ledger* l = books_.ledger_by_id(en.ledger);
        e_ << "<" << tag << ">" << xml_element("LEDGERNAME", l ? xml_escape(l->name) : std::string())
           << xml_element("ISDEEMEDPOSITIVE", en.amount < 0 ? "No" : "Yes")
           << xml_element("ISPARTYLEDGER", en.ledger == v.party ? "Yes" : "No")
           << xml_element("AMOUNT", tally_amount(en.amount));
        if (l && l->roundoff) e_ << xml_element("ROUNDTYPE", "Normal Rounding") << xml_element("ROUNDLIMIT", " 1");
        for (const BillAlloc& b : en.bills) {
            e_ << "<BILLALLOCATIONS.LIST>" << xml_element("NAME", b.kind == "On Account" ? std::string() : xml_escape(b.name))
               << xml_element("BILLTYPE", xml_escape(b.kind)) << xml_element("AMOUNT", tally_amount(b.amount));
            if (b.due != 0 && v.date < b.due)
                e_ << xml_element("BILLCREDITPERIOD",
                                  std::to_string(days_from_date(b.due) - days_from_date(v.date)) + " Days");
            e_ << "</BILLALLOCATIONS.LIST>";
        }
        for (const CcAlloc& c : en.cc) {
            const CostCentre* cc = books_.cost_centre_by_id(c.cc);
            e_ << "<CATEGORYALLOCATIONS.LIST>" << xml_element("CATEGORY", "Primary Cost Category")
               << "<COSTCENTREALLOCATIONS.LIST>" << xml_element("NAME", cc ? xml_escape(cc->name) : std::string())
               << xml_element("AMOUNT", tally_amount(c.amount)) << "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>";
        }
        e_ << "</" << tag << ">";
    }

    void inventory_entry(const InvLine& line, int d, const char* tag, bool allocation, std::int64_t ledger) {
        const std::int64_t c = d == -1 ? -line.amount : line.amount;
        const StockItem* item = books_.item_by_id(line.item);
        const Unit* unit = item ? books_.unit_by_id(item->unit) : nullptr;
        const std::string symbol = xml_escape(unit ? unit->symbol : std::string());
        const std::string qty = " " + tally_number(line.qty) + " " + symbol;
        std::string godown = "Main Location";
        if (line.godown != 0) {
            const Godown* g = books_.godown_by_id(line.godown);
            godown = g ? xml_escape(g->name) : std::string();
        }
        e_ << "<" << tag << ">" << xml_element("STOCKITEMNAME", item ? xml_escape(item->name) : std::string())
           << xml_element("ISDEEMEDPOSITIVE", d == 1 && c >= 0 ? "Yes" : "No")
           << xml_element("RATE", tally_number(line.rate) + "/" + symbol) << xml_element("AMOUNT", tally_amount(c))
           << xml_element("ACTUALQTY", qty) << xml_element("BILLEDQTY", qty);
        if (line.disc != 0) e_ << xml_element("DISCOUNT", tally_number(line.disc));
        e_ << "<BATCHALLOCATIONS.LIST>" << xml_element("GODOWNNAME", godown)
           << xml_element("BATCHNAME", line.batch.empty() ? std::string("Primary Batch") : xml_escape(line.batch))
           << xml_element("AMOUNT", tally_amount(c)) << xml_element("ACTUALQTY", qty) << xml_element("BILLEDQTY", qty);
        if (!line.order_no.empty()) e_ << xml_element("ORDERNO", xml_escape(line.order_no));
        if (!line.tracking_no.empty()) e_ << xml_element("TRACKINGNUMBER", xml_escape(line.tracking_no));
        e_ << "</BATCHALLOCATIONS.LIST>";
        if (allocation)
            e_ << "<ACCOUNTINGALLOCATIONS.LIST>" << xml_element("LEDGERNAME", ledger_name(ledger))
               << xml_element("ISDEEMEDPOSITIVE", c < 0 ? "No" : "Yes") << xml_element("AMOUNT", tally_amount(c))
               << "</ACCOUNTINGALLOCATIONS.LIST>";
        e_ << "</" << tag << ">";
    }
};

}  // namespace

std::string tally_vouchers_xml(Books& books, const std::string& company_name, int from, int to) {
    std::vector<std::int64_t> ids;
    {
        db::Statement st(books.db, "SELECT id FROM vouchers WHERE date BETWEEN ? AND ? ORDER BY date, id");
        st.bind_int(from).bind_int(to == 0 ? 30000101 : to);
        while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
    }
    std::string body;
    VoucherWriter writer(books);
    for (const std::int64_t id : ids) {
        const Voucher v = books.load_voucher(id);
        const VoucherType* vt = books.vtype_by_id(v.vtype);
        if (!vt) continue;
        body += tally_message(writer.voucher(v, *vt));
    }
    return tally_import_envelope("Vouchers", company_name, body);
}

}  // namespace tally
