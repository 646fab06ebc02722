// Open bills of a party, bills a payment can settle, what a document still
// carries, its payment vouchers and the transaction list of a period.
#include "quick/bills.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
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

// The columns of a listed voucher. Each carries the amount the list shows:
// for a sale, purchase or return the last entry on its party ledger; for a
// quotation its item lines; otherwise what the party's entries make, or else
// the first entry. The vouchers are read first (CROSS JOIN keeps SQLite from
// starting at the voucher types), so the date index gives them in list order.
const char* const kListedColumns =
    "SELECT v.id, v.date, t.name, t.base, COALESCE(v.number,''), COALESCE(v.party,0), CASE WHEN "
    "COALESCE(v.party,0)=0 THEN (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1) END, "
    "CASE WHEN t.base IN ('Sales','Purchase','Credit Note','Debit Note') THEN (SELECT amount FROM entries WHERE "
    "voucher=v.id AND ledger=v.party ORDER BY seq DESC, id DESC LIMIT 1) WHEN t.base='Quotation' THEN (SELECT "
    "COALESCE(SUM(amount),0) FROM inv WHERE voucher=v.id AND entry IS NULL) ELSE COALESCE(CASE WHEN "
    "COALESCE(v.party,0)<>0 THEN (SELECT SUM(amount) FROM entries WHERE voucher=v.id AND ledger=v.party) END, "
    "(SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1)) END FROM vouchers v CROSS JOIN "
    "vtypes t ON t.id=v.vtype WHERE ";

// "?,?,...,?" with n marks.
std::string marks(std::size_t n) {
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ",?";
    return out;
}

// The rows of a query of two bound integers, counted no further than `cap`.
std::int64_t count_upto(Books& b, const std::string& rows, std::int64_t x, std::int64_t y, std::int64_t cap) {
    db::Statement st(b.db, "SELECT COUNT(*) FROM (" + rows + " LIMIT ?)");
    st.bind_int(x).bind_int(y).bind_int(cap);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// Whether the party's vouchers are found sooner through the entries' ledger
// index than by looking at every voucher of the period: the party's entries
// against the period's vouchers, each counted no further than a bound that
// keeps the counting itself short.
bool party_by_index(Books& b, int from, int to, std::int64_t party) {
    switch (txn_party_find()) {
    case PartyFind::kIndex: return true;
    case PartyFind::kScan: return false;
    case PartyFind::kChoose: break;
    }
    constexpr std::int64_t kCountCap = 20000;
    const std::int64_t own = count_upto(b, "SELECT 1 FROM entries WHERE ledger=? AND ?", party, 1, kCountCap);
    if (own >= kCountCap) return true;
    return count_upto(b, "SELECT 1 FROM vouchers WHERE date BETWEEN ? AND ?", from, to, own) >= own;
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
// vouchers from the period's start onwards are read: party by party for a
// few parties, else every voucher's party amounts, a part at a time.
}  // namespace

bool& txn_rows_by_index() {
    static bool by_index = true;
    return by_index;
}

namespace {

class PlainPending {
public:
    // one_by_one: read by party however many the parties are (for a few
    // chosen vouchers, whose parties' other vouchers are few), the parties
    // together, a few statements for them all.
    PlainPending(Books& b, std::vector<std::int64_t> parties, int from, bool one_by_one)
        : b_(b), parties_(std::move(parties)), from_(from), few_(one_by_one || parties_.size() <= kFewParties),
          together_(one_by_one), lo_(from) {}

    // Reads about `limit` vouchers (or one party's); false once every open
    // amount is known.
    bool step(std::size_t limit) {
        if (stage_ == 0) {
            totals();
            stage_ = parties_.empty() ? 2 : 1;
            return stage_ != 2;
        }
        // The open amounts are worked out in calls of their own: for a month
        // of a large company's vouchers they take some milliseconds.
        if (stage_ == 3) {
            if (finish(std::max<std::size_t>(limit, 1) * 4)) stage_ = 2;
        } else if (stage_ == 1 && (few_ ? read_party() : read_part(std::max<std::size_t>(limit, 1)))) {
            stage_ = 3;
        }
        return stage_ != 2;
    }

    // The voucher (date, id) will be asked of() for the party, and only the
    // party's vouchers from the oldest asked onwards; the older ones need
    // not be read (read together only).
    void asked_from(std::int64_t party, int date, std::int64_t voucher) {
        const auto at = std::make_pair(date, voucher);
        asked_[party].push_back(at);
        const auto [it, added] = oldest_.emplace(party, at);
        if (!added && at < it->second) it->second = at;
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

    void totals() {
        if (parties_.empty()) return;
        const int last = static_cast<int>(db::query_int(b_.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
        for (std::int64_t p : parties_) total_[p] = b_.ledger_by_id(p)->opening;
        if (last <= 0) return;
        const int upto = std::max(month_end(last), last);
        auto add = [&](const std::unordered_map<std::int64_t, DrCr>& sums) {
            for (const auto& [ledger, x] : sums)
                if (auto it = total_.find(ledger); it != total_.end()) it->second += x.dr - x.cr;
        };
        if (few_)
            add(ledgers_range_sums(b_, parties_, 0, upto));
        else
            add(ledger_range_sums(b_, 0, 0, upto));
        if (together_ && !oldest_.empty()) {
            // By month from the oldest asked voucher's month, for the bounds
            // read_together() sets against the totals.
            int first = std::numeric_limits<int>::max();
            for (const auto& [party, at] : oldest_) first = std::min(first, at.first);
            months_read_ = valid_date(first);
            if (months_read_) months_ = ledgers_month_sums(b_, parties_, first / 100 * 100 + 1, upto);
        }
    }

    void keep(std::int64_t ledger, std::int64_t voucher, std::int64_t amount) {
        if (total_.count(ledger)) items_[ledger].emplace_back(voucher, amount);
    }

    // The next party's vouchers from the period's start, oldest first (the
    // parties of chosen vouchers a few hundred to a statement); true when
    // every party has been read.
    bool read_party() {
        if (together_ && txn_rows_by_index()) {
            read_together();
            return true;
        }
        if (at_ < parties_.size()) {
            constexpr std::size_t kPartiesPerStatement = 500;
            const std::size_t n = together_ ? std::min(kPartiesPerStatement, parties_.size() - at_) : 1;
            db::Statement st(b_.db, "SELECT e.ledger, v.id, SUM(e.amount) FROM vouchers v JOIN entries e ON "
                                    "e.voucher=v.id WHERE v.date>=? AND v.date<=99999999 AND " +
                                        b_.posting_filter("v") +
                                        (n == 1 ? " AND e.ledger=? GROUP BY v.id"
                                                : " AND e.ledger IN (" + marks(n) + ") GROUP BY v.id, e.ledger") +
                                        " ORDER BY v.date, v.id");
            st.bind_int(from_);
            for (std::size_t i = 0; i < n; ++i) st.bind_int(parties_[at_ + i]);
            while (st.step())
                keep(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2));
            at_ += n;
        }
        return at_ >= parties_.size();
    }

    // Whether the open amounts of the vouchers asked of the party are known
    // without walking its vouchers, and if so keeps them. Only a voucher
    // whose amount has the sign of the party's total T can be open. Such a
    // voucher v is open for |T| less the same-sign amounts of the newer
    // vouchers, which come to no more than the party's debits (credits for
    // T below 0) of v's month and after less v's own amount: where |T|
    // reaches those debits, v is open whole.
    template <class AmountOf>
    bool known_without_walk(std::int64_t party, const AmountOf& amount_of) {
        const auto a = asked_.find(party);
        if (a == asked_.end() || !months_read_) return false;
        const std::int64_t t = total_[party];
        const __int128 size_of_total = t < 0 ? -static_cast<__int128>(t) : t;
        const auto m = months_.find(party);
        std::vector<std::pair<std::int64_t, std::int64_t>> whole;  // (voucher, open amount)
        for (const auto& [date, id] : a->second) {
            const std::int64_t* amount = amount_of(id, party);
            if (!amount || *amount == 0 || (*amount > 0) != (t > 0)) continue;
            __int128 later = 0;
            if (m != months_.end())
                for (auto it = m->second.lower_bound(date / 100); it != m->second.end(); ++it)
                    later += t > 0 ? it->second.dr : it->second.cr;
            if (size_of_total < later) return false;
            whole.emplace_back(id, *amount < 0 ? -*amount : *amount);
        }
        for (const auto& [id, open] : whole) open_[party][id] = open;
        return true;
    }

    // The open amounts of every party at once, a few hundred parties to a
    // round of statements. First the asked vouchers' own amounts: a party
    // whose asked vouchers' open amounts follow from its totals alone
    // (known_without_walk) is read no further. The others' vouchers from
    // the oldest asked onwards are walked newest first, a few more each
    // round, only until the party's total is used up: what finish() works
    // out from the whole list, without reading the vouchers it would pass
    // over. The vouchers walked are first those naming the party (the
    // vouchers' party index, from the oldest asked voucher's month); the
    // walk holds where their debits and credits on the party make up its
    // month sums from the month the walk stopped in on, as then no other
    // posted voucher carries an amount of the party since. Otherwise the
    // party's vouchers are found through the entries (find_by_scan) and
    // walked again.
    void read_together() {
        constexpr std::size_t kPerStatement = 500;
        // A party's amount in a posted voucher, with the debits and credits
        // that make it.
        struct Amount {
            std::int64_t net = 0, dr = 0, cr = 0;
        };
        // (voucher, party) -> the party's amount in the posted voucher; a
        // voucher read and not posted (or of no such party) has no entry.
        std::unordered_map<std::int64_t, std::unordered_map<std::int64_t, Amount>> amounts;
        std::unordered_set<std::int64_t> amounts_read;
        std::unordered_set<std::int64_t> reading;  // the parties whose amounts are kept
        // Reads the amounts of the vouchers not read yet.
        auto read_amounts = [&](std::vector<std::int64_t> ids) {
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            ids.erase(std::remove_if(ids.begin(), ids.end(), [&](std::int64_t id) { return amounts_read.count(id) > 0; }),
                      ids.end());
            for (std::size_t r = 0; r < ids.size(); r += kPerStatement) {
                const std::size_t m = std::min(kPerStatement, ids.size() - r);
                // CROSS JOIN: the vouchers by id first, then each one's few
                // entries, the other ledgers' left out here rather than by
                // an IN list the index would be probed with once a party.
                db::Statement st(b_.db, "SELECT e.ledger, v.id, SUM(e.amount), SUM(MAX(e.amount,0)), "
                                        "SUM(MAX(-e.amount,0)) FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id "
                                        "WHERE v.id IN (" + marks(m) + ") AND v.date<=99999999 AND " +
                                            b_.posting_filter("v") + " GROUP BY v.id, e.ledger");
                for (std::size_t i = 0; i < m; ++i) st.bind_int(ids[r + i]);
                while (st.step()) {
                    const std::int64_t ledger = sqlite3_column_int64(st, 0);
                    if (reading.count(ledger))
                        amounts[sqlite3_column_int64(st, 1)][ledger] = {
                            sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 4)};
                }
            }
            amounts_read.insert(ids.begin(), ids.end());
        };
        // The party's amount in the voucher, if the voucher is posted and touches it.
        auto amount_in = [&](std::int64_t voucher, std::int64_t party) -> const Amount* {
            const auto v = amounts.find(voucher);
            if (v == amounts.end()) return nullptr;
            const auto a = v->second.find(party);
            return a == v->second.end() ? nullptr : &a->second;
        };
        auto amount_of = [&](std::int64_t voucher, std::int64_t party) -> const std::int64_t* {
            const Amount* a = amount_in(voucher, party);
            return a ? &a->net : nullptr;
        };
        for (std::size_t at = 0; at < parties_.size(); at += kPerStatement) {
            const std::size_t n = std::min(kPerStatement, parties_.size() - at);
            std::vector<std::int64_t> open_parties, asked_ids;
            for (std::size_t i = 0; i < n; ++i) {
                const std::int64_t p = parties_[at + i];
                if (total_[p] == 0) continue;
                open_parties.push_back(p);
                reading.insert(p);
                if (const auto a = asked_.find(p); a != asked_.end())
                    for (const auto& [date, id] : a->second) asked_ids.push_back(id);
            }
            read_amounts(asked_ids);
            std::erase_if(open_parties, [&](std::int64_t p) { return known_without_walk(p, amount_of); });
            if (open_parties.empty()) continue;

            // Each party's vouchers from the oldest asked, newest first.
            std::unordered_map<std::int64_t, Walk> walks;
            auto start_walk = [&](std::int64_t p) -> Walk& {
                Walk& w = walks[p];
                w = Walk{};
                const std::int64_t t = total_[p];
                w.left = t < 0 ? -t : t;
                w.positive = t > 0;
                return w;
            };
            // Whether the voucher is one the party's walk takes.
            auto walked = [&](std::int64_t party, int date, std::int64_t id) {
                if (date < from_ || date > 99999999) return false;
                // Older than every voucher asked of the party: nothing it leaves open is asked.
                const auto o = oldest_.find(party);
                return o == oldest_.end() || std::make_pair(date, id) >= o->second;
            };
            // The vouchers naming each party, from its oldest asked voucher's month.
            const OwnVouchers own = own_vouchers(open_parties);
            std::vector<std::int64_t> scanned;
            for (const std::int64_t p : open_parties) {
                const auto o = own.find(p);
                if (o == own.end()) {
                    scanned.push_back(p);
                    continue;
                }
                Walk& w = start_walk(p);
                for (const auto& [date, id] : o->second)
                    if (walked(p, date, id)) w.vouchers.emplace_back(date, id);
                // The first round reads the vouchers of the months whose
                // debits (credits) alone would use the total up.
                const int month = months_using_up(p);
                w.round = std::max<std::size_t>(
                    1, static_cast<std::size_t>(std::count_if(w.vouchers.begin(), w.vouchers.end(),
                                                              [&](const auto& v) { return v.first / 100 >= month; })));
            }
            find_by_scan(scanned, walked, start_walk, walks);
            walk_all(walks, read_amounts, amount_of);
            // A walk over the vouchers naming the party holds where they carry
            // every posted amount of the party from the month the walk
            // stopped in on; otherwise the party's vouchers are found through
            // the entries and walked again.
            std::vector<std::int64_t> again;
            for (const auto& [p, list] : own) {
                const Walk& w = walks.at(p);
                const int month = (w.stopped != 0 ? w.stopped : oldest_.at(p).first) / 100;
                std::vector<std::int64_t> ids;
                for (const auto& [date, id] : list)
                    if (date / 100 >= month) ids.push_back(id);
                read_amounts(ids);
                __int128 want_dr = 0, want_cr = 0, dr = 0, cr = 0;
                if (const auto m = months_.find(p); m != months_.end())
                    for (auto it = m->second.lower_bound(month); it != m->second.end(); ++it) {
                        want_dr += it->second.dr;
                        want_cr += it->second.cr;
                    }
                for (const std::int64_t id : ids)
                    if (const Amount* a = amount_in(id, p)) {
                        dr += a->dr;
                        cr += a->cr;
                    }
                if (dr == want_dr && cr == want_cr) continue;
                again.push_back(p);
                open_.erase(p);
            }
            if (!again.empty()) {
                walks.clear();
                find_by_scan(again, walked, start_walk, walks);
                walk_all(walks, read_amounts, amount_of);
            }
        }
        at_ = parties_.size();
    }

    // One party's walk over its vouchers, newest first.
    struct Walk {
        std::vector<std::pair<int, std::int64_t>> vouchers;  // (date, id)
        std::size_t next = 0;
        std::int64_t left = 0;  // what the total has left to set against the vouchers
        bool positive = false;
        int stopped = 0;        // the date of the voucher that used the total up; 0 while unused
        std::size_t round = 8;  // the vouchers the next round reads
    };

    // The latest month from which on the party's debits (credits for a
    // credit total) come to its total; 0 when none does.
    int months_using_up(std::int64_t party) {
        const std::int64_t t = total_[party];
        const __int128 size_of_total = t < 0 ? -static_cast<__int128>(t) : t;
        __int128 sum = 0;
        const auto m = months_.find(party);
        if (m == months_.end()) return 0;
        for (auto it = m->second.rbegin(); it != m->second.rend(); ++it) {
            sum += t > 0 ? it->second.dr : it->second.cr;
            if (sum >= size_of_total) return it->first;
        }
        return 0;
    }

    // Party -> the vouchers naming it (date, id) from its oldest asked
    // voucher's month, read from the vouchers' party index.
    using OwnVouchers = std::unordered_map<std::int64_t, std::vector<std::pair<int, std::int64_t>>>;

    OwnVouchers own_vouchers(const std::vector<std::int64_t>& parties) {
        OwnVouchers own;
        std::vector<std::int64_t> asking;
        for (const std::int64_t p : parties)
            if (months_read_ && oldest_.count(p)) asking.push_back(p);
        if (asking.empty()) return own;
        std::string pairs;
        for (std::size_t i = 0; i < asking.size(); ++i) pairs += i == 0 ? "(?,?)" : ",(?,?)";
        // The pairs first, then each party's stretch of the party index.
        db::Statement st(b_.db, "WITH a(p, d) AS (VALUES " + pairs +
                                    ") SELECT a.p, v.id, v.date FROM a CROSS JOIN vouchers v ON v.party=a.p AND "
                                    "v.date>=a.d");
        for (const std::int64_t p : asking) {
            st.bind_int(p).bind_int(oldest_.at(p).first / 100 * 100 + 1);
            own[p];  // a party without such vouchers has an empty list
        }
        while (st.step()) own[sqlite3_column_int64(st, 0)].emplace_back(sqlite3_column_int(st, 2), sqlite3_column_int64(st, 1));
        return own;
    }

    // The walks of the parties, their vouchers found through the entries'
    // ledger index and the vouchers' party index, a few hundred parties to a
    // statement (a voucher whose party column names another ledger is
    // looked up by id).
    template <class Walked, class StartWalk>
    void find_by_scan(const std::vector<std::int64_t>& parties, const Walked& walked, const StartWalk& start_walk,
                      std::unordered_map<std::int64_t, Walk>& walks) {
        constexpr std::size_t kPerStatement = 500;
        if (parties.empty()) return;
        const std::string list = marks(parties.size());
        std::vector<std::pair<std::int64_t, std::int64_t>> touched;  // (party, voucher)
        {
            db::Statement st(b_.db, "SELECT ledger, voucher FROM entries WHERE ledger IN (" + list + ")");
            for (std::int64_t p : parties) st.bind_int(p);
            while (st.step()) touched.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
        }
        std::unordered_map<std::int64_t, int> date_of;
        date_of.reserve(touched.size());
        {
            db::Statement st(b_.db, "SELECT id, date FROM vouchers WHERE party IN (" + list + ")");
            for (std::int64_t p : parties) st.bind_int(p);
            while (st.step()) date_of.emplace(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1));
        }
        std::vector<std::int64_t> unknown;
        for (const auto& [party, id] : touched)
            if (!date_of.count(id)) unknown.push_back(id);
        std::sort(unknown.begin(), unknown.end());
        unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
        for (std::size_t u = 0; u < unknown.size(); u += kPerStatement) {
            const std::size_t m = std::min(kPerStatement, unknown.size() - u);
            db::Statement st(b_.db, "SELECT id, date FROM vouchers WHERE id IN (" + marks(m) + ")");
            for (std::size_t i = 0; i < m; ++i) st.bind_int(unknown[u + i]);
            while (st.step()) date_of.emplace(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1));
        }
        for (const std::int64_t p : parties) start_walk(p);
        for (const auto& [party, id] : touched)
            if (const auto d = date_of.find(id); d != date_of.end() && walked(party, d->second, id))
                walks.at(party).vouchers.emplace_back(d->second, id);
    }

    // Walks every party's vouchers newest first, reading their amounts a
    // few more each round, until its total is used up or its vouchers end.
    template <class Walks, class ReadAmounts, class AmountOf>
    void walk_all(Walks& walks, ReadAmounts& read_amounts, const AmountOf& amount_of) {
        for (auto& [party, w] : walks) {
            std::sort(w.vouchers.begin(), w.vouchers.end(), std::greater<>());
            w.vouchers.erase(std::unique(w.vouchers.begin(), w.vouchers.end()), w.vouchers.end());
        }
        for (;;) {
            std::vector<std::int64_t> ids;
            for (auto& [party, w] : walks)
                for (std::size_t i = w.next; i < std::min(w.vouchers.size(), w.next + w.round); ++i)
                    if (w.left > 0) ids.push_back(w.vouchers[i].second);
            if (ids.empty()) break;
            read_amounts(std::move(ids));
            for (auto& [party, w] : walks) {
                const std::size_t end = std::min(w.vouchers.size(), w.next + w.round);
                w.round = std::max<std::size_t>(w.round * 4, 32);
                for (; w.next < end && w.left > 0; ++w.next) {
                    const std::int64_t id = w.vouchers[w.next].second;
                    const std::int64_t* a = amount_of(id, party);
                    if (!a) continue;
                    const std::int64_t amount = *a;
                    if (amount == 0 || (amount > 0) != w.positive) continue;
                    const std::int64_t size = amount < 0 ? -amount : amount;
                    open_[party][id] = std::min(size, w.left);
                    w.left -= std::min(size, w.left);
                    if (w.left == 0) w.stopped = w.vouchers[w.next].first;
                }
                // Every voucher has been walked or the total is used up.
                if (w.left == 0) w.next = w.vouchers.size();
            }
        }
    }

    // The party amounts of the next `limit` vouchers in date and id order
    // (each voucher whole, grouped in the order the date index gives, so
    // nothing is sorted); true when no voucher is left.
    bool read_part(std::size_t limit) {
        db::Statement st(b_.db, "SELECT e.ledger, w.id, SUM(e.amount), w.date FROM (SELECT v.id, v.date FROM vouchers v "
                                "WHERE v.date BETWEEN ?1 AND 99999999 AND (v.date>?1 OR v.id>?2) AND " +
                                    b_.posting_filter("v") +
                                    " ORDER BY v.date, v.id LIMIT ?3) w LEFT JOIN entries e ON e.voucher=w.id "
                                    "GROUP BY w.date, w.id, e.ledger ORDER BY w.date, w.id, e.ledger");
        st.bind_int(lo_).bind_int(last_).bind_int(static_cast<std::int64_t>(limit));
        std::size_t vouchers = 0;
        while (st.step()) {
            const std::int64_t id = sqlite3_column_int64(st, 1);
            if (vouchers == 0 || id != last_) ++vouchers;
            last_ = id;
            lo_ = sqlite3_column_int(st, 3);
            if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                keep(sqlite3_column_int64(st, 0), id, sqlite3_column_int64(st, 2));
        }
        return vouchers < limit;
    }

    // The open amounts of the next parties read, until about `limit` of
    // their vouchers are looked at; true once every party's are known.
    bool finish(std::size_t limit) {
        if (!finishing_) {
            finishing_ = true;
            finish_at_ = items_.begin();
        }
        for (std::size_t looked = 0; finish_at_ != items_.end() && looked < limit; ++finish_at_) {
            const auto& [party, list] = *finish_at_;
            const std::int64_t t = total_[party];
            if (t == 0) continue;
            std::int64_t left = t < 0 ? -t : t;
            auto& open = open_[party];
            for (auto it = list.rbegin(); it != list.rend() && left > 0; ++it, ++looked) {
                const std::int64_t amount = it->second;
                if (amount == 0 || (amount > 0) != (t > 0)) continue;
                const std::int64_t size = amount < 0 ? -amount : amount;
                open[it->first] = std::min(size, left);
                left -= std::min(size, left);
            }
        }
        return finish_at_ == items_.end();
    }

    Books& b_;
    std::vector<std::int64_t> parties_;
    int from_;
    bool few_;
    bool together_;                 // the parties' vouchers are read together, not a party a step
    int stage_ = 0;                 // 0 totals, 1 reading, 3 reading done, 2 done
    std::size_t at_ = 0;            // next party to read (few parties)
    int lo_;                        // date and id of the last voucher read (every party)
    std::int64_t last_ = std::numeric_limits<std::int64_t>::min();
    std::unordered_map<std::int64_t, std::int64_t> total_;
    // The oldest voucher asked of each party (date, id); none: every voucher.
    std::unordered_map<std::int64_t, std::pair<int, std::int64_t>> oldest_;
    // Every voucher asked of each party (date, id).
    std::unordered_map<std::int64_t, std::vector<std::pair<int, std::int64_t>>> asked_;
    // The parties' debits and credits by month from the oldest asked
    // voucher's month (read together only).
    std::unordered_map<std::int64_t, std::map<int, DrCr>> months_;
    bool months_read_ = false;
    // Every party's vouchers from the period's start, oldest first.
    std::unordered_map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> items_;
    bool finishing_ = false;
    // The next party of items_ whose open amounts finish works out.
    std::unordered_map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>>::const_iterator finish_at_;
    // The open amount of each voucher, by party: a voucher may touch two of them.
    std::unordered_map<std::int64_t, std::unordered_map<std::int64_t, std::int64_t>> open_;
};

}  // namespace

PartyFind& txn_party_find() {
    static PartyFind find = PartyFind::kChoose;
    return find;
}

// The period's vouchers as the voucher register lists them, less cancelled
// and optional ones and order and stock vouchers other than quotations, read
// in date and id order a part at a time: for one party through its entries
// (the party's voucher ids found first, then read in parts) or by walking the
// period on the date index from the last voucher read. Then the paid state
// of the documents: bill-wise parties through their open bills (once per
// party), the others through PlainPending; both give what the open bills of
// the party on the last date would show.
struct TxnListWalk::State {
    Books& b;
    int from, to;
    std::string base;
    std::int64_t party;
    std::int64_t cash = 0;
    bool started = false;
    int stage = 0;  // 0 listing, 1 open amounts of plain parties, 2 paid states, 3 done
    bool by_index = false;
    bool ids_read = false;
    bool chosen = false;            // ids were given: those vouchers only
    std::vector<std::int64_t> given;
    std::vector<std::int64_t> ids;  // the party's voucher ids in list order (by index)
    std::size_t id_at = 0;
    int lo = 0;  // date and id of the last voucher read (walking the period)
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    std::size_t read = 0;
    // The period's vouchers of the base are counted a month a call before
    // the listing, so that the rows have their room at once: moving a large
    // list to twice the room holds one call for tens of milliseconds.
    bool counted = false;
    int count_at = 0, count_to = 0;
    std::size_t expected = 0;
    std::vector<ListedVoucher> rows;
    std::unique_ptr<PlainPending> plain;
    std::size_t at = 0;
    std::unordered_map<std::int64_t, std::vector<Bill>> party_bills;  // worked out once for each bill-wise party
    std::vector<Txn> out;

    State(Books& books, int f, int t, std::string bs, std::int64_t p)
        : b(books), from(f), to(t), base(std::move(bs)), party(p), lo(f), count_at(f) {}

    // Counts the vouchers of the base of the next ten days within a month,
    // cancelled and optional ones too (the count is room, not rows); true
    // once the period is counted. A busy month of a large company counted at
    // once holds the window for more than a frame.
    bool count_days() {
        if (count_at > count_to) return true;
        const int end = ten_days_end(count_at, count_to);
        db::Statement st(b.db, base.empty() ? "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN ?1 AND ?2"
                                            : "SELECT COUNT(*) FROM vouchers WHERE vtype IN (SELECT id FROM vtypes "
                                              "WHERE base=?3) AND date BETWEEN ?1 AND ?2");
        st.bind_int(count_at).bind_int(end);
        if (!base.empty()) st.bind_text(base);
        if (st.step()) expected += static_cast<std::size_t>(sqlite3_column_int64(st, 0));
        count_at = add_days(end, 1);
        return count_at > count_to;
    }

    std::string conditions() const {
        return " AND COALESCE(v.cancelled,0)=0 AND COALESCE(v.optional,0)=0" + b.place_condition("v") +
               (base.empty() ? "" : " AND t.base=?");
    }

    // Keeps the row unless it is an order or stock voucher.
    void keep(db::Statement& st) {
        ++read;
        ListedVoucher x;
        Txn& t = x.txn;
        t.base = db::column_text(st, 3);
        if (is_inventory_base(t.base) && t.base != "Quotation") return;
        t.id = sqlite3_column_int64(st, 0);
        t.date = sqlite3_column_int(st, 1);
        t.vtype = db::column_text(st, 2);
        t.number = db::column_text(st, 4);
        x.party = sqlite3_column_int64(st, 5);
        t.party = b.ledger_name(x.party != 0 ? x.party : sqlite3_column_int64(st, 6));
        const std::int64_t amount = sqlite3_column_int64(st, 7);
        t.amount = amount < 0 ? -amount : amount;
        rows.push_back(std::move(x));
    }

    // The next vouchers of the period; true when the list is whole.
    bool list(std::size_t limit) {
        if (by_index) {
            if (!ids_read && chosen) {
                read_given();
                return ids.empty();
            }
            if (!ids_read) {
                db::Statement st(b.db, "SELECT v.id FROM vouchers v WHERE v.id IN (SELECT voucher FROM entries WHERE "
                                       "ledger=?1 UNION SELECT id FROM vouchers WHERE party=?1) AND +v.date BETWEEN "
                                       "?2 AND ?3 ORDER BY v.date, v.id");
                st.bind_int(party).bind_int(from).bind_int(to);
                while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
                ids_read = true;
                rows.reserve(ids.size());
                return ids.empty();
            }
            // A statement names at most this many ids.
            constexpr std::size_t kIdsPerStatement = 500;
            for (std::size_t taken = 0; id_at < ids.size() && taken < limit;) {
                const std::size_t n = std::min({kIdsPerStatement, ids.size() - id_at, limit - taken});
                db::Statement st(b.db, kListedColumns + ("v.id IN (" + marks(n) + ")") + conditions() +
                                           " ORDER BY v.date, v.id");
                for (std::size_t i = 0; i < n; ++i) st.bind_int(ids[id_at + i]);
                if (!base.empty()) st.bind_text(base);
                while (st.step()) keep(st);
                id_at += n;
                taken += n;
            }
            return id_at >= ids.size();
        }
        std::string sql = kListedColumns + std::string("v.date BETWEEN ? AND ? AND (v.date>? OR v.id>?)") + conditions();
        if (party != 0) sql += " AND (v.party=? OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?))";
        sql += " ORDER BY v.date, v.id LIMIT ?";
        db::Statement st(b.db, sql);
        st.bind_int(lo).bind_int(to).bind_int(lo).bind_int(last);
        if (!base.empty()) st.bind_text(base);
        if (party != 0) st.bind_int(party).bind_int(party);
        st.bind_int(static_cast<std::int64_t>(limit));
        std::size_t n = 0;
        while (st.step()) {
            ++n;
            lo = sqlite3_column_int(st, 1);
            last = sqlite3_column_int64(st, 0);
            keep(st);
        }
        return n < limit;
    }

    // The given vouchers of the period in list order.
    void read_given() {
        constexpr std::size_t kIdsPerStatement = 500;
        std::vector<std::pair<int, std::int64_t>> found;
        for (std::size_t at = 0; at < given.size(); at += kIdsPerStatement) {
            const std::size_t n = std::min(kIdsPerStatement, given.size() - at);
            db::Statement st(b.db, "SELECT v.date, v.id FROM vouchers v WHERE v.id IN (" + marks(n) +
                                       ") AND +v.date BETWEEN ? AND ?");
            for (std::size_t i = 0; i < n; ++i) st.bind_int(given[at + i]);
            st.bind_int(from).bind_int(to);
            while (st.step()) found.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int64(st, 1));
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const auto& [date, id] : found) ids.push_back(id);
        ids_read = true;
        rows.reserve(ids.size());
    }

    // The earliest date of the rows (the period's start when none).
    int first_date() const { return rows.empty() ? from : rows.front().txn.date; }

    // The plain parties of the documents, for PlainPending.
    std::vector<std::int64_t> plain_parties() const {
        std::vector<std::int64_t> out;
        std::unordered_set<std::int64_t> seen;
        for (const ListedVoucher& r : rows) {
            if (!is_document_base(r.txn.base) || r.party == 0 || r.party == cash || !seen.insert(r.party).second)
                continue;
            const Ledger* l = b.ledger_by_id(r.party);
            if (l && !l->billwise) out.push_back(r.party);
        }
        return out;
    }

    // The paid state of the next rows; true when every row has one.
    bool states(std::size_t limit) {
        // Working out a party's open bills counts as this many rows.
        constexpr std::size_t kBillsCost = 64;
        for (std::size_t spent = 0; at < rows.size() && spent < limit; ++at, ++spent) {
            Txn& t = rows[at].txn;
            const std::int64_t p = rows[at].party;
            if (is_document_base(t.base)) {
                if (p == cash && p != 0) {
                    t.party = "Cash";
                    t.status = "Paid";
                } else {
                    const Ledger* l = b.ledger_by_id(p);
                    if (l && !l->billwise) {
                        t.pending = plain->of(p, t.id);
                    } else if (l) {
                        auto it = party_bills.find(p);
                        if (it == party_bills.end()) {
                            it = party_bills.emplace(p, open_bills(b, p, 99999999)).first;
                            spent += kBillsCost;
                        }
                        t.pending = pending_of(it->second, t.id);
                    }
                    t.status = t.pending == 0 ? "Paid" : t.pending < t.amount ? "Partial" : "Unpaid";
                }
            }
            out.push_back(std::move(t));
        }
        return at >= rows.size();
    }
};

TxnListWalk::TxnListWalk(Books& b, int from, int to, std::string base, std::int64_t party)
    : s_(std::make_unique<State>(b, from, to, std::move(base), party)) {}

TxnListWalk::~TxnListWalk() = default;

bool TxnListWalk::step(std::size_t limit) {
    State& s = *s_;
    limit = std::max<std::size_t>(limit, 1);
    switch (s.stage) {
    case 0:
        if (!s.started) {
            s.started = true;
            s.cash = ledger_id(s.b, "Cash");
            s.by_index = s.party != 0 && party_by_index(s.b, s.from, s.to, s.party);
            // A party's list is read by its ids, or is short.
            s.counted = s.party != 0;
            if (!s.counted)
                s.count_to = std::min(s.to, static_cast<int>(db::query_int(s.b.db, "SELECT MAX(date) FROM vouchers")));
        }
        if (!s.counted && !s.by_index) {
            if (!s.count_days()) return true;
            s.counted = true;
            s.rows.reserve(s.expected);
            return true;
        }
        if (s.list(limit)) {
            // Chosen vouchers need their parties' vouchers from the earliest
            // of them only, read party by party.
            s.plain = s.chosen ? std::make_unique<PlainPending>(s.b, s.plain_parties(), s.first_date(), true)
                               : std::make_unique<PlainPending>(s.b, s.plain_parties(), s.from, false);
            if (s.chosen)
                for (const ListedVoucher& r : s.rows) s.plain->asked_from(r.party, r.txn.date, r.txn.id);
            s.out.reserve(s.rows.size());
            s.stage = 1;
        }
        return true;
    case 1:
        if (!s.plain->step(limit)) s.stage = 2;
        return true;
    case 2:
        if (!s.states(limit)) return true;
        std::reverse(s.out.begin(), s.out.end());
        s.stage = 3;
        return false;
    default: return false;
    }
}

int TxnListWalk::part() const { return s_->stage; }

std::size_t TxnListWalk::rows_read() const { return s_->read; }

std::size_t TxnListWalk::room() const { return s_->rows.capacity(); }

std::vector<Txn> TxnListWalk::take() { return std::move(s_->out); }

std::vector<Txn> txn_list(Books& b, int from, int to, const std::string& base, std::int64_t party) {
    TxnListWalk walk(b, from, to, base, party);
    while (walk.step(std::numeric_limits<std::size_t>::max() / 2)) {
    }
    return walk.take();
}

std::vector<Txn> txn_rows(Books& b, const std::vector<std::int64_t>& ids) {
    TxnListWalk walk(b, b.company.books_from, 99991231, "", 0);
    walk.s_->chosen = walk.s_->by_index = true;
    walk.s_->started = true;
    walk.s_->cash = ledger_id(b, "Cash");
    walk.s_->given = ids;
    while (walk.step(std::numeric_limits<std::size_t>::max() / 2)) {
    }
    return walk.take();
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
