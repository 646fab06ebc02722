// Open bills of a party, bills a payment can settle, what a document still
// carries, its payment vouchers and the transaction list of a period.
#include "quick/bills.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "books/books.h"
#include "books/ledger_month.h"
#include "foundation/dates.h"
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

namespace {

// One voucher of the period as the transaction list shows it, with its party.
struct ListedVoucher {
    Txn txn;
    std::int64_t party = 0;
};

// The period's vouchers as the voucher register lists them, less cancelled
// and optional ones and order and stock vouchers other than quotations, in
// date and id order. Each carries the amount the list shows: for a sale,
// purchase or return the last entry on its party ledger; for a quotation its
// item lines; otherwise what the party's entries make, or else the first entry.
std::vector<ListedVoucher> listed_vouchers(Books& b, int from, int to, const std::string& base, std::int64_t party) {
    std::string sql =
        "SELECT v.id, v.date, t.name, t.base, COALESCE(v.number,''), COALESCE(v.party,0), CASE WHEN "
        "COALESCE(v.party,0)=0 THEN (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1) END, "
        "CASE WHEN t.base IN ('Sales','Purchase','Credit Note','Debit Note') THEN (SELECT amount FROM entries WHERE "
        "voucher=v.id AND ledger=v.party ORDER BY seq DESC, id DESC LIMIT 1) WHEN t.base='Quotation' THEN (SELECT "
        "COALESCE(SUM(amount),0) FROM inv WHERE voucher=v.id AND entry IS NULL) ELSE COALESCE(CASE WHEN "
        "COALESCE(v.party,0)<>0 THEN (SELECT SUM(amount) FROM entries WHERE voucher=v.id AND ledger=v.party) END, "
        "(SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1)) END FROM vouchers v JOIN vtypes t "
        "ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND COALESCE(v.cancelled,0)=0 AND COALESCE(v.optional,0)=0" +
        b.place_condition("v");
    if (!base.empty()) sql += " AND t.base=?";
    if (party != 0) sql += " AND (v.party=? OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?))";
    sql += " ORDER BY v.date, v.id";
    db::Statement st(b.db, sql);
    st.bind_int(from).bind_int(to);
    if (!base.empty()) st.bind_text(base);
    if (party != 0) st.bind_int(party).bind_int(party);
    std::vector<ListedVoucher> out;
    while (st.step()) {
        ListedVoucher x;
        Txn& t = x.txn;
        t.base = db::column_text(st, 3);
        if (is_inventory_base(t.base) && t.base != "Quotation") continue;
        t.id = sqlite3_column_int64(st, 0);
        t.date = sqlite3_column_int(st, 1);
        t.vtype = db::column_text(st, 2);
        t.number = db::column_text(st, 4);
        x.party = sqlite3_column_int64(st, 5);
        t.party = b.ledger_name(x.party != 0 ? x.party : sqlite3_column_int64(st, 6));
        const std::int64_t amount = sqlite3_column_int64(st, 7);
        t.amount = amount < 0 ? -amount : amount;
        out.push_back(std::move(x));
    }
    return out;
}

// What the party's own vouchers of the period still carry, for parties that
// are not bill-wise, without reading their whole history. Their open items
// are the opening balance and then every voucher's amount in date order, set
// off first in, first out; after that set-off every open amount has the sign
// of the party's total T, and the open items are the newest items of that
// sign, all whole but the oldest, together making T. So an item of that sign
// is open for T less what the newer items of that sign make (never below
// nothing, never above its own amount), and an item of the other sign is
// settled. The total comes from the ledger's summarised sums, and only the
// vouchers from the period's start onwards are read.
class PlainPending {
public:
    PlainPending(Books& b, const std::vector<std::int64_t>& parties, int from) {
        if (parties.empty()) return;
        const int last = static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
        const bool few = parties.size() <= kFewParties;
        std::unordered_map<std::int64_t, std::int64_t> total;
        for (std::int64_t p : parties) total[p] = b.ledger_by_id(p)->opening;
        if (last > 0) {
            const int upto = std::max(month_end(last), last);
            auto add = [&](const std::unordered_map<std::int64_t, DrCr>& sums) {
                for (const auto& [ledger, x] : sums)
                    if (auto it = total.find(ledger); it != total.end()) it->second += x.dr - x.cr;
            };
            if (few)
                for (std::int64_t p : parties) add(ledger_range_sums(b, p, 0, upto));
            else
                add(ledger_range_sums(b, 0, 0, upto));
        }
        // Every party's vouchers from the period's start, oldest first.
        std::unordered_map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> items;
        const std::string sql = "SELECT e.ledger, v.id, SUM(e.amount) FROM vouchers v JOIN entries e ON e.voucher=v.id "
                                "WHERE v.date>=? AND v.date<=99999999 AND " +
                                b.posting_filter("v") +
                                (few ? " AND e.ledger=? GROUP BY v.id ORDER BY v.date, v.id"
                                     // grouped in the order the date index gives, so nothing is sorted
                                     : " GROUP BY v.date, v.id, e.ledger ORDER BY v.date, v.id, e.ledger");
        auto read = [&](std::int64_t one) {
            db::Statement st(b.db, sql);
            st.bind_int(from);
            if (one != 0) st.bind_int(one);
            while (st.step()) {
                auto it = total.find(sqlite3_column_int64(st, 0));
                if (it != total.end())
                    items[it->first].emplace_back(sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2));
            }
        };
        if (few)
            for (std::int64_t p : parties) read(p);
        else
            read(0);
        for (const auto& [party, list] : items) {
            const std::int64_t t = total[party];
            if (t == 0) continue;
            std::int64_t left = t < 0 ? -t : t;
            auto& open = open_[party];
            for (auto it = list.rbegin(); it != list.rend() && left > 0; ++it) {
                const std::int64_t amount = it->second;
                if (amount == 0 || (amount > 0) != (t > 0)) continue;
                const std::int64_t size = amount < 0 ? -amount : amount;
                open[it->first] = std::min(size, left);
                left -= std::min(size, left);
            }
        }
    }
    // What the party's account leaves open of the voucher (paise, not negative).
    std::int64_t of(std::int64_t party, std::int64_t voucher) const {
        const auto p = open_.find(party);
        if (p == open_.end()) return 0;
        const auto it = p->second.find(voucher);
        return it == p->second.end() ? 0 : it->second;
    }

private:
    static constexpr std::size_t kFewParties = 32;
    // The open amount of each voucher, by party: a voucher may touch two of them.
    std::unordered_map<std::int64_t, std::unordered_map<std::int64_t, std::int64_t>> open_;
};

}  // namespace

// The paid state of the period's documents: bill-wise parties through their
// open bills (once per party), the others through PlainPending; both give what
// the open bills of the party on the last date would show.
std::vector<Txn> txn_list(Books& b, int from, int to, const std::string& base, std::int64_t party) {
    const std::int64_t cash = ledger_id(b, "Cash");
    std::vector<ListedVoucher> rows = listed_vouchers(b, from, to, base, party);
    // The parties of the documents that are not bill-wise.
    std::vector<std::int64_t> plain;
    {
        std::unordered_set<std::int64_t> seen;
        for (const ListedVoucher& r : rows) {
            if (!is_document_base(r.txn.base) || r.party == 0 || r.party == cash || !seen.insert(r.party).second)
                continue;
            const Ledger* l = b.ledger_by_id(r.party);
            if (l && !l->billwise) plain.push_back(r.party);
        }
    }
    const PlainPending plain_pending(b, plain, from);
    std::unordered_map<std::int64_t, std::vector<Bill>> party_bills;  // worked out once for each bill-wise party
    std::vector<Txn> out;
    out.reserve(rows.size());
    for (ListedVoucher& r : rows) {
        Txn& t = r.txn;
        const std::int64_t p = r.party;
        if (is_document_base(t.base)) {
            if (p == cash && p != 0) {
                t.party = "Cash";
                t.status = "Paid";
            } else {
                const Ledger* l = b.ledger_by_id(p);
                if (l && !l->billwise) {
                    t.pending = plain_pending.of(p, t.id);
                } else if (l) {
                    auto it = party_bills.find(p);
                    if (it == party_bills.end()) it = party_bills.emplace(p, open_bills(b, p, 99999999)).first;
                    t.pending = pending_of(it->second, t.id);
                }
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

std::int64_t bill_opened_by(Books& b, std::int64_t party, const std::string& name) {
    db::Statement st(b.db, "SELECT MIN(voucher) FROM bills WHERE ledger=? AND name=? AND kind='New Ref'");
    st.bind_int(party).bind_text(name);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

}  // namespace quick
