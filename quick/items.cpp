// The item master of the Modern forms and the GST rates in use. The item save
// writes the unit, the stock item with its opening rows, the meta extras, the
// batches feature and the cess ledger inside one savepoint.
#include "quick/items.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "quick/conventions.h"
#include "quick/meta.h"

namespace quick {

namespace {

// The rates of a stored "gst_rates" value: pieces between commas, trimmed,
// empty ones skipped, each read as a number (not a number reads as 0).
std::vector<double> stored_rates(Books& books) {
    const std::string text = books.get_meta("gst_rates", kDefaultGstRates);
    std::vector<double> out;
    std::size_t pos = 0;
    // The bound is inclusive on purpose: for "0,5" the second piece ends at the end of the text,
    // so pos becomes 4, past the size of 3, and the loop stops. Text ending in a comma gets one
    // more pass, whose empty piece is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string piece = trim(std::string_view(text).substr(pos, end - pos));
        if (!piece.empty()) out.push_back(std::atof(piece.c_str()));
        pos = end + 1;
    }
    return out;
}

// A price written as the item save keeps it: six decimals.
std::string price_text(double price) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", price);
    return buf;
}

// The godown that opening stock goes to: the working place's own, else
// "Main Location", else none.
std::int64_t opening_godown(Books& books) {
    // A place without a godown of its own gives 0 here and falls through to "Main Location".
    if (books.working_branch != 0 || books.working_tender != 0)
        if (const std::int64_t g = books.place_godown(books.working_branch, books.working_tender); g != 0) return g;
    const Godown* main = books.godown_by_name("Main Location");
    return main ? main->id : 0;
}

// The opening rows of a goods item, every line checked before any is made.
std::vector<ItemOpening> opening_rows(Books& books, const Item& item, bool by_batch) {
    // Batch lines win over the single opening quantity. An item kept by batch but given no lines
    // falls to the second branch and gets one row without a batch.
    std::vector<ItemOpening> rows;
    const std::int64_t godown = opening_godown(books);
    if (!item.openings.empty() && by_batch) {
        std::set<std::string> seen;
        for (const OpenBatch& line : item.openings) {
            const std::string batch = trim(line.batch);
            require(!batch.empty(), "Every opening line needs its batch / serial no.");
            // Compared in lower case, so "AB1" and "ab1" count as the same batch, while the row
            // keeps the case that was typed.
            require(seen.insert(lower(batch)).second, batch + " is given twice");
            require(line.quantity > 0, batch + ": quantity");
            if (item.serials) require(std::fabs(line.quantity - 1) <= 1e-9, "A serial number is one piece");
            require(std::isfinite(line.rate), batch + ": rate");
            ItemOpening o;
            o.godown = godown;
            o.batch = batch;
            o.qty = line.quantity;
            o.rate = line.rate;
            o.amount = paise_of_rupees(line.quantity * line.rate, "The opening value of " + batch);
            rows.push_back(o);
        }
    } else if (item.opening_qty != 0) {
        check_finite(item.opening_qty, "Opening quantity is not a number");
        check_finite(item.opening_rate, "Opening rate is not a number");
        ItemOpening o;
        o.godown = godown;
        o.qty = item.opening_qty;
        o.rate = item.opening_rate;
        paise_of_rupees(o.qty * o.rate, "The opening value");
        rows.push_back(o);
    }
    return rows;
}

// The unit of the symbol, made when the company lacks it; 0 when it still
// does not exist.
std::int64_t unit_of(Books& books, const std::string& symbol) {
    if (const Unit* u = books.unit_by_symbol(symbol)) return u->id;
    Unit u;
    u.symbol = symbol;
    u.formal = symbol;
    books.save_unit(u);
    // Looked up afresh, because the local record was only the input of the save and the id is
    // wanted from the company's own list.
    const Unit* made = books.unit_by_symbol(symbol);
    return made ? made->id : 0;
}

}  // namespace

Item load_item(Books& books, std::int64_t id) {
    Item it;
    const StockItem* s = books.item_by_id(id);
    if (!s) return it;
    it.id = s->id;
    it.name = s->name;
    const Unit* u = books.unit_by_id(s->unit);
    it.unit = u ? u->symbol : std::string();
    it.hsn = s->hsn;
    it.category = s->category;
    it.gst_rate = s->gst_rate;
    it.cess_rate = s->cess_rate;
    it.cess_per_qty = s->cess_qty;
    it.batches = s->batches;
    it.expiry = s->expiry;
    it.reorder = s->reorder;
    it.services = s->kind == "Services";
    it.serials = has_serials(books, id);
    it.sale_price = sale_price(books, id);
    it.purchase_price = purchase_price(books, id);
    // The quantity is the sum of the rows but the rate is that of the last one: 10 at 5.00 and 20
    // at 6.00 load as 30 at 6.00. Rows without a batch count in the quantity and give no line in
    // openings.
    for (const ItemOpening& o : books.item_openings(id)) {
        it.opening_qty += o.qty;
        it.opening_rate = o.rate;
        if (!o.batch.empty()) it.openings.push_back(OpenBatch{o.batch, o.qty, o.rate, 0});
    }
    return it;
}

// Works in three stages: fill and check a local record, write everything inside one savepoint,
// then call the hook. A failure in the first stage has touched nothing in the books, so new checks
// belong there.
std::int64_t save_item(Books& books, const Item& item) {
    StockItem s;
    s.valuation = "Avg. Cost";
    s.kind = "Goods";
    s.gst_app = true;
    std::string old_name;
    if (item.id != 0) {
        const StockItem* old = books.item_by_id(item.id);
        require(old != nullptr, "Item not found");
        // Starting from the stored record keeps the fields that the item form does not carry. The
        // old name is copied now because the hook needs it after the save has replaced it.
        s = *old;
        old_name = old->name;
    }
    s.name = trim(item.name);
    require(!s.name.empty(), "Enter the item name");
    s.kind = item.services ? "Services" : "Goods";
    s.hsn = trim(item.hsn);
    s.category = trim(item.category);
    s.gst_rate = item.gst_rate;
    s.cess_rate = item.cess_rate;
    s.cess_qty = item.cess_per_qty;
    // A serial number is stored as a batch of one piece, so tracking serials turns batches on even
    // when the form left them off.
    s.batches = item.batches || item.serials;
    s.expiry = item.expiry;
    // The purchase price is kept twice, here and under "qpp.". The item list falls back to this
    // rate when the saved price is 0.
    s.std_rate = item.purchase_price;
    s.reorder = item.reorder;
    s.gst_app = true;
    require(std::isfinite(item.gst_rate) && item.gst_rate >= 0 && item.gst_rate <= 100, "A GST rate is 0 to 100");
    require(std::isfinite(item.cess_rate) && std::isfinite(item.cess_per_qty) && std::isfinite(item.sale_price) &&
                std::isfinite(item.purchase_price) && std::isfinite(item.reorder),
            "A price, cess or reorder level is not a number");
    std::string unit = trim(item.unit);
    if (unit.empty()) unit = "Nos";
    // Stays without a value for a service, which differs from the empty list that goods without
    // opening stock pass on.
    std::optional<std::vector<ItemOpening>> rows;
    if (!item.services) rows = opening_rows(books, item, s.batches);

    const bool hooks_were_off = books.hooks_off;
    std::int64_t id = 0;
    {
        // Everything written from here to the commit stands or falls together, including a unit
        // made just for this item.
        Savepoint sp(books);
        s.unit = unit_of(books, unit);
        // Hooks are silenced only around the inner save, so that nothing outside hears of an item
        // that may still be rolled back. The earlier setting is put back on both the normal and
        // the failing path; plain false would switch hooks on for a caller who had them off.
        books.hooks_off = true;
        std::int64_t saved = 0;
        try {
            saved = books.save_item(s, rows);
        } catch (...) {
            books.hooks_off = hooks_were_off;
            throw;
        }
        books.hooks_off = hooks_were_off;
        // These keys carry the item id, which a new item has only after the save above.
        books.set_meta(meta_key("qsp.", saved), price_text(item.sale_price));
        books.set_meta(meta_key("qpp.", saved), price_text(item.purchase_price));
        // Written in both cases, so that switching serials off replaces an earlier "1".
        books.set_meta(meta_key("qserial.", saved), item.serials ? "1" : "");
        // An unset feature reads as "1", so a write happens only when batches were switched off
        // and this item needs them.
        if (s.batches && books.get_meta("f_batches", "1") != "1") books.set_meta("f_batches", "1");
        if (s.cess_rate > 0 || s.cess_qty > 0) books.ensure_tax_ledgers();
        sp.commit();
        id = saved;
    }
    // The business group shares the item once it is saved for good.
    if (books.item_saved && !hooks_were_off) books.item_saved(id, old_name);
    return id;
}

int batch_expiry(Books& books, std::int64_t item, const std::string& batch) {
    const std::string b = trim(batch);
    if (item == 0 || b.empty()) return 0;
    // Lines without an expiry are left out. MAX over no lines is null, which COALESCE turns into
    // the 0 that means no expiry is known.
    db::Statement st(books.db, "SELECT COALESCE(MAX(expiry),0) FROM inv WHERE item=? AND batch=? AND expiry>0");
    st.bind_int(item).bind_text(b);
    return st.step() ? sqlite3_column_int(st, 0) : 0;
}

std::vector<double> gst_rates(Books& books) {
    std::vector<double> rates = stored_rates(books);
    // Item rates are added to the answer only, not to the stored list: with "0,5,18,40" stored and
    // items at 12 and 18, the result is 0, 5, 12, 18, 40. Negative rates are passed over.
    for (const StockItem& s : books.items)
        if (s.gst_rate >= 0 && std::find(rates.begin(), rates.end(), s.gst_rate) == rates.end())
            rates.push_back(s.gst_rate);
    std::sort(rates.begin(), rates.end());
    return rates;
}

// The caller's own list is changed: it comes back sorted and without repeats. When the right or a
// rate is refused, it is left as it was.
void save_gst_rates(Books& books, std::vector<double>& rates) {
    check_right(books, "manage_masters");
    // Checked before sorting: a rate that is not a number cannot be ordered.
    for (const double r : rates) require(r >= 0 && r <= 100, "A GST rate is 0 to 100");
    std::sort(rates.begin(), rates.end());
    // unique drops only neighbouring equals, so the sort must come first: 18, 5, 18 becomes 5, 18
    // and is stored as "5,18".
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    std::string text;
    for (const double r : rates) {
        if (!text.empty()) text += ',';
        text += format_g(r);
    }
    books.set_meta("gst_rates", text);
}

void add_gst_rate(Books& books, double rate) {
    check_right(books, "manage_masters");
    // Begins from the stored rates and not from gst_rates, which would write every item's rate
    // into the list for good. The range check and the dropping of a repeated rate are left to
    // save_gst_rates.
    std::vector<double> rates = stored_rates(books);
    rates.push_back(rate);
    save_gst_rates(books, rates);
}

}  // namespace quick
