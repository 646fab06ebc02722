// The member loop over a business group's companies, the business and party
// figures built on it, the login gate of a business read from another one,
// and the checked sums and texts the group reports share.
#include "dims/bgroup_loop.h"

#include <exception>
#include <stdexcept>

#include "books/books.h"
#include "books/users.h"
#include "foundation/numbers.h"
#include "reports/report.h"

namespace bgroup {

namespace {

// Describes the open company in the same form as a group member, for group_members to use when
// there is no group list.
Member self_member(Books& books) {
    Member m;
    m.path = books.db_path;
    m.name = books.company.name;
    m.gstin = books.company.gstin;
    m.self = true;
    return m;
}

// The name decides first and is accepted for any ledger; the GSTIN is a fallback for a party named
// differently in another business, and there only common parties count. The first match in ledger
// order wins.
const Ledger* find_party(Books& b, const std::string& party, const std::string& gstin) {
    if (const Ledger* l = b.ledger_by_name(party)) return l;
    // Without this, an empty GSTIN would match the first common party that has none.
    if (gstin.empty()) return nullptr;
    for (const Ledger& l : b.ledgers)
        if (l.gstin == gstin && is_common_party(b, l)) return &l;
    return nullptr;
}

// Figures are paired by position, so the total and a business's row must both go through this
// list. A new figure has to be added here and in FiguresWork::step. The pointers are valid only
// while f lives.
std::vector<std::int64_t*> figure_fields(BusinessFigures& f) {
    return {&f.income, &f.expenses,   &f.gross_profit, &f.net_profit, &f.assets,    &f.liabilities,
            &f.cash_bank, &f.stock, &f.receivable,   &f.payable,    &f.difference};
}

}  // namespace

// The result is never empty: a company outside any group is reported as a group of one.
std::vector<Member> group_members(const std::string& data_path, Books& books) {
    std::vector<Member> list = members(data_path, books);
    if (list.empty()) list.push_back(self_member(books));
    return list;
}

// The open company is read with no place filter (its place restored however
// the work ends); any other business is opened for the step, checked against
// its logins, and closed after it.
void read_member(Books& books, const Member& m, const MemberWork& work) {
    if (m.self) {
        // Built before the two filters are cleared, so that it holds the user's own place to put
        // back.
        reports::PlaceKeeper keep(books);
        books.working_branch = 0;
        books.working_tender = 0;
        work(m, books);
        return;
    }
    struct Forget {
        // The figures remembered for this business must not be taken for
        // those of a later one opened at the same place in memory.
        ~Forget() { reports::forget_figures(); }
    } forget;
    // Declared after forget and so destroyed before it: the remembered figures are dropped once
    // this company is gone, also when opening, the login check or the work throws.
    Books other;
    other.open_company(m.path);
    other.working_date = books.working_date;
    // Checked before the work sees any figure. The refusal text becomes the exception's message,
    // which the callers list under the business's name.
    const std::string refusal = read_refusal(other, books.history_user);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    work(m, other);
}

// An empty result means the reading is allowed. A business without active users has no gate;
// otherwise the signed-in user must exist there, be active and hold the report permission in that
// business's own role.
std::string read_refusal(Books& member, const std::string& signed_in_user) {
    if (!users::count_active_users(member.db)) return {};
    if (signed_in_user.empty())
        return "it has logins of its own; sign in with a user it knows to include it";
    for (const users::User& u : users::list_users(member.db)) {
        if (!users::same_name(u.name, signed_in_user)) continue;
        if (u.active && users::role_permissions(member.db, u.role).count(users::kViewReports)) return {};
        // The first user of that name decides; an inactive one or one without the permission falls
        // through to the refusal.
        break;
    }
    return "the user " + signed_in_user + " may not view its reports";
}

// One failing business does not stop the others. Work that throws halfway keeps what it has
// already added to the caller's sums, so it should do its checks first and store last.
void for_each_member(const std::string& data_path, Books& books, std::vector<std::string>* errors,
                     const MemberWork& work) {
    for (const Member& m : group_members(data_path, books)) {
        try {
            read_member(books, m, work);
        } catch (const std::exception& e) {
            if (errors) errors->push_back(m.name + ": " + e.what());
        }
    }
}

bool add_checked(std::int64_t& total, std::int64_t value) {
    std::int64_t sum = 0;
    // The sum goes to a local first, so on overflow total keeps its old value: INT64_MAX plus 1
    // returns false and total is still INT64_MAX.
    if (__builtin_add_overflow(total, value, &sum)) return false;
    total = sum;
    return true;
}

// Works in two passes so that the totals change together or not at all. Totals 10 and INT64_MAX
// with values 5 and 1: 15 is computed, the second sum fails, and the 10 stays. There must be at
// least as many values as totals.
bool add_all_checked(std::vector<std::int64_t*> const& totals, std::vector<std::int64_t> const& values) {
    std::vector<std::int64_t> sums;
    sums.reserve(totals.size());
    for (std::size_t k = 0; k < totals.size(); ++k) {
        std::int64_t s = *totals[k];
        if (!add_checked(s, values[k])) return false;
        sums.push_back(s);
    }
    for (std::size_t k = 0; k < totals.size(); ++k) *totals[k] = sums[k];
    return true;
}

// Only the member list is read here; the figures of each business are read by step, one per call.
FiguresWork::FiguresWork(const std::string& data_path, Books& books, int from, int to)
    : books_(books), from_(from), to_(to), members_(group_members(data_path, books)) {
    total_.is_business = 0;
    total_.name = kGroupTotal;
    if (members_.empty()) rows_.push_back(total_);
}

// Returns true while businesses remain. With three of them the calls give true, true, false, and
// the last also appends the total row; a further call returns false and adds nothing.
bool FiguresWork::step() {
    if (next_ >= members_.size()) return false;
    // The position moves on before the reading, so a business that fails is noted once and not
    // tried again.
    const Member& member = members_[next_++];
    try {
        read_member(books_, member, [&](const Member& m, Books& b) {
            const std::vector<reports::DimFigures> dims = reports::dim_summary(b, "Branch", from_, to_);
            if (dims.empty()) throw std::runtime_error("no figures");
            // The last row of the branch summary is taken as the figures of the whole business.
            const reports::DimFigures& t = dims.back();
            BusinessFigures r;
            r.name = m.name;
            r.income = t.income;
            r.expenses = t.expenses;
            r.gross_profit = t.gross_profit;
            r.net_profit = t.nett_profit;
            r.assets = t.assets;
            r.liabilities = t.liabilities;
            r.cash_bank = t.cash_bank;
            r.stock = t.stock;
            r.receivable = t.receivable;
            r.payable = t.payable;
            r.difference = t.difference;
            r.path = m.path;
            std::vector<std::int64_t> values;
            for (std::int64_t* f : figure_fields(r)) values.push_back(*f);
            // Added to the total before the row is stored: a business that would overflow it gets
            // an error and no row, so the total always matches the rows above it.
            if (!add_all_checked(figure_fields(total_), values)) throw std::runtime_error(kTotalTooLarge);
            rows_.push_back(std::move(r));
        });
    } catch (const std::exception& e) {
        errors_.push_back(member.name + ": " + e.what());
    }
    if (next_ < members_.size()) return true;
    rows_.push_back(total_);
    return false;
}

std::vector<BusinessFigures> business_figures(const std::string& data_path, Books& books, int from, int to,
                                              std::vector<std::string>* errors) {
    FiguresWork work(data_path, books, from, to);
    while (work.step()) {
    }
    if (errors) errors->insert(errors->end(), work.errors().begin(), work.errors().end());
    return work.rows();
}

// Unlike business_figures, this gives each business a row even when the party is missing there or
// the reading failed; such a row carries only the business's name.
std::vector<PartyFigures> party_figures(const std::string& data_path, Books& books, const std::string& party,
                                        int from, int to, std::vector<std::string>* errors) {
    std::string gstin;
    // The GSTIN comes from the open company's ledger of that name and serves to find the party
    // under another name elsewhere.
    if (const Ledger* l = books.ledger_by_name(party)) gstin = l->gstin;
    PartyFigures total;
    total.business = kGroupTotal;
    total.found = true;
    std::vector<PartyFigures> rows;
    for (const Member& m : group_members(data_path, books)) {
        PartyFigures row;
        row.business = m.name;
        try {
            read_member(books, m, [&](const Member&, Books& b) {
                const Ledger* l = find_party(b, party, gstin);
                if (!l) return;
                const LedgerTotals t = b.ledger_totals(l->id, from, to);
                // Filled as a copy and assigned to row only after the checks below, so a failure
                // leaves no half-filled row.
                PartyFigures found = row;
                found.opening = t.opening;
                found.debit = t.debit;
                found.credit = t.credit;
                found.closing = t.opening;
                // Closing is opening plus debit minus credit: 500, 300 and 200 give 800, then 600.
                if (!add_checked(found.closing, t.debit) || !add_checked(found.closing, -t.credit))
                    throw std::runtime_error(kTotalTooLarge);
                found.found = true;
                if (!add_all_checked({&total.opening, &total.debit, &total.credit, &total.closing},
                                     {found.opening, found.debit, found.credit, found.closing}))
                    throw std::runtime_error(kTotalTooLarge);
                row = found;
            });
        } catch (const std::exception& e) {
            if (errors) errors->push_back(m.name + ": " + e.what());
        } catch (...) {
            // Catches what is not a std::exception, so the remaining businesses are still read.
            if (errors) errors->push_back(m.name + ": could not be read");
        }
        rows.push_back(std::move(row));
    }
    rows.push_back(std::move(total));
    return rows;
}

// Positive amounts are debits and negative ones credits: -2500 is formatted as 2500 with " Cr".
// Zero gives an empty text.
std::string balance_text(std::int64_t paise) {
    if (paise == 0) return {};
    // The magnitude of the most negative amount does not fit: such a balance
    // is beyond every amount the books accept, shown at the bound.
    const std::int64_t size = paise > 0 ? paise : paise == INT64_MIN ? INT64_MAX : -paise;
    return format_paise(size) + (paise > 0 ? " Dr" : " Cr");
}

std::string short_name(const std::string& name) {
    // A size of 22 is kept whole; from 23 on, the first 21 and a full stop again make 22.
    return name.size() <= 22 ? name : name.substr(0, 21) + ".";
}

std::string partial_label(const std::string& label, bool partial) {
    return partial ? label + " - partial" : label;
}

// The count is of businesses left out: 1 reads "1 business is", 2 reads "2 businesses are".
std::string partial_note(std::size_t count) {
    return "Partial: " + std::to_string(count) + (count == 1 ? " business is" : " businesses are") +
           " not in the totals (named above).";
}

}  // namespace bgroup
