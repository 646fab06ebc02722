// The masters document of the Tally export: account groups, the units stock
// items use, stock groups, godowns, cost centres, ledgers, stock items and the
// voucher types of their own name, each written once with its parent first.
#include <cctype>
#include <set>
#include <sstream>

#include "books/books.h"
#include "books/stock.h"
#include "tally/xml_write.h"

namespace tally {

namespace {

// Turns the masters of a set of books into one XML import document for Tally. tally_masters_xml
// creates a MastersWriter, whose run walks the tables in a fixed order and appends one message per
// record to a shared body, which is then wrapped in the import envelope. Records come after the
// kinds they refer to: groups before ledgers, and units, stock groups and godowns before stock
// items. Groups, stock groups and cost centres also pull their parent forward by recursion, and
// sets of finished ids stop a second copy. The start date of the books serves as the date from
// which GST, HSN and mailing details apply.
std::string yes_no(bool v) { return v ? "Yes" : "No"; }

// The alias goes in as a second NAME of the same list. Kinds of master without an alias pass an
// empty one and get a single NAME.
std::string name_list(const std::string& name, const std::string& alias) {
    std::string v = xml_element("NAME", xml_escape(name));
    if (!alias.empty()) v += xml_element("NAME", xml_escape(alias));
    return xml_element("NAME.LIST", v);
}

std::string hsn_block(const std::string& hsn, int from) {
    return "<HSNDETAILS.LIST>" + xml_element("APPLICABLEFROM", std::to_string(from)) +
           xml_element("HSNCODE", xml_escape(hsn)) + "</HSNDETAILS.LIST>";
}

// Builds the masters body; the two sets keep each group written once however
// many children pull it forward. Parent chains are followed at most 64 steps,
// so a damaged tree can never loop.
class MastersWriter {
public:
    // Only a reference to the books is kept, so they must outlive the writer.
    MastersWriter(Books& books) : books_(books), from_(books.company.books_from) {}

    // Meant to be called once per writer: the body is moved out at the end and the sets of
    // finished ids stay filled, so a second call would leave out the groups, stock groups and cost
    // centres.
    std::string run() {
        for (const Group& g : books_.groups) write_group(g, 0);
        // Collects the unit ids the stock items refer to, so that a unit no item uses is left out
        // of the document.
        std::set<std::int64_t> used_units;
        for (const StockItem& it : books_.items) used_units.insert(it.unit);
        for (const Unit& u : books_.units)
            if (used_units.count(u.id)) write_unit(u);
        for (const StockGroup& sg : books_.stock_groups) write_stock_group(sg, 0);
        // The godown "Main Location" is left out by its name, yet child godowns and batch
        // allocations may still refer to it, so the receiving company must already have it.
        for (const Godown& g : books_.godowns)
            if (g.name != "Main Location") write_godown(g);
        for (const CostCentre& c : books_.cost_centres) write_cost_centre(c, 0);
        for (const Ledger& l : books_.ledgers) write_ledger(l);
        for (const StockItem& it : books_.items) write_stock_item(it);
        // A type named like its base is left out. For example, "Export Sales" based on "Sales" is
        // written, while "Sales" based on "Sales" is not.
        for (const VoucherType& vt : books_.vtypes)
            if (vt.name != vt.base) write_vtype(vt);
        // The body is a member, so without the move the whole text would be copied on return.
        return std::move(body_);
    }

private:
    Books& books_;
    const int from_;
    std::string body_;
    // One set for each kind, so that a group and a stock group with the same id don't keep each
    // other out.
    std::set<std::int64_t> groups_done_, stock_groups_done_, cost_centres_done_;

    void add(const std::string& element) { body_ += tally_message(element); }

    // If a child is listed before its parent, the parent is written from inside the child's call;
    // when the loop in run reaches the parent later, its id is already in the set and the call
    // returns at once. Reserved groups are not written, but their children still name them as
    // PARENT.
    void write_group(const Group& g, int depth) {
        if (g.reserved || groups_done_.count(g.id)) return;
        // The parent stays null both for a top-level group (parent 0) and for an id without a
        // record; either way PARENT is written empty.
        const Group* parent = g.parent ? books_.group_by_id(g.parent) : nullptr;
        if (parent && depth < 64) write_group(*parent, depth + 1);
        groups_done_.insert(g.id);
        add("<GROUP NAME=\"" + xml_escape(g.name) + "\" ACTION=\"Create\">" + name_list(g.name, g.alias) +
            xml_element("PARENT", parent ? xml_escape(parent->name) : std::string()) +
            xml_element("ISSUBLEDGER", yes_no(g.subledger)) + "</GROUP>");
    }

    void write_unit(const Unit& u) {
        std::string e = "<UNIT NAME=\"" + xml_escape(u.symbol) + "\" ACTION=\"Create\">" +
                        xml_element("NAME", xml_escape(u.symbol)) + xml_element("ORIGINALNAME", xml_escape(u.formal)) +
                        xml_element("ISSIMPLEUNIT", "Yes") + xml_element("DECIMALPLACES", std::to_string(u.decimals));
        // Looks up the unit's code to write code and name together: a code "NOS" with the name
        // "Numbers" would give "NOS-NUMBERS". An empty code, or one not among the choices, writes
        // no GSTREPUOM at all.
        for (const auto& [code, name] : uqc_choices()) {
            if (code != u.uqc || u.uqc.empty()) continue;
            std::string upper = name;
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char can hold for bytes outside ASCII.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            e += xml_element("GSTREPUOM", xml_escape(code + "-" + upper));
            break;
        }
        add(e + "</UNIT>");
    }

    // Works like write_group with its own set, but has no reserved records to pass over and no
    // alias to write.
    void write_stock_group(const StockGroup& sg, int depth) {
        if (stock_groups_done_.count(sg.id)) return;
        const StockGroup* parent = sg.parent ? books_.stock_group_by_id(sg.parent) : nullptr;
        if (parent && depth < 64) write_stock_group(*parent, depth + 1);
        stock_groups_done_.insert(sg.id);
        add("<STOCKGROUP NAME=\"" + xml_escape(sg.name) + "\" ACTION=\"Create\">" + name_list(sg.name, {}) +
            xml_element("PARENT", parent ? xml_escape(parent->name) : std::string()) +
            xml_element("ISADDABLE", yes_no(sg.addable)) + "</STOCKGROUP>");
    }

    void write_godown(const Godown& g) {
        const Godown* parent = g.parent ? books_.godown_by_id(g.parent) : nullptr;
        add("<GODOWN NAME=\"" + xml_escape(g.name) + "\" ACTION=\"Create\">" + name_list(g.name, {}) +
            xml_element("PARENT", parent ? xml_escape(parent->name) : std::string()) + "</GODOWN>");
    }

    // Cost centres go out so that the vouchers' allocations to them come back
    // on import; employees with their joining date, designation and PAN.
    void write_cost_centre(const CostCentre& c, int depth) {
        // The same parent-first scheme as for groups. Every centre, employees included, goes under
        // the one fixed category.
        if (cost_centres_done_.count(c.id)) return;
        const CostCentre* parent = c.parent ? books_.cost_centre_by_id(c.parent) : nullptr;
        if (parent && depth < 64) write_cost_centre(*parent, depth + 1);
        cost_centres_done_.insert(c.id);
        std::string e = "<COSTCENTRE NAME=\"" + xml_escape(c.name) + "\" ACTION=\"Create\">" + name_list(c.name, {}) +
                        xml_element("PARENT", parent ? xml_escape(parent->name) : std::string()) +
                        xml_element("CATEGORY", "Primary Cost Category");
        // A joining date of 0 means none is recorded, so the element is left out instead of
        // carrying an invalid date.
        if (c.joining != 0) e += xml_element("DATEOFJOIN", std::to_string(c.joining));
        if (!c.designation.empty()) e += xml_element("DESIGNATION", xml_escape(c.designation));
        if (!c.pan.empty()) e += xml_element("PANNUMBER", xml_escape(c.pan));
        add(e + "</COSTCENTRE>");
    }

    // Only "Manual" numbering is passed on as such; every other method goes out as "Automatic".
    void write_vtype(const VoucherType& vt) {
        add("<VOUCHERTYPE NAME=\"" + xml_escape(vt.name) + "\" ACTION=\"Create\">" + name_list(vt.name, {}) +
            xml_element("PARENT", xml_escape(vt.base)) +
            xml_element("NUMBERINGMETHOD", vt.numbering == "Manual" ? "Manual" : "Automatic") +
            xml_element("ISACTIVE", yes_no(vt.active)) + "</VOUCHERTYPE>");
    }

    bool under(const Ledger& l, const char* group) const { return books_.group_is_under(l.grp, group); }

    void write_ledger(const Ledger& l) {
        // A ledger without a group would have no parent to be created under, so it is passed over
        // together with the reserved ones.
        if (l.reserved || l.grp == 0) return;
        std::ostringstream e;
        const Group* g = books_.group_by_id(l.grp);
        e << "<LEDGER NAME=\"" << xml_escape(l.name) << "\" ACTION=\"Create\">" << name_list(l.name, l.alias)
          << xml_element("PARENT", g ? xml_escape(g->name) : std::string())
          << xml_element("OPENINGBALANCE", tally_amount(l.opening)) << xml_element("ISBILLWISEON", yes_no(l.billwise))
          << xml_element("AFFECTSSTOCK", yes_no(l.inventory))
          << xml_element("ISCOSTCENTRESON", yes_no(l.cost_centres));
        if (l.credit_days != 0) e << xml_element("BILLCREDITPERIOD", std::to_string(l.credit_days) + " Days");
        // Tax type.
        if (!l.duty_head.empty()) {
            // A duty head takes precedence over the ledger's tax type. "SGST" is written under the
            // combined name "SGST/UTGST", the other heads as they stand, and only a Cess ledger
            // with a rate other than 0 gets its rate written.
            const std::string head = l.duty_head == "SGST" ? "SGST/UTGST" : l.duty_head;
            e << xml_element("TAXTYPE", "GST") << xml_element("GSTDUTYHEAD", xml_escape(head));
            if (head == "Cess" && l.duty_rate != 0) e << xml_element("RATEOFTAXCALCULATION", tally_number(l.duty_rate));
        } else if (!l.tax_type.empty() && l.tax_type != "GST") {
            e << xml_element("TAXTYPE", xml_escape(l.tax_type));
        }
        if (l.roundoff)
            e << xml_element("TYPEOFLEDGER", "Invoice Rounding") << xml_element("ROUNDINGMETHOD", "Normal Rounding")
              << xml_element("ROUNDINGLIMIT", "1");
        // GST applicability.
        const bool sales_or_purchase = under(l, "Sales Accounts") || under(l, "Purchase Accounts");
        if (l.gst_applicable) {
            // The leading character reference is ready-made markup, so this text must not go
            // through xml_escape, which would escape its ampersand.
            e << xml_element("GSTAPPLICABLE", "&#4; Applicable")
              << xml_element("GSTTYPEOFSUPPLY", sales_or_purchase || under(l, "Fixed Assets") ? "Goods" : "Services");
            // For a ledger, the HSN code goes out only together with a GST rate above 0. At rate
            // 0, a ledger that neither affects stock nor carries a duty head is instead marked to
            // be apportioned over goods and services by value.
            if (l.gst_rate > 0) {
                e << tally_gst_details(l.gst_rate, from_);
                if (!l.hsn.empty()) e << hsn_block(l.hsn, from_);
            } else if (!l.inventory && l.duty_head.empty()) {
                e << xml_element("APPROPRIATEFOR", "GST") << xml_element("GSTAPPROPRIATETO", "&#4; Goods and Services")
                  << xml_element("EXCISEALLOCTYPE", "&#4; Based on Value");
            }
        } else if (sales_or_purchase) {
            e << xml_element("GSTAPPLICABLE", "&#4; Applicable");
        }
        // Party details.
        if (under(l, "Sundry Debtors") || under(l, "Sundry Creditors") || !l.state.empty() || !l.gstin.empty()) {
            // The registration type falls back in steps: the recorded one, else "Regular" when
            // there is a GSTIN, else "Unregistered".
            const std::string reg = !l.reg_type.empty() ? l.reg_type : !l.gstin.empty() ? "Regular" : "Unregistered";
            // Built once because it is written twice, directly in the ledger and again inside the
            // mailing details. Without an address it is an empty string and adds nothing in either
            // place.
            const std::string address =
                l.address.empty() ? std::string()
                                  : "<ADDRESS.LIST TYPE=\"String\">" + xml_element("ADDRESS", xml_escape(l.address)) +
                                        "</ADDRESS.LIST>";
            e << xml_element("COUNTRYNAME", "India") << xml_element("LEDSTATENAME", xml_escape(l.state))
              << xml_element("GSTREGISTRATIONTYPE", xml_escape(reg));
            if (!l.gstin.empty()) e << xml_element("PARTYGSTIN", xml_escape(l.gstin));
            e << address << "<LEDMAILINGDETAILS.LIST>" << xml_element("APPLICABLEFROM", std::to_string(from_)) << address
              << xml_element("MAILINGNAME", xml_escape(l.name)) << xml_element("STATE", xml_escape(l.state))
              << xml_element("COUNTRY", "India") << "</LEDMAILINGDETAILS.LIST>"
              << "<LEDGSTREGDETAILS.LIST>" << xml_element("APPLICABLEFROM", std::to_string(from_))
              << xml_element("GSTREGISTRATIONTYPE", xml_escape(reg)) << xml_element("PLACEOFSUPPLY", xml_escape(l.state));
            if (!l.gstin.empty()) e << xml_element("GSTIN", xml_escape(l.gstin));
            e << "</LEDGSTREGDETAILS.LIST>";
        }
        if (!l.pan.empty()) e << xml_element("INCOMETAXNUMBER", xml_escape(l.pan));
        // The bills break up the opening balance, so they are written only for a bill-wise ledger
        // that has one. Each is dated to the start of the books.
        if (l.billwise && l.opening != 0) {
            for (const BillAlloc& b : books_.opening_bills(l.id))
                e << "<BILLALLOCATIONS.LIST>" << xml_element("NAME", xml_escape(b.name))
                  << xml_element("BILLDATE", std::to_string(from_))
                  << xml_element("OPENINGBALANCE", tally_amount(b.amount)) << "</BILLALLOCATIONS.LIST>";
        }
        e << "</LEDGER>";
        add(e.str());
    }

    void write_stock_item(const StockItem& it) {
        const Unit* unit = books_.unit_by_id(it.unit);
        // Escaped once here and used as it is below, in the quantities and rates too; escaping it
        // again there would garble a symbol with an ampersand. An item without a unit record gets
        // an empty symbol.
        const std::string symbol = xml_escape(unit ? unit->symbol : std::string());
        const StockGroup* sg = it.grp ? books_.stock_group_by_id(it.grp) : nullptr;
        std::ostringstream e;
        e << "<STOCKITEM NAME=\"" << xml_escape(it.name) << "\" ACTION=\"Create\">" << name_list(it.name, it.alias)
          << xml_element("PARENT", sg ? xml_escape(sg->name) : std::string()) << xml_element("BASEUNITS", symbol)
          << xml_element("COSTINGMETHOD", xml_escape(it.valuation)) << xml_element("ISBATCHWISEON", yes_no(it.batches))
          << xml_element("GSTAPPLICABLE", "&#4; Applicable") << xml_element("GSTTYPEOFSUPPLY", "Goods");
        if (it.gst_rate > 0) e << tally_gst_details(it.gst_rate, from_);
        // Unlike for a ledger, the item's HSN code is written even when its GST rate is 0.
        if (!it.hsn.empty()) e << hsn_block(it.hsn, from_);
        const std::vector<ItemOpening> rows = books_.item_openings(it.id);
        // The item's opening is the sum of its rows, one for each godown and batch. Amounts are
        // added as whole hundredths in an integer, so the total has no rounding error.
        double q = 0;
        std::int64_t v = 0;
        for (const ItemOpening& r : rows) {
            q += r.qty;
            v += r.amount;
        }
        // The total quantity is the divisor of the average rate below, so a total of 0 writes
        // neither the opening nor its batch rows.
        if (!rows.empty() && q != 0) {
            // The rate is the average over all rows: 10 pieces with a value of 25000 hundredths
            // give 25000 / 100 / 10 = 25 per piece.
            e << xml_element("OPENINGBALANCE", tally_quantity_text(q, symbol)) << xml_element("OPENINGVALUE", tally_amount(v))
              << xml_element("OPENINGRATE", tally_number(static_cast<double>(v) / 100.0 / q) + "/" + symbol);
            for (const ItemOpening& r : rows) {
                const Godown* g = books_.godown_by_id(r.godown);
                // Each row keeps its own recorded rate, not the average. An empty batch goes out
                // as "Primary Batch", and a godown id without a record gives an empty name.
                e << "<BATCHALLOCATIONS.LIST>" << xml_element("GODOWNNAME", g ? xml_escape(g->name) : std::string())
                  << xml_element("BATCHNAME", r.batch.empty() ? std::string("Primary Batch") : xml_escape(r.batch))
                  << xml_element("OPENINGBALANCE", tally_quantity_text(r.qty, symbol)) << xml_element("OPENINGVALUE", tally_amount(r.amount))
                  << xml_element("OPENINGRATE", tally_number(r.rate) + "/" + symbol) << "</BATCHALLOCATIONS.LIST>";
            }
        }
        e << "</STOCKITEM>";
        add(e.str());
    }
};

}  // namespace

// The writer lives only for this call, so each export starts with an empty body and empty sets.
// The company name goes into the envelope alone; the records themselves don't carry it.
std::string tally_masters_xml(Books& books, const std::string& company_name) {
    return tally_import_envelope("All Masters", company_name, MastersWriter(books).run());
}

}  // namespace tally
