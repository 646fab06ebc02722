// The vouchers document of the Tally export: every voucher of a date range
// with its header, its item lines with their batch and accounting
// allocations, and its ledger entries with bills and cost centres.
#include <sqlite3.h>

#include <string_view>
#include <stdexcept>
#include <vector>

#include "books/books.h"
#include "books/vbase.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "tally/xml_write.h"

namespace tally {

namespace {

// Appends without temporaries: the vouchers file of a big company is hundreds
// of megabytes, built element by element.
void put(std::string& out, std::string_view tag, std::string_view value) { append_element(out, tag, value, false); }
// For values that come from the books, such as names, numbers and narrations. put() copies its
// value as it stands, so it may only take fixed texts, formatted numbers or text that is already
// escaped; a raw "A & B" passed to it would break the XML.
void put_esc(std::string& out, std::string_view tag, std::string_view value) { append_element(out, tag, value, true); }

// Holds no state between vouchers, only a reference to the books, which must outlive the writer.
// The private methods append to the same buffer that voucher() receives, so the order of the calls
// is the order of the elements in the output.
class VoucherWriter {
public:
    explicit VoucherWriter(const Books& books) : books_(books) {}

    // Appends the voucher's TALLYMESSAGE to the body.
    void voucher(const Voucher& v, const VoucherType& vt, std::string& body) {
        std::string& o = body;
        bool items_on_entries = false;
        // One entry with item lines makes the whole voucher an item invoice. Such entries are
        // written further down as inventory elements that name their ledger; the others become
        // ledger entries.
        for (const Entry& en : v.entries)
            if (!en.inv.empty()) items_on_entries = true;
        const std::string& base = vt.base;
        // The four invoice bases count as an invoice only with a party. A Sales voucher without
        // party and without item lines keeps the accounting view and gets no ISINVOICE.
        const bool accounting_invoice =
            (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note") && v.party != 0;
        std::string_view view =
            accounting_invoice || items_on_entries ? "Invoice Voucher View" : "Accounting Voucher View";
        const bool inventory_base = is_inventory_base(base);
        const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
        // Overrides the choice made above, so it must come before the tag is picked: the tag of
        // the ledger entries depends on the final view.
        if (inventory_base) view = journal ? "Consumption Voucher View" : "Invoice Voucher View";
        const std::string_view tag =
            view == "Accounting Voucher View" ? "ALLLEDGERENTRIES.LIST" : "LEDGERENTRIES.LIST";

        // The attribute value stands in double quotes, so the type's name needs the escaping of
        // quotes that append_escaped does as well. The two elements opened here stay open until
        // the end of the method.
        o += "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n<VOUCHER VCHTYPE=\"";
        append_escaped(o, vt.name);
        o += "\" ACTION=\"Create\" OBJVIEW=\"";
        o += view;
        o += "\">";
        const std::string date = std::to_string(v.date);
        put(o, "DATE", date);
        put(o, "EFFECTIVEDATE", date);
        put_esc(o, "VOUCHERTYPENAME", vt.name);
        put_esc(o, "VOUCHERNUMBER", v.number);
        put(o, "PERSISTEDVIEW", view);
        if (items_on_entries || accounting_invoice) {
            // Item lines win over the accounting form: a Sales voucher with a party and items on
            // its entries is an "Item Invoice".
            put(o, "VCHENTRYMODE", items_on_entries ? "Item Invoice" : "Accounting Invoice");
            put(o, "ISINVOICE", "Yes");
        }
        // The reference date depends on the reference number: without a number, a date that is set
        // is left out too.
        if (!v.ref_no.empty()) {
            put_esc(o, "REFERENCE", v.ref_no);
            if (v.ref_date != 0) put(o, "REFERENCEDATE", std::to_string(v.ref_date));
        }
        if (v.party != 0) {
            // A party id that the books don't know still writes both name elements, but empty;
            // state and GSTIN are then skipped.
            const Ledger* p = books_.ledger_by_id(v.party);
            const std::string_view name = p ? std::string_view(p->name) : std::string_view();
            put_esc(o, "PARTYLEDGERNAME", name);
            put_esc(o, "PARTYNAME", name);
            if (p && !p->state.empty()) {
                put_esc(o, "STATENAME", p->state);
                put_esc(o, "PLACEOFSUPPLY", p->state);
                put(o, "COUNTRYOFRESIDENCE", "India");
            }
            if (p && !p->gstin.empty()) put_esc(o, "PARTYGSTIN", p->gstin);
        }
        if (!v.narration.empty()) put_esc(o, "NARRATION", v.narration);
        if (v.optional) put(o, "ISOPTIONAL", "Yes");
        if (v.postdated) put(o, "ISPOSTDATED", "Yes");
        if (v.cancelled) put(o, "ISCANCELLED", "Yes");

        // The entry's sign decides the direction of its lines. With an entry of -50000 paise and a
        // line of 50000, d is -1, the signed amount is -50000, and the line is written as "500.00"
        // with ISDEEMEDPOSITIVE "No".
        for (const Entry& en : v.entries)
            for (const InvLine& line : en.inv)
                inventory_entry(o, line, en.amount < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", true, en.ledger);
        // Lines held by the voucher itself belong to no ledger, hence no accounting allocation. In
        // a journal, role 1 goes out and every other role comes in; for the other inventory bases
        // stock_direction decides, and zero counts as inward.
        if (inventory_base) {
            for (const InvLine& line : v.inv) {
                if (journal && line.role == 1)
                    inventory_entry(o, line, -1, "INVENTORYENTRIESOUT.LIST", false, 0);
                else if (journal)
                    inventory_entry(o, line, 1, "INVENTORYENTRIESIN.LIST", false, 0);
                else
                    inventory_entry(o, line, stock_direction(base) < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", false, 0);
            }
        }
        // Entries with item lines were already written through their accounting allocations;
        // writing them here as well would count their amounts twice.
        for (const Entry& en : v.entries)
            if (en.inv.empty()) ledger_entry(o, v, en, tag);
        o += "</VOUCHER>\n</TALLYMESSAGE>\n";
    }

private:
    const Books& books_;

    // An unknown id gives an empty name instead of a failure. The view points into the ledger held
    // by the books, so it is for immediate use.
    std::string_view ledger_name(std::int64_t id) const {
        const Ledger* l = books_.ledger_by_id(id);
        return l ? std::string_view(l->name) : std::string_view();
    }

    static void open_tag(std::string& o, std::string_view tag) {
        o += '<';
        o += tag;
        o += '>';
    }
    static void close_tag(std::string& o, std::string_view tag) {
        o += "</";
        o += tag;
        o += '>';
    }

    // The sign rule is that of tally_amount: an entry of 50000 paise is written as "-500.00" with
    // ISDEEMEDPOSITIVE "Yes", one of -50000 as "500.00" with "No". Zero counts as "Yes".
    void ledger_entry(std::string& o, const Voucher& v, const Entry& en, std::string_view tag) {
        const Ledger* l = books_.ledger_by_id(en.ledger);
        open_tag(o, tag);
        put_esc(o, "LEDGERNAME", l ? std::string_view(l->name) : std::string_view());
        put(o, "ISDEEMEDPOSITIVE", en.amount < 0 ? "No" : "Yes");
        put(o, "ISPARTYLEDGER", en.ledger == v.party ? "Yes" : "No");
        put(o, "AMOUNT", tally_amount(en.amount));
        if (l && l->roundoff) {
            put(o, "ROUNDTYPE", "Normal Rounding");
            put(o, "ROUNDLIMIT", " 1");
        }
        for (const BillAlloc& b : en.bills) {
            o += "<BILLALLOCATIONS.LIST>";
            // An "On Account" allocation refers to no bill, so its name is written empty even if
            // the record holds one.
            put_esc(o, "NAME", b.kind == "On Account" ? std::string_view() : std::string_view(b.name));
            put_esc(o, "BILLTYPE", b.kind);
            put(o, "AMOUNT", tally_amount(b.amount));
            // The period is counted in days, not as a difference of the date numbers: from
            // 20240401 to 20240501 is 30 days, while the plain subtraction would give 100. A
            // missing due date, or one not after the voucher's date, writes no period.
            if (b.due != 0 && v.date < b.due)
                put(o, "BILLCREDITPERIOD", std::to_string(days_from_date(b.due) - days_from_date(v.date)) + " Days");
            o += "</BILLALLOCATIONS.LIST>";
        }
        // Each cost centre gets a category element of its own, with the fixed primary category.
        for (const CcAlloc& c : en.cc) {
            const CostCentre* cc = books_.cost_centre_by_id(c.cc);
            o += "<CATEGORYALLOCATIONS.LIST>";
            put(o, "CATEGORY", "Primary Cost Category");
            o += "<COSTCENTREALLOCATIONS.LIST>";
            put_esc(o, "NAME", cc ? std::string_view(cc->name) : std::string_view());
            put(o, "AMOUNT", tally_amount(c.amount));
            o += "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>";
        }
        close_tag(o, tag);
    }

    // Writes one item line with one batch allocation. d is 1 for inward and -1 for outward; ledger
    // is read only when allocation is true, so the other callers pass 0.
    void inventory_entry(std::string& o, const InvLine& line, int d, std::string_view tag, bool allocation,
                         std::int64_t ledger) {
        // The line's amount takes the direction's sign here, and this signed value is used in all
        // the amounts below. A line of 2000 paise going out becomes -2000 and is written as
        // "20.00".
        const std::int64_t c = d == -1 ? -line.amount : line.amount;
        const StockItem* item = books_.item_by_id(line.item);
        const Unit* unit = item ? books_.unit_by_id(item->unit) : nullptr;
        std::string symbol;
        // Escaped once here, because rate and quantities go through put(), which doesn't escape.
        // Using put_esc for them would turn "&amp;" into "&amp;amp;".
        if (unit) append_escaped(symbol, unit->symbol);
        const std::string qty = tally_quantity_text(line.qty, symbol);
        const std::string amount = tally_amount(c);
        open_tag(o, tag);
        put_esc(o, "STOCKITEMNAME", item ? std::string_view(item->name) : std::string_view());
        put(o, "ISDEEMEDPOSITIVE", d == 1 && c >= 0 ? "Yes" : "No");
        put(o, "RATE", tally_number(line.rate) + "/" + symbol);
        put(o, "AMOUNT", amount);
        put(o, "ACTUALQTY", qty);
        put(o, "BILLEDQTY", qty);
        if (line.disc != 0) put(o, "DISCOUNT", tally_number(line.disc));
        // The single batch repeats the amount and quantities of the whole line, so the two levels
        // agree. No godown and no batch become Tally's default names, while a godown id missing
        // from the books gives an empty name.
        o += "<BATCHALLOCATIONS.LIST>";
        if (line.godown == 0) {
            put(o, "GODOWNNAME", "Main Location");
        } else {
            const Godown* g = books_.godown_by_id(line.godown);
            put_esc(o, "GODOWNNAME", g ? std::string_view(g->name) : std::string_view());
        }
        if (line.batch.empty())
            put(o, "BATCHNAME", "Primary Batch");
        else
            put_esc(o, "BATCHNAME", line.batch);
        put(o, "AMOUNT", amount);
        put(o, "ACTUALQTY", qty);
        put(o, "BILLEDQTY", qty);
        if (!line.order_no.empty()) put_esc(o, "ORDERNO", line.order_no);
        if (!line.tracking_no.empty()) put_esc(o, "TRACKINGNUMBER", line.tracking_no);
        o += "</BATCHALLOCATIONS.LIST>";
        if (allocation) {
            o += "<ACCOUNTINGALLOCATIONS.LIST>";
            put_esc(o, "LEDGERNAME", ledger_name(ledger));
            put(o, "ISDEEMEDPOSITIVE", c < 0 ? "No" : "Yes");
            put(o, "AMOUNT", amount);
            o += "</ACCOUNTINGALLOCATIONS.LIST>";
        }
        close_tag(o, tag);
    }
};

}  // namespace

// Both ends of the range are included, and dates are numbers of the form 20240401. A zero "to"
// means no upper end and is replaced by a date far in the future.
std::string tally_vouchers_xml(Books& books, const std::string& company_name, int from, int to) {
    // The ids are collected first, so the vouchers are loaded one at a time and only their XML
    // piles up. Ordering by id within a date keeps the output in the same order from run to run.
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
        // Without its type a voucher has neither name nor base to choose a view by, so it is left
        // out and the export goes on.
        if (!vt) continue;
        writer.voucher(v, *vt, body);
    }
    return tally_import_envelope("Vouchers", company_name, body);
}

}  // namespace tally
