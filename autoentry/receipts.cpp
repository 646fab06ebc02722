// Planning sales that follow receipts: every receipt into a cash or bank
// ledger becomes one invoice of its amount (or several smaller ones), and the
// receipts already sold by an earlier run are left out (table gen_links).
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "autoentry/sales_plan.h"
#include "books/books.h"
#include "books/schema.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/numbers.h"

namespace autoentry {

namespace {

// Turns the receipts of one cash or bank ledger into dated sale slots for the planner. Receipts
// are gathered first, without those already sold if asked; then money paid back to the same party
// can be taken off; then each receipt becomes one slot, several parts under a cap, or many small
// invoices. Amounts are in paise, and each slot carries the receipt's id. The parts of a receipt
// add up to the amount left for it after the paybacks.
struct ReceiptToFollow {
    int date = 0;
    std::int64_t amount = 0;
    std::int64_t party = 0;
    std::int64_t receipt = 0;
};

bool counted(const VoucherRow& row) { return !row.optional && !row.cancelled; }

// Rounds to the nearest rupee but stays in paise: 14950 becomes 15000.
std::int64_t whole_rupees(double paise) { return static_cast<std::int64_t>(std::round(paise / 100.0)) * 100; }

// The split of a big receipt into parts of at most `cap`.
std::vector<std::int64_t> split_parts(SalesPlanner& p, std::int64_t amount, std::int64_t cap) {
    // Rounded up: 250000 with a cap of 100000 needs 3 parts. The cap must be above 0; the caller
    // comes here only when a cap is set and the amount exceeds it.
    const std::int64_t k = (amount + cap - 1) / cap;
    std::vector<std::int64_t> parts;
    std::int64_t remaining = amount;
    for (std::int64_t j = k; j >= 2; --j) {
        std::int64_t base = remaining / j;
        // Each part may stray a tenth from the even share, but not past the cap. With 250000 over
        // 3 parts the share is 83333, so the random shift lies between -8333 and 8333.
        const std::int64_t spread = std::min(base / 10, cap - base);
        if (spread > 0)
            base += static_cast<std::int64_t>(static_cast<std::uint64_t>(p.rng()) %
                                              static_cast<std::uint64_t>(2 * spread + 1)) -
                    spread;
        std::int64_t part = std::min(base / 100 * 100, cap);
        // A part must be large enough for the rest to fit under the cap: with 250000 left, 3 parts
        // and a cap of 100000, the first takes at least 50000.
        part = std::max(part, remaining - (j - 1) * cap);
        remaining -= part;
        parts.push_back(part);
    }
    // The last part takes the whole remainder, including the paise cut off above, so the sum stays
    // exact.
    parts.push_back(remaining);
    return parts;
}

}  // namespace

std::set<std::int64_t> sold_receipts(Books& books) {
    exec_sql(books.db, gen_links_table_sql);
    // A link counts only while its sale voucher still exists, so deleting the sale frees the
    // receipt for another run.
    db::Statement st(books.db,
                     "SELECT DISTINCT g.receipt FROM gen_links g WHERE EXISTS(SELECT 1 FROM vouchers v WHERE "
                     "v.id=g.sale)");
    std::set<std::int64_t> sold;
    while (st.step()) sold.insert(sqlite3_column_int64(st, 0));
    return sold;
}

void sales_from_receipts(SalesPlanner& p) {
    const SalesRequest& r = p.request;
    Books& books = p.books;
    if (r.rledger == 0) throw std::runtime_error("Choose the cash / bank ledger whose receipts become sales");
    const std::set<std::int64_t> sold = r.skip_sold ? sold_receipts(books) : std::set<std::int64_t>{};

    std::vector<ReceiptToFollow> receipts;
    std::int64_t left_out = 0;
    for (const VoucherRow& row : books.voucher_register(r.from, r.to, "Receipt", 0, 0)) {
        if (!counted(row)) continue;
        if (sold.count(row.id)) {
            ++left_out;
            continue;
        }
        const Voucher v = books.load_voucher(row.id);
        std::int64_t amount = 0;
        std::int64_t payer = 0;
        bool from_rfrom = false;
        for (const Entry& e : v.entries) {
            // In a receipt the money ledger has the positive amount and the payer a negative one.
            // The first negative entry names the payer, unless a payer was chosen in the request.
            if (e.ledger == r.rledger && e.amount >= 1) amount += e.amount;
            if (e.amount < 0) {
                if (payer == 0) payer = e.ledger;
                if (e.ledger == r.rfrom) from_rfrom = true;
            }
        }
        if (r.rfrom != 0 && !from_rfrom) continue;
        if (amount <= 0) continue;
        receipts.push_back({v.date, amount, r.rfrom != 0 ? r.rfrom : payer, v.id});
    }
    if (left_out > 0)
        p.messages +=
            int_text(left_out) + " receipt(s) already sold earlier - left out (delete their sale to sell them again)\n";

    if (r.rnet) {
        std::map<std::int64_t, std::int64_t> received;
        for (const ReceiptToFollow& rc : receipts) received[rc.party] += rc.amount;
        std::map<std::int64_t, std::int64_t> paid_back;
        for (const VoucherRow& row : books.voucher_register(r.from, r.to, "Payment", 0, 0)) {
            if (!counted(row)) continue;
            const Voucher v = books.load_voucher(row.id);
            std::int64_t paid = 0;
            std::int64_t payee = 0;
            for (const Entry& e : v.entries) {
                if (e.ledger == r.rledger && e.amount < 0) paid -= e.amount;
                if (payee == 0 && e.amount > 0) payee = e.ledger;
            }
            if (payee == 0 || paid < 1) continue;
            if (r.rfrom != 0 && payee != r.rfrom) continue;
            // Paybacks to someone without receipts here are ignored. This also keeps the divisor
            // of the share below above 0.
            if (!received.count(payee)) continue;
            paid_back[payee] += paid;
        }
        for (const auto& [payee, back] : paid_back) {
            const std::int64_t in = received[payee];
            // Paybacks shrink all receipts of the party in proportion: 100000 received and 25000
            // back give 0.75, so a receipt of 40000 sells 30000. If as much or more went back, the
            // share is 0 and the receipts are dropped below.
            const double share = std::max(0.0, static_cast<double>(in - back) / static_cast<double>(in));
            const Ledger* l = books.ledger_by_id(payee);
            p.messages += (l ? l->name : std::string("?")) + ": received " + format_paise(in, true) +
                          ", paid back " + format_paise(back, true) + " - sold " +
                          format_paise(std::max<std::int64_t>(in - back, 0), true) + "\n";
            for (ReceiptToFollow& rc : receipts)
                if (rc.party == payee) rc.amount = whole_rupees(static_cast<double>(rc.amount) * share);
        }
        receipts.erase(std::remove_if(receipts.begin(), receipts.end(),
                                      [](const ReceiptToFollow& rc) { return rc.amount < 1; }),
                       receipts.end());
    }

    // Invoice amounts taken from the bank receipts of the period (UPI and the like).
    std::vector<std::int64_t> upi;
    // Amounts are drawn from real bank receipts only when small invoices are wanted and the range
    // is not given at both ends.
    const bool use_list = r.rsmall && !(r.rsmin > 0 && r.rsmax > 0);
    if (use_list) {
        for (const VoucherRow& row : books.voucher_register(r.from, r.to, "Receipt", 0, 0)) {
            if (!counted(row)) continue;
            const Voucher v = books.load_voucher(row.id);
            for (const Entry& e : v.entries) {
                if (e.amount <= 0 || e.ledger == r.rledger || !books.ledger_by_id(e.ledger)) continue;
                if (books.ledger_is_under(e.ledger, "Bank Accounts") || books.ledger_is_under(e.ledger, "Bank OD A/c"))
                    upi.push_back(e.amount);
            }
        }
        std::sort(upi.begin(), upi.end());
        if (upi.size() < 5)
            throw std::runtime_error("Too few UPI receipts to follow: give the invoice amount range (from - to)");
        // The list is sorted, so cutting its end drops the largest tenth: 30 amounts become 27.
        // Short lists are kept whole.
        if (upi.size() > 20) upi.resize(9 * upi.size() / 10);
    }

    std::vector<SaleSlot> made;
    for (const ReceiptToFollow& rc : receipts) {
        const std::int64_t party = r.rparty ? rc.party : r.party;
        const auto add = [&](int date, std::int64_t amount) {
            SaleSlot slot;
            slot.date = date;
            slot.amount = amount;
            slot.party = party;
            slot.receipt = rc.receipt;
            made.push_back(std::move(slot));
        };
        if (!r.rsmall && (r.rcap <= 0 || rc.amount <= r.rcap)) {
            add(rc.date, rc.amount);
        } else if (!r.rsmall) {
            const std::vector<std::int64_t> parts = split_parts(p, rc.amount, r.rcap);
            // Every part is dated on the receipt's own day: a sale never
            // comes before the money it follows.
            for (const std::int64_t part : parts) add(rc.date, part);
        } else {
            std::int64_t left = rc.amount;
            while (left > 0) {
                std::int64_t a = 0;
                if (!upi.empty()) {
                    a = upi[static_cast<std::size_t>(static_cast<std::uint64_t>(p.rng()) % upi.size())];
                } else {
                    // Both ends of the range can be drawn, hence the + 1: 20000 to 50000 gives
                    // 30001 values. The floor of 1 avoids a modulo by zero when the range is
                    // reversed.
                    const std::int64_t m = std::max<std::int64_t>(1, r.rsmax - r.rsmin + 1);
                    a = r.rsmin + static_cast<std::int64_t>(static_cast<std::uint64_t>(p.rng()) %
                                                            static_cast<std::uint64_t>(m));
                }
                a = a / 100 * 100;
                // At least one rupee is asked for each time, so what is left shrinks on every
                // round and the loop ends.
                if (a < 100) a = 100;
                if (r.rcap > 0 && a > r.rcap) a = r.rcap;
                if (a > left) a = left;
                // A rest of less than a rupee joins this invoice: with 50050 left and 50000 drawn,
                // all 50050 is taken.
                if (left - a >= 1 && left - a <= 99) a = left;
                add(rc.date, a);
                left -= a;
            }
        }
    }
    p.slots.insert(p.slots.end(), made.begin(), made.end());
    // Stable, so slots of the same day keep the order in which they were added, and the parts of
    // one receipt stay in sequence.
    std::stable_sort(p.slots.begin(), p.slots.end(),
                     [](const SaleSlot& a, const SaleSlot& b) { return a.date < b.date; });
}

}  // namespace autoentry
