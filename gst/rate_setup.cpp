// The GST rate setup report: the masters' HSN/SAC codes, rates, units and
// UQCs of the stock items, and the GST-applicable and tax ledgers with their
// rate or tax head.
#include "gst/rate_setup.h"

#include <string>
#include <utility>

#include "books/books.h"
#include "foundation/numbers.h"
#include "reports/report.h"

namespace gst {

using reports::RRow;
using reports::RSection;
using reports::RTable;

RTable gst_rate_setup(Books& books) {
    RTable t;
    t.title = "GST Rate Setup";
    const CompanyInfo& c = books.company;
    // An empty registration type is shown as "Regular", and a missing GSTIN is replaced by a hint
    // to the F11 key.
    t.subtitle = c.name + "   Registration: " + (c.gst_reg_type.empty() ? std::string("Regular") : c.gst_reg_type) +
                 (c.gstin.empty() ? std::string("   (no GSTIN set - F11)") : "   GSTIN " + c.gstin);

    // Headings, widths and alignment letters run in parallel, one per column, and each row's cells
    // must follow the same order.
    RSection items({"Stock Item", "HSN/SAC", "GST %", "Unit", "UQC"}, {5, 2, 1, 1, 1}, "llrll");
    for (const StockItem& it : books.items) {
        // A unit id of 0 means no unit; that and an id not found both leave the Unit and UQC cells
        // empty.
        const Unit* u = it.unit != 0 ? books.unit_by_id(it.unit) : nullptr;
        RRow r({it.name, it.hsn.empty() ? std::string("(not set)") : it.hsn,
                it.gst_rate != 0 ? format_qty(it.gst_rate) : std::string("(not set)"), u ? u->symbol : std::string(),
                u ? u->uqc : std::string()},
               0, false, reports::link_key("ialter", it.id));
        // Italics mark an item lacking its code or rate. A rate of 0 counts as not set, so a
        // zero-rated item appears so too.
        r.italic = it.hsn.empty() || it.gst_rate == 0;
        items.rows.push_back(std::move(r));
    }

    RSection ledgers({"Ledger", "Group", "GST", "Rate / Head"}, {5, 3, 1, 2}, "lllr");
    for (const Ledger& l : books.ledgers) {
        const bool tax = !l.duty_head.empty();
        // Ledgers that are neither GST-applicable nor tax ledgers are left out.
        if (!l.gst_applicable && !tax) continue;
        const Group* g = books.group_by_id(l.grp);
        // The duty head wins over a rate when a ledger has both. Otherwise a rate of 18 is shown
        // with "%", and 0 reads "as per items".
        const std::string rate = tax ? l.duty_head
                                     : (l.gst_rate != 0 ? format_qty(l.gst_rate) + "%" : std::string("as per items"));
        ledgers.rows.emplace_back(std::vector<std::string>{l.name, g ? g->name : std::string(),
                                                           tax ? "Tax ledger" : "Applicable", rate},
                                  0, false, reports::link_key("lalter", l.id));
    }
    t.sections.push_back(std::move(items));
    t.sections.push_back(std::move(ledgers));
    return t;
}

}  // namespace gst
