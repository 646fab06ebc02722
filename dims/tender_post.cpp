// The vouchers of a tender besides its bills: the Journal that credits the
// partners' salaries and shares of a period (with the mark that the period is
// posted), the partners' capital, drawings and expenses, and the security
// deposit and retention money held by the tender's client.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "books/books.h"
#include "books/master_steps.h"
#include "dims/places.h"
#include "dims/tender.h"
#include "dims/tender_sums.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace dims {

namespace {

// ---- posted marks ---------------------------------------------------------------

struct PostedMark {
    // The full meta key, kept so that a stale mark can be deleted by exactly the key it was read
    // under. The last day of the period is part of this key; the Journal's id and the first day
    // are in the value.
    std::string key;
    std::int64_t voucher = 0;
    int from = 0, to = 0;  // from: to itself for a mark that kept no start
};

// The closing dot ends the tender's id, so a search for tender 1 does not also find the marks of
// tender 12.
std::string posted_prefix(std::int64_t tender) { return "tp.posted." + std::to_string(tender) + "."; }

// Every mark of the tender. A mark whose Journal is gone (deleted, or its id
// taken by a voucher of another tender) is removed and not returned.
std::vector<PostedMark> live_marks(Books& books, std::int64_t tender) {
    // Marks are judged by the vouchers table on every call, so a mark left behind by a Journal
    // that went without its delete hook cannot block a new posting.
    std::vector<PostedMark> marks, stale;
    const std::string prefix = posted_prefix(tender);
    std::string end = prefix;
    // Raises the final "." to "/", the next character, which makes a half-open key range: for
    // tender 7 from "tp.posted.7." up to but not including "tp.posted.7/", so every key with that
    // prefix falls inside.
    end.back() = static_cast<char>(end.back() + 1);
    {
        // The reading statement lives in its own block and is finished before the loop below
        // deletes from the same table.
        db::Statement st(books.db, "SELECT k, COALESCE(v,'') FROM meta WHERE k>=? AND k<?");
        st.bind_text(prefix).bind_text(end);
        while (st.step()) {
            PostedMark m;
            m.key = db::column_text(st, 0);
            const std::string value = db::column_text(st, 1);
            // The part of the key after the prefix is the last day of the period, the same number
            // that posted_key appended.
            m.to = parse_int(std::string_view(m.key).substr(prefix.size()));
            m.voucher = parse_int64(value);
            // The value is the Journal's id, then "|" and the first day. Without a bar the period
            // shrinks to its last day, so such a mark clashes with a new period that contains that
            // day and with no other.
            const auto bar = value.find('|');
            m.from = bar == std::string::npos ? m.to : parse_int(std::string_view(value).substr(bar + 1));
            marks.push_back(m);
        }
    }
    std::vector<PostedMark> live;
    for (const PostedMark& m : marks) {
        // The tender is compared as well as the id, because an id can be taken again by a voucher
        // that has nothing to do with this mark. A voucher without a tender counts as tender 0.
        db::Statement st(books.db, "SELECT COUNT(*) FROM vouchers WHERE id=? AND COALESCE(tender,0)=?");
        st.bind_int(m.voucher).bind_int(tender);
        const bool there = st.step() && sqlite3_column_int64(st, 0) > 0;
        if (there) {
            live.push_back(m);
        } else {
            db::Statement del(books.db, "DELETE FROM meta WHERE k=?");
            del.bind_text(m.key);
            del.run();
        }
    }
    return live;
}

// The sides of one two-entry voucher.
std::int64_t save_two_entries(Books& books, const char* vtype, int date, std::int64_t tender, std::int64_t debit,
                              std::int64_t credit, std::int64_t amount, std::string narration,
                              const std::string& note) {
    Voucher v;
    v.vtype = vtype_id(books, vtype);
    v.date = date;
    v.tender = tender;
    const std::string n = trim(note);
    // A note of nothing but blanks is dropped, so the narration never ends in a bare dash.
    if (!n.empty()) narration += " - " + n;
    v.narration = narration;
    Entry dr, cr;
    dr.ledger = debit;
    // Debits are positive and credits negative, so the two entries sum to zero: 5000 becomes +5000
    // on the debit ledger and -5000 on the credit ledger. Callers pass a positive amount and
    // choose the direction by the order of the ledgers.
    dr.amount = amount;
    cr.ledger = credit;
    cr.amount = -amount;
    v.entries = {dr, cr};
    return books.save_voucher(v);
}

// ---- deposit ledgers ---------------------------------------------------------------

std::string tie_key(std::int64_t tender) { return "tp.dep." + std::to_string(tender); }

// The pair stored for the tender as "security|retention". An id whose ledger no longer exists
// comes back as 0, which lets deposit_ledgers look for a ledger by name instead.
DepositLedgers tied_ledgers(Books& books, std::int64_t tender) {
    DepositLedgers out;
    const std::string value = books.get_meta(tie_key(tender));
    if (value.empty()) return out;
    const auto bar = value.find('|');
    const std::int64_t security = parse_int64(value);
    const std::int64_t retention = bar == std::string::npos ? 0 : parse_int64(std::string_view(value).substr(bar + 1));
    if (books.ledger_by_id(security)) out.security = security;
    if (books.ledger_by_id(retention)) out.retention = retention;
    return out;
}

// Whether another tender holds the ledger as its deposit or retention ledger.
bool tied_elsewhere(Books& books, std::int64_t ledger, std::int64_t tender) {
    // "/" follows "." in character order, so the range takes in the ties of all tenders; the
    // tender's own tie is skipped in the loop.
    db::Statement st(books.db, "SELECT k, COALESCE(v,'') FROM meta WHERE k>='tp.dep.' AND k<'tp.dep/'");
    const std::string own = tie_key(tender);
    while (st.step()) {
        if (db::column_text(st, 0) == own) continue;
        const std::string value = db::column_text(st, 1);
        const auto bar = value.find('|');
        if (parse_int64(value) == ledger) return true;
        if (bar != std::string::npos && parse_int64(std::string_view(value).substr(bar + 1)) == ledger) return true;
    }
    return false;
}

// The ledger of that name when no other tender holds it, else 0.
std::int64_t named_ledger(Books& books, const std::string& name, std::int64_t tender) {
    // A look-up that creates nothing. A ledger tied to another tender is refused even though the
    // name fits, since its balance is that tender's money.
    const Ledger* l = books.ledger_by_name(name);
    return l && !tied_elsewhere(books, l->id, tender) ? l->id : 0;
}

// A deposit ledger for the tender: its name, or its name with a number when
// a ledger of that name belongs to another tender.
std::int64_t new_deposit_ledger(Books& books, const std::string& name, std::int64_t group, std::int64_t tender) {
    std::string candidate = name;
    // If "Security Deposit - Road" is tied to another tender, "Security Deposit - Road (2)" is
    // tried next, then (3), until a name is free or its ledger is untied. An existing untied
    // ledger of that name is taken over, not duplicated.
    for (int n = 2;; ++n) {
        const Ledger* l = books.ledger_by_name(candidate);
        if (l == nullptr || !tied_elsewhere(books, l->id, tender)) return ensure_ledger(books, candidate, group);
        candidate = name + " (" + std::to_string(n) + ")";
    }
}

}  // namespace

// ---- posting the partners' salaries and shares -----------------------------------------

std::string posted_key(std::int64_t tender, int to) { return posted_prefix(tender) + std::to_string(to); }

// Posts one Journal for the period and returns its id. The check of earlier marks, the Journal and
// the new mark run inside one bk::save_as_one step, so that a posted Journal and its mark belong
// together.
std::int64_t post_tender_shares(Books& books, std::int64_t tender, int from, int to) {
    const Dim t = require_tender(books, tender);
    std::int64_t journal = 0;
    std::int64_t as_one = tender;
    bk::save_as_one(books, as_one, [&] {
        const std::vector<PostedMark> marks = live_marks(books, tender);
        // Tested before the overlap so that the same last day gets its own message. The mark's key
        // holds just the tender and the last day, so a second posting to that day would overwrite
        // the first mark.
        for (const PostedMark& m : marks)
            require(m.to != to, "The shares to " + date_text(to) + " are already posted");
        // Two periods are apart when one ends before the other starts. With April to June posted,
        // June to August is refused: the mark ends after 1 June and starts before 31 August. July
        // to September passes.
        for (const PostedMark& m : marks)
            require(m.to < from || m.from > to,
                    "The shares from " + date_text(m.from) + " to " + date_text(m.to) + " are already posted");
        const TenderFigures f = tender_figures(books, tender, from, to);
        // Figures held at their bound are no amounts to post.
        Wide salary_total = 0;
        // The salaries are worked again from the partners' stored monthly amounts in the wide
        // type, since the figures in f may already be cut to the bound. Three months at 20000 and
        // at 15000 give 105000.
        for (const TenderPartner& p : load_partners(books, tender))
            salary_total += Wide(period_months(from, to)) * p.salary_month;
        require(salary_total <= kHeld, "The salaries and shares are too large to post");
        const Group* expenses = books.group_by_name("Indirect Expenses");
        require(expenses != nullptr, "Group Indirect Expenses is missing");
        const std::int64_t group = expenses->id;
        const std::int64_t shared_ledger = ensure_ledger(books, kProfitShared, group);
        const std::int64_t salary_ledger = ensure_ledger(books, kPartnerSalary, group);

        Voucher v;
        v.vtype = vtype_id(books, "Journal");
        v.date = to;
        v.tender = tender;
        v.narration = "Partners' salary and share of " + t.name + " " + date_text(from) + " to " + date_text(to);
        Wide salaries = 0, shares = 0;
        // The partners' entries are gathered apart so that the totals, known after the loop, can
        // stand first in the voucher.
        std::vector<Entry> partners;
        auto entry = [](std::int64_t ledger, std::int64_t amount) {
            Entry e;
            e.ledger = ledger;
            e.amount = amount;
            return e;
        };
        auto add = [&](std::int64_t ledger, std::int64_t amount) { partners.push_back(entry(ledger, amount)); };
        for (const PartnerFigures& p : f.partners) {
            if (p.salary != 0) {
                add(p.ledger, -p.salary);
                salaries += p.salary;
            }
            // A profit share is positive and credits the partner; a loss share is negative, so the
            // same line debits him and the total turns the shared ledger round to a credit.
            if (p.share != 0) {
                add(p.ledger, -p.share);
                shares += p.share;
            }
        }
        require(salaries != 0 || shares != 0, "Nothing to post");
        // held returns a sum unchanged when it fits, so a difference means the sum is beyond the
        // bound and the Journal could not balance.
        require(held(salaries) == salaries && held(shares) == shares && held(salaries + shares) == salaries + shares,
                "The salaries and shares are too large to post");
        // The totals are sums of the very amounts entered for the partners, so the Journal
        // balances whatever the rounding of single shares: shares of 60000 and 40000 with a salary
        // of 30000 give +100000 and +30000 against -130000.
        if (shares != 0) v.entries.push_back(entry(shared_ledger, held(shares)));
        if (salaries != 0) v.entries.push_back(entry(salary_ledger, held(salaries)));
        v.entries.insert(v.entries.end(), partners.begin(), partners.end());
        journal = books.save_voucher(v);
        // Written after the voucher is saved because the value needs the Journal's id. live_marks
        // and drop_posted_marks both read this "id|from" form, so the three must change together.
        books.set_meta(posted_key(tender, to), std::to_string(journal) + "|" + std::to_string(from));
    });
    return journal;
}

// Registered as a voucher delete hook in install_tenders, so it runs with any voucher's id and
// finds nothing for one that is not a posted Journal. Removing the mark frees the period to be
// posted again.
void drop_posted_marks(Books& books, std::int64_t voucher_id) {
    const std::string id = std::to_string(voucher_id);
    db::Statement st(books.db,
                     "DELETE FROM meta WHERE k>='tp.posted.' AND k<'tp.posted/' AND (v=?1 OR substr(v,1,?2)=?3)");
    // The bar is part of the comparison: for voucher 12 the first three characters must be "12|",
    // so a mark of voucher 123 stays. A value that is the bare id, without a start day, is matched
    // by the first test.
    st.bind_text(id).bind_int(static_cast<std::int64_t>(id.size()) + 1).bind_text(id + "|");
    st.run();
}

// ---- partner money ----------------------------------------------------------------------

std::int64_t partner_money(Books& books, std::int64_t tender, std::int64_t partner, const std::string& kind,
                           std::int64_t amount, std::int64_t account, int date, const std::string& note) {
    const Dim t = require_tender(books, tender);
    bool is_partner = false;
    // load_partners leaves out rows whose ledger is gone, so passing this test also shows that the
    // partner's ledger exists.
    for (const TenderPartner& p : load_partners(books, tender)) is_partner = is_partner || p.ledger == partner;
    require(is_partner, "Choose a partner of " + t.name);
    require(amount > 0, "Enter the amount");
    // The account must differ from the partner's ledger, or both entries would fall on one ledger
    // and cancel out.
    require(account != 0 && books.ledger_by_id(account) != nullptr && account != partner, "Choose the account");
    const std::string name = books.ledger_name(partner);
    // Cash or bank makes the voucher a Receipt or a Payment; against any other ledger no money
    // moves through the books, so it is a Journal.
    const bool money = is_cash_or_bank(books, account);
    if (kind == "capital")
        return save_two_entries(books, money ? "Receipt" : "Journal", date, tender, account, partner, amount,
                                "Capital put in by " + name, note);
    if (kind == "drawing")
        return save_two_entries(books, money ? "Payment" : "Journal", date, tender, partner, account, amount,
                                "Drawings of " + name, note);
    // The partner paid from his own pocket, so the expense is debited and his capital ledger
    // credited: 5000 spent raises what the tender owes him by 5000.
    if (kind == "expense")
        return save_two_entries(books, "Journal", date, tender, account, partner, amount,
                                books.ledger_name(account) + " paid by " + name + " for " + t.name, note);
    throw std::runtime_error("Capital, drawing or expense");
}

// ---- deposits and retention ---------------------------------------------------------------

DepositLedgers deposit_ledgers(Books& books, std::int64_t tender) {
    // The stored tie wins over the name, and the name serves a tender that has no tie yet or has
    // lost a ledger. Nothing is created or stored here, and a ledger that cannot be found stays 0.
    DepositLedgers out = tied_ledgers(books, tender);
    const Dim* d = books.dim_by_id(tender);
    if (d == nullptr) return out;
    if (out.security == 0) out.security = named_ledger(books, "Security Deposit - " + d->name, tender);
    if (out.retention == 0) out.retention = named_ledger(books, "Retention Money - " + d->name, tender);
    return out;
}

std::int64_t deposit_entry(Books& books, std::int64_t tender, const std::string& kind, std::int64_t amount,
                           std::int64_t account, int date, const std::string& note) {
    const Dim t = require_tender(books, tender);
    require(amount > 0, "Enter the amount");
    require(account != 0 && books.ledger_by_id(account) != nullptr, "Choose the account");
    std::int64_t id = 0;
    std::int64_t as_one = tender;
    bk::save_as_one(books, as_one, [&] {
        const Group* g = books.group_by_name(kDepositsGroup);
        const std::int64_t group = g ? g->id : ensure_group(books, kDepositsGroup, "Current Assets");
        // The pair is tied to the tender's id, so a renamed tender keeps its
        // balances and a new tender of the old name starts afresh.
        DepositLedgers l = deposit_ledgers(books, tender);
        // Zero means that no tie holds and that the usual name is either unused or taken by
        // another tender. Both ledgers are settled on the first entry of any kind, since the tie
        // stores them as a pair.
        if (l.security == 0) l.security = new_deposit_ledger(books, "Security Deposit - " + t.name, group, tender);
        if (l.retention == 0) l.retention = new_deposit_ledger(books, "Retention Money - " + t.name, group, tender);
        // Stored on every entry, so a ledger that was found by name is tied from then on.
        books.set_meta(tie_key(tender), std::to_string(l.security) + "|" + std::to_string(l.retention));
        const bool money = is_cash_or_bank(books, account);
        if (kind == "deposit given") {
            id = save_two_entries(books, money ? "Payment" : "Journal", date, tender, l.security, account, amount,
                                  "Security deposit / EMD for " + t.name, note);
        } else if (kind == "deposit refunded") {
            id = save_two_entries(books, money ? "Receipt" : "Journal", date, tender, account, l.security, amount,
                                  "Security deposit refunded - " + t.name, note);
        } else if (kind == "deposit forfeited") {
            // The loss moves from the deposit ledger to an expense: of 50000 given, 30000 refunded
            // and 20000 forfeited bring the deposit ledger back to zero.
            const Group* expenses = books.group_by_name("Indirect Expenses");
            require(expenses != nullptr, "Group Indirect Expenses is missing");
            const std::int64_t forfeited = ensure_ledger(books, kDepositForfeited, expenses->id);
            id = save_two_entries(books, "Journal", date, tender, forfeited, l.security, amount,
                                  "Security deposit forfeited - " + t.name, note);
        } else if (kind == "retention") {
            // Here the account is the one that keeps the money back. If 5000 of a bill is
            // retained, its ledger is credited 5000 and the retention ledger carries that sum
            // until the release reverses it.
            id = save_two_entries(books, "Journal", date, tender, l.retention, account, amount,
                                  "Retention kept back by " + books.ledger_name(account) + " - " + t.name, note);
        } else if (kind == "retention released") {
            id = save_two_entries(books, money ? "Receipt" : "Journal", date, tender, account, l.retention, amount,
                                  "Retention released - " + t.name, note);
        } else {
            // The kind is checked after the ledgers and the tie are written, so this throw relies
            // on bk::save_as_one to undo them.
            throw std::runtime_error("Unknown kind");
        }
    });
    return id;
}

}  // namespace dims
