// Open bills of a party, bills a payment can settle, what a document still
// carries, its payment vouchers and the transaction list of a period.
#include "quick/bills.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <map>

#include "books/books.h"
#include "foundation/util.h"
#include "quick/conventions.h"
#include "quick/meta.h"

namespace quick {

namespace {

bool is_advance(const std::string& name) { return name.rfind("Adv-", 0) == 0; }

std::string voucher_bill_name(std::int64_t voucher) { return "#v" + std::to_string(voucher); }

// The smaller of two magnitudes; amounts are never INT64_MIN (SQLite refuses
// sums that overflow), so the negation is safe.
std::int64_t smaller_size(std::int64_t a, std::int64_t b) {
    const std::int64_t x = a < 0 ? -a : a, y = b < 0 ? -b : b;
    return std::min(x, y);
}

// Sets the amount of the next bill off against the opposite amounts already in
// the list, oldest first; what is left joins the list at its end.
void set_off_bill(std::deque<Bill>& out, Bill bill) {
    std::int64_t r = bill.amount;
    while (r != 0) {
        if (out.empty() || ((out.front().amount > 0) == (r > 0))) {
            bill.amount = r;
            out.push_back(bill);
            return;
        }
        const std::int64_t m = smaller_size(r, out.front().amount);
        r += r > 0 ? -m : m;
        Bill& first = out.front();
        first.amount += first.amount > 0 ? -m : m;
        if (first.amount == 0) out.pop_front();
    }
}

// The base type of a stored voucher; empty when it has none.
std::string voucher_base(Books& b, std::int64_t voucher) {
    const VoucherType* t = b.vtype_by_id(db::query_int(b.db, "SELECT vtype FROM vouchers WHERE id=?", voucher, true));
    return t ? t->base : std::string();
}

bool is_document_base(const std::string& base) {
    return base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
}

}  // namespace

std::vector<Bill> open_bills(Books& b, std::int64_t party, int date) {
    const Ledger* found = b.ledger_by_id(party);
    if (!found) return {};
    const bool billwise = found->billwise;
    const std::int64_t opening = found->opening;
    std::vector<Bill> out;
    if (!billwise) {
        for (const OpenItem& it : b.open_items(party, date))
            out.push_back({it.voucher != 0 ? voucher_bill_name(it.voucher) : it.name, it.voucher, it.date, it.amount});
        return out;
    }

    std::vector<Bill> bills, advances, on_account;
    for (const OpenItem& it : b.pending_bills(party, date)) {
        if (it.name.empty()) continue;
        (is_advance(it.name) ? advances : bills).push_back({it.name, it.voucher, it.date, it.amount});
    }
    if (opening != 0 && b.opening_bills(party).empty())
        bills.push_back({"Opening Balance", 0, b.company.books_from, opening});
    {
        db::Statement st(b.db, "SELECT v.id, v.date, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
                               "WHERE e.ledger=?1 AND v.date<=?2 AND " +
                                   b.posting_filter("v") +
                                   " AND NOT EXISTS (SELECT 1 FROM bills x WHERE x.voucher=v.id AND x.ledger=?1) "
                                   "GROUP BY v.id HAVING SUM(e.amount)<>0 ORDER BY v.date, v.id");
        st.bind_int(party).bind_int(date);
        while (st.step()) {
            const std::int64_t id = sqlite3_column_int64(st, 0);
            bills.push_back({voucher_bill_name(id), id, sqlite3_column_int(st, 1), sqlite3_column_int64(st, 2)});
        }
    }
    {
        db::Statement st(b.db, "SELECT b.voucher, MIN(v.date), SUM(b.amount) FROM bills b JOIN vouchers v ON "
                               "v.id=b.voucher WHERE b.ledger=?1 AND (b.kind='On Account' OR "
                               "TRIM(COALESCE(b.name,''))='') AND v.date<=?2 AND " +
                                   b.posting_filter("v") + " GROUP BY b.voucher HAVING SUM(b.amount)<>0 ORDER BY 2, 1");
        st.bind_int(party).bind_int(date);
        std::vector<Bill> rows;
        while (st.step()) {
            const std::int64_t id = sqlite3_column_int64(st, 0);
            rows.push_back({voucher_bill_name(id), id, sqlite3_column_int(st, 1), sqlite3_column_int64(st, 2)});
        }
        for (Bill& row : rows) {
            const std::string base = voucher_base(b, row.voucher);
            if (is_document_base(base) || base == "Journal") {
                bills.push_back(std::move(row));
            } else {
                row.name.clear();
                on_account.push_back(std::move(row));
            }
        }
    }
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& x, const Bill& y) { return x.date < y.date; });
    std::deque<Bill> result;
    for (Bill& bill : bills) set_off_bill(result, std::move(bill));
    for (Bill& bill : on_account) set_off_bill(result, std::move(bill));
    out.assign(result.begin(), result.end());
    out.insert(out.end(), advances.begin(), advances.end());
    return out;
}

std::vector<Bill> bills_to_settle(Books& b, std::int64_t party, bool money_in, int date) {
    std::vector<Bill> out;
    for (Bill& bill : open_bills(b, party, date)) {
        if (bill.name.empty() || is_advance(bill.name)) continue;
        if (money_in ? bill.amount > 0 : bill.amount < 0) out.push_back(std::move(bill));
    }
    return out;
}

namespace {

// The open amount of the voucher's own bill among the party's open bills
// (the last such bill); 0 when none is open.
std::int64_t pending_of(const std::vector<Bill>& bills, std::int64_t voucher) {
    std::int64_t pending = 0;
    for (const Bill& bill : bills)
        if (bill.voucher != 0 && bill.voucher == voucher && !is_advance(bill.name))
            pending = bill.amount < 0 ? -bill.amount : bill.amount;
    return pending;
}

}  // namespace

std::int64_t doc_pending(Books& b, std::int64_t voucher, int date) {
    const Voucher v = b.load_voucher(voucher);
    if (v.party == 0 || v.party == ledger_id(b, "Cash")) return 0;
    for (const Bill& bill : open_bills(b, v.party, date))
        if (bill.voucher == voucher && !is_advance(bill.name)) return bill.amount < 0 ? -bill.amount : bill.amount;
    return 0;
}

std::vector<Txn> txn_list(Books& b, int from, int to, const std::string& base, std::int64_t party) {
    const std::int64_t cash = ledger_id(b, "Cash");
    std::map<std::int64_t, std::vector<Bill>> party_bills;  // open bills of each party met, worked out once
    std::vector<Txn> out;
    for (const VoucherRow& r : b.voucher_register(from, to, base, party, 0)) {
        if (r.cancelled || r.optional) continue;
        if (is_inventory_base(r.base) && r.base != "Quotation") continue;
        Txn t;
        t.id = r.id;
        t.date = r.date;
        t.vtype = r.type_name;
        t.base = r.base;
        t.number = r.number;
        t.party = r.party_text;
        t.amount = std::max(r.debit < 0 ? -r.debit : r.debit, r.credit < 0 ? -r.credit : r.credit);
        if (is_document_base(r.base)) {
            // The party and the amount of the voucher's last entry on it.
            db::Statement st(b.db, "SELECT v.party, (SELECT e.amount FROM entries e WHERE e.voucher=v.id AND "
                                   "e.ledger=v.party ORDER BY e.seq DESC, e.id DESC LIMIT 1) FROM vouchers v WHERE "
                                   "v.id=?");
            st.bind_int(r.id);
            if (!st.step()) throw std::runtime_error("Voucher not found");
            const std::int64_t p = sqlite3_column_int64(st, 0);
            const std::int64_t amount = sqlite3_column_int64(st, 1);
            t.amount = amount < 0 ? -amount : amount;
            if (p == cash && p != 0) {
                t.party = "Cash";
                t.status = "Paid";
            } else {
                auto it = party_bills.find(p);
                if (it == party_bills.end()) it = party_bills.emplace(p, open_bills(b, p, 99999999)).first;
                t.pending = pending_of(it->second, r.id);
                t.status = t.pending == 0 ? "Paid" : t.pending < t.amount ? "Partial" : "Unpaid";
            }
        }
        out.push_back(std::move(t));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<std::int64_t> doc_payments(Books& b, std::int64_t voucher) {
    const std::string list = b.get_meta(pay_key(voucher), "");
    std::vector<std::int64_t> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::int64_t id = parse_int64(std::string_view(list).substr(start, comma - start));
        if (id != 0 && voucher_exists(b, id)) out.push_back(id);
        start = comma + 1;
    }
    return out;
}

bool voucher_exists(Books& b, std::int64_t id) {
    return id != 0 && db::query_int(b.db, "SELECT COUNT(*) FROM vouchers WHERE id=?", id, true) > 0;
}

}  // namespace quick
