// The group tree, the posting filter and the working place (branch and tender).
#include <stdexcept>
#include <unordered_set>

#include "books/books.h"

namespace {

// Upward walks follow at most this many parents, so a cycle in stored data
// ends the walk.
constexpr int kMaxDepth = 64;

// Aliases are pasted into SQL conditions, so only plain identifiers pass.
void check_alias(std::string_view alias) {
    // The empty test comes first because alias[0] may only be read when there is a character. A
    // leading digit is refused because a plain SQL identifier cannot start with one.
    bool ok = !alias.empty() && !(alias[0] >= '0' && alias[0] <= '9');
    for (char c : alias)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok) throw std::runtime_error("invalid table alias in a voucher filter");
}

}  // namespace

// Climbs parent by parent and answers the last id reached, which need not belong to a group: an
// unknown id comes back unchanged, and a parent id with no group behind it is itself the answer.
// Callers must therefore test the look-up of the result, as ledger_nature does.
std::int64_t Books::primary_group(std::int64_t group_id) const {
    std::int64_t id = group_id;
    for (int step = 0; step < kMaxDepth; ++step) {
        const Group* g = group_by_id(id);
        if (!g || g->parent == 0) break;
        id = g->parent;
    }
    return id;
}

// The nature is that of the topmost group over the ledger. An unknown ledger, or a chain that ends
// at a missing group, answers 'A'; a ledger directly at the root (group 0) answers 'L' without any
// group being read.
char Books::ledger_nature(std::int64_t ledger_id) const {
    const Ledger* l = ledger_by_id(ledger_id);
    if (!l) return 'A';
    if (l->grp == 0) return 'L';
    const Group* top = group_by_id(primary_group(l->grp));
    return top ? top->nature : 'A';
}

bool Books::group_is_under(std::int64_t group_id, std::string_view group_name) const {
    const Group* target = group_by_name(group_name);
    if (!target || group_id == 0) return false;
    std::int64_t id = group_id;
    // A group counts as being under itself, since the id is tested before the first step up. The
    // bound is inclusive for that reason: step 0 tests the group itself and steps 1 to 64 its
    // parents.
    for (int step = 0; step <= kMaxDepth && id != 0; ++step) {
        if (id == target->id) return true;
        const Group* g = group_by_id(id);
        if (!g) return false;
        id = g->parent;
    }
    return false;
}

bool Books::ledger_is_under(std::int64_t ledger_id, std::string_view group_name) const {
    const Ledger* l = ledger_by_id(ledger_id);
    return l && group_is_under(l->grp, group_name);
}

bool Books::is_party(std::int64_t ledger_id) const {
    return ledger_is_under(ledger_id, "Sundry Debtors") || ledger_is_under(ledger_id, "Sundry Creditors");
}

// Both read the kept index, in the order of the masters' lists, so that a
// walk down every group (the chart of accounts) does not read every ledger
// once a group.
std::vector<std::int64_t> Books::child_groups(std::int64_t group_id) const {
    // The answer is a copy, so it survives a later rebuild of the index. Asking for group 0 gives
    // the groups whose parent is 0, the top of the tree.
    const auto& children = group_index().children;
    const auto it = children.find(group_id);
    return it == children.end() ? std::vector<std::int64_t>() : it->second;
}

std::vector<std::int64_t> Books::group_ledgers(std::int64_t group_id) const {
    const auto& own = group_index().own;
    const auto it = own.find(group_id);
    return it == own.end() ? std::vector<std::int64_t>() : it->second;
}

const Books::GroupIndex& Books::group_index() const {
    GroupIndex& ix = group_index_;
    // The index is rebuilt when the epoch or either count differs from what it was built with.
    // Moving a ledger or group to another parent leaves both counts alone, so such a change shows
    // here only through masters_epoch_.
    if (ix.epoch != masters_epoch_ || ix.groups != groups.size() || ix.ledgers != ledgers.size()) {
        ix.children.clear();
        ix.own.clear();
        for (const Group& g : groups) ix.children[g.parent].push_back(g.id);
        for (const Ledger& l : ledgers) ix.own[l.grp].push_back(l.id);
        ix.epoch = masters_epoch_;
        ix.groups = groups.size();
        ix.ledgers = ledgers.size();
    }
    return ix;
}

std::vector<std::int64_t> Books::ledgers_under(std::int64_t group_id) const {
    // A depth-first walk over the kept index with an explicit stack. Each
    // group is entered once, so a cycle in stored data cannot loop.
    const GroupIndex& ix = group_index();
    const auto& children = ix.children;
    const auto& own = ix.own;

    std::vector<std::int64_t> out;
    std::unordered_set<std::int64_t> seen;
    struct Frame {
        const std::vector<std::int64_t>* kids;
        std::size_t next;
    };
    // Groups without children share this empty list, so a frame's pointer is never null.
    static const std::vector<std::int64_t> none;
    std::vector<Frame> stack;
    // Entering a group marks it seen, appends its own ledgers and then queues its children, so a
    // group's ledgers come before those of its subgroups.
    auto enter = [&](std::int64_t id) {
        seen.insert(id);
        if (auto it = own.find(id); it != own.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        auto it = children.find(id);
        stack.push_back({it == children.end() ? &none : &it->second, 0});
    };
    enter(group_id);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.kids->size()) {
            stack.pop_back();
            continue;
        }
        // The position is moved on before enter runs, because enter pushes onto the stack and may
        // reallocate it, which leaves f dangling. Nothing may use f after that call.
        std::int64_t child = (*f.kids)[f.next++];
        if (!seen.count(child)) enter(child);
    }
    return out;
}

// Adds up the group's whole subtree. A ledger absent from the totals adds nothing.
LedgerTotals Books::group_totals(std::int64_t group_id, const std::map<std::int64_t, LedgerTotals>& totals) const {
    LedgerTotals sum;
    for (std::int64_t id : ledgers_under(group_id)) {
        auto it = totals.find(id);
        if (it == totals.end()) continue;
        sum.opening += it->second.opening;
        sum.debit += it->second.debit;
        sum.credit += it->second.credit;
    }
    return sum;
}

std::string Books::posting_filter(std::string_view alias) const {
    check_alias(alias);
    const std::string a(alias);
    // For the alias v this asks for posted vouchers that are neither optional nor cancelled, and
    // takes a post-dated one once its date is on or before the working date. The place condition
    // brings its own leading AND, or is empty, so it can be appended directly.
    return a + ".posting=1 AND " + a + ".optional=0 AND " + a + ".cancelled=0 AND (" + a + ".postdated=0 OR " + a +
           ".date<=" + std::to_string(working_date) + ")" + place_condition(alias);
}

std::string Books::place_condition(std::string_view alias) const {
    check_alias(alias);
    const std::string a(alias);
    std::string out;
    // A working branch of 0 means no restriction, a positive one names a branch, and a negative
    // one means vouchers without a branch. Clamping turns -1 into 0, which COALESCE also gives for
    // NULL, so both stored forms of "no branch" match. The tender below works alike.
    if (working_branch != 0)
        out += " AND COALESCE(" + a + ".branch,0)=" + std::to_string(std::max<std::int64_t>(working_branch, 0));
    if (working_tender != 0)
        out += " AND COALESCE(" + a + ".tender,0)=" + std::to_string(std::max<std::int64_t>(working_tender, 0));
    return out;
}

std::string Books::place_caption() const {
    std::string out;
    if (working_branch != 0) {
        const Dim* d = working_branch > 0 ? dim_by_id(working_branch) : nullptr;
        out += "Branch: " + (d ? d->name : std::string("Head Office"));
    }
    if (working_tender != 0) {
        const Dim* d = working_tender > 0 ? dim_by_id(working_tender) : nullptr;
        if (!out.empty()) out += "  |  ";
        out += "Tender: " + (d ? d->name : std::string("No tender"));
    }
    return out;
}

bool Books::place_in_scope() const {
    if (scope_branch != 0 && working_branch != scope_branch) return false;
    if (scope_tender == 0) return true;
    if (working_tender != scope_tender) return false;
    // A tender's login reads its tender within the tender's own branch only.
    if (working_branch == 0) return true;
    const Dim* d = scope_tender > 0 ? dim_by_id(scope_tender) : nullptr;
    // A tender of branch 3 needs working branch 3. A tender without a branch, or the "no tender"
    // scope, needs -1, the Head Office.
    return working_branch == (d && d->branch > 0 ? d->branch : -1);
}

std::string Books::scope_caption() const {
    std::string out;
    if (scope_branch != 0) {
        const Dim* d = scope_branch > 0 ? dim_by_id(scope_branch) : nullptr;
        out = "Branch: " + (d ? d->name : std::string("Head Office"));
    }
    if (scope_tender != 0) {
        const Dim* d = scope_tender > 0 ? dim_by_id(scope_tender) : nullptr;
        if (!out.empty()) out += "  |  ";
        out += "Tender: " + (d ? d->name : std::string("No tender"));
    }
    return out;
}

bool Books::godown_in_place(std::int64_t godown_id) const {
    if (working_branch == 0 && working_tender == 0) return true;
    const Godown* g = godown_by_id(godown_id);
    // An unknown godown is treated as one with no branch and no tender, so it belongs to the Head
    // Office and to "No tender".
    const std::int64_t branch = g ? g->branch : 0;
    const std::int64_t tender = g ? g->tender : 0;
    if (working_branch != 0 && branch != std::max<std::int64_t>(working_branch, 0)) return false;
    if (working_tender != 0 && tender != std::max<std::int64_t>(working_tender, 0)) return false;
    return true;
}

std::int64_t Books::place_godown(std::int64_t branch, std::int64_t tender) const {
    branch = std::max<std::int64_t>(branch, 0);
    tender = std::max<std::int64_t>(tender, 0);
    // Both branch and tender must match, and the first such godown in list order wins; 0 means
    // there is none.
    for (const Godown& g : godowns)
        if (g.branch == branch && g.tender == tender) return g.id;
    return 0;
}

std::int64_t Books::ledger_opening(const Ledger& ledger) const {
    if (working_branch == 0 && working_tender == 0) return ledger.opening;
    // When both are set the tender decides and the branch is not looked at.
    const bool by_tender = working_tender != 0;
    const std::string_view kind = by_tender ? "Tender" : "Branch";
    const std::int64_t value = by_tender ? working_tender : working_branch;
    std::int64_t shared = 0;
    // The keys are ordered by ledger and then dimension, so starting at the smallest possible
    // dimension visits exactly this ledger's entries.
    for (auto it = dim_openings.lower_bound({ledger.id, INT64_MIN});
         it != dim_openings.end() && it->first.first == ledger.id; ++it) {
        const std::int64_t dim = it->first.second;
        if (dim <= 0) continue;
        const Dim* d = dim_by_id(dim);
        if (!d || d->dkind != kind) continue;
        if (value > 0 && value == dim) return it->second;
        shared += it->second;
    }
    if (value > 0) return 0;
    // Head Office, or "No tender", gets what the named places leave over. With an opening of 1000
    // and branches holding 300 and 200, the first branch answers 300, a branch with no entry 0,
    // and the Head Office 1000 - 500 = 500.
    return ledger.opening - shared;
}

std::vector<std::pair<std::int64_t, std::int64_t>> Books::ledger_dim_openings(std::int64_t ledger_id,
                                                                              std::string_view kind) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (auto it = dim_openings.lower_bound({ledger_id, INT64_MIN});
         it != dim_openings.end() && it->first.first == ledger_id; ++it) {
        const std::int64_t dim = it->first.second;
        // Unlike ledger_opening, which may answer a stored zero, this list leaves zero openings
        // out.
        if (dim <= 0 || it->second == 0) continue;
        const Dim* d = dim_by_id(dim);
        if (d && d->dkind == kind) out.emplace_back(dim, it->second);
    }
    return out;
}

std::vector<Dim> Books::dims_of_kind(std::string_view kind) const {
    std::vector<Dim> out;
    for (const Dim& d : dims)
        if (d.dkind == kind) out.push_back(d);
    return out;
}
