// Common parties and items of a business group: the copy of one master into
// another business in one transaction, the sharing after a save that spends
// the save's intents business by business, and the synchronising pass.
#include "dims/bgroup_share.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "books/books.h"
#include "books/rights_aside.h"
#include "books/text_util.h"
#include "books/users.h"
#include "foundation/disk_fault.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"

namespace bgroup {

namespace {

constexpr int kDeepestChain = 64;  // a parent chain longer than this is a loop in stored data

// A change of the target failed half-way: what was rolled back leaves the
// masters in memory ahead of the file, so they are read again.
template <class Work>
std::int64_t in_one_transaction(Books& target, Work&& work) {
    try {
        db::Transaction tx(target.db);
        const std::int64_t id = work();
        tx.commit();
        return id;
    } catch (...) {
        try {
            target.load_masters();
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
}

std::int64_t map_group(Books& source, std::int64_t id, Books& target, int depth = 0) {
    const Group* g = source.group_by_id(id);
    if (!g) return 0;
    if (const Group* t = target.group_by_name(g->name)) return t->id;
    require(depth < kDeepestChain, "The group '" + g->name + "' lies under itself");
    Group made;
    made.name = g->name;
    made.alias = g->alias;
    made.nature = g->nature;
    made.gross = g->gross;
    made.subledger = g->subledger;
    made.sortkey = g->sortkey;
    const std::int64_t parent = g->parent;
    made.parent = parent ? map_group(source, parent, target, depth + 1) : 0;
    return target.save_group(made);
}

std::int64_t map_stock_group(Books& source, std::int64_t id, Books& target, int depth = 0) {
    const StockGroup* g = source.stock_group_by_id(id);
    if (!g) return 0;
    if (const StockGroup* t = target.stock_group_by_name(g->name)) return t->id;
    require(depth < kDeepestChain, "The stock group '" + g->name + "' lies under itself");
    StockGroup made;
    made.name = g->name;
    made.addable = g->addable;
    const std::int64_t parent = g->parent;
    made.parent = parent ? map_stock_group(source, parent, target, depth + 1) : 0;
    return target.save_stock_group(made);
}

std::int64_t map_unit(Books& source, std::int64_t id, Books& target) {
    const Unit* u = id ? source.unit_by_id(id) : nullptr;
    if (!u) return 0;
    if (const Unit* t = target.unit_by_symbol(u->symbol)) return t->id;
    Unit made = *u;
    made.id = 0;
    return target.save_unit(made);
}

// A business that asks for logins is written only for the open company's
// signed-in user, when that user is active there with the right to alter masters.
void check_member_login(Books& source, Books& member) {
    if (!users::count_active_users(member.db)) return;
    const std::string& user = source.history_user;
    if (!user.empty())
        for (const users::User& u : users::list_users(member.db))
            if (u.active && users::same_name(u.name, user)) {
                if (users::role_permissions(member.db, u.role).count(users::kManageMasters)) return;
                break;
            }
    throw std::runtime_error(user.empty() ? "it asks for a login"
                                          : user + " may not alter its masters there");
}

// Whether the business's file can be written now: false while another
// program holds it (SQLite waits for no one here).
bool writable_now(Books& b) {
    try {
        db::exec_sql(b.db, "BEGIN IMMEDIATE");
    } catch (const std::exception&) {
        return false;
    }
    try {
        db::exec_sql(b.db, "ROLLBACK");
    } catch (const std::exception&) {
    }
    return true;
}

constexpr const char* kInUse = "it is in use by another program";
// Follows the reason of a business that is still owed its copies.
constexpr const char* kKeptForLater = " - kept, and tried again on the next entry";

// Opens a business of the group for writing, as the open company's user:
// throws Unreachable with the reason in the user's words when it cannot be
// opened, asks for a login that user lacks there, or is held by another
// program. A business in that state is owed its copies still.
struct Unreachable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void open_member(Books& source, const std::string& path, Books& member) {
    try {
        member.open_company(path);
    } catch (const db::DiskFault& fault) {
        if (fault.kind() == db::DiskFaultKind::locked) throw Unreachable(kInUse);
        throw Unreachable("it cannot be opened (" + fault.detail() + ")");
    } catch (const std::exception& ex) {
        const std::string why = ex.what();
        if (why.find("locked") != std::string::npos || why.find("busy") != std::string::npos)
            throw Unreachable(kInUse);
        throw Unreachable("it cannot be opened (" + why + ")");
    }
    if (member.read_only) throw Unreachable("its file is read-only");
    member.working_date = source.working_date;
    try {
        check_member_login(source, member);
    } catch (const std::exception& ex) {
        throw Unreachable(ex.what());
    }
    if (!writable_now(member)) throw Unreachable(kInUse);
}

// A business that is no member now: one whose file reads and names another
// group (or none). A file that cannot be read is still owed what it was owed.
bool left_group(Books& source, const std::string& path) {
    try {
        Books other;
        other.open_company(path);
        return bk::ascii_lower(group_name(other)) != bk::ascii_lower(group_name(source));
    } catch (const std::exception&) {
        return false;
    }
}

// Keeps the open company's save hooks (and so its intent triggers) quiet.
class QuietSaves {
public:
    explicit QuietSaves(Books& books) : books_(books), was_(books.hooks_off) { books.hooks_off = true; }
    ~QuietSaves() { books_.hooks_off = was_; }
    QuietSaves(const QuietSaves&) = delete;
    QuietSaves& operator=(const QuietSaves&) = delete;

private:
    Books& books_;
    bool was_;
};

using CopyInto = std::function<void(Books& member, const std::string& old_name)>;

// Spends the intents of one master: each business owed it takes the copy and
// the intents' ids in one transaction; the source then drops them. A business
// that cannot take it now (unreachable, behind a login, held by another
// program) keeps its intents for a later entry; one that refuses it by its
// own rule is named and its intents dropped; one that left the group has its
// intents dropped.
int spend_intents(const std::string& data_folder, Books& books, const char* kind, std::int64_t master,
                  const std::string& old_name, bool after_save, std::string* errors, const CopyInto& copy) {
    const std::vector<Member> group = members(data_folder, books);
    std::vector<Intent> pending = pending_intents(books, kind, master);
    // Right after a save, a business that joined the group after the company
    // was entered (or a save made while the connection was not armed) is owed
    // the master too. Finishing spends only what is recorded: a business that
    // took the master already may have changed it since.
    std::vector<std::string> unowed;
    for (const Member& m : group)
        if (after_save && !m.self &&
            std::none_of(pending.begin(), pending.end(), [&](const Intent& i) { return i.member == m.path; }))
            unowed.push_back(m.path);
    if (!unowed.empty()) {
        add_intents(books, kind, master, old_name, unowed);
        pending = pending_intents(books, kind, master);
    }
    // Member path -> its intents, oldest first; members in the order met.
    std::vector<std::pair<std::string, std::vector<Intent>>> owed;
    for (const Intent& i : pending) {
        auto it = std::find_if(owed.begin(), owed.end(), [&](const auto& o) { return o.first == i.member; });
        if (it == owed.end()) it = owed.insert(owed.end(), {i.member, {}});
        it->second.push_back(i);
    }
    int count = 0;
    for (const auto& owing : owed) {
        const std::string& path = owing.first;
        const std::vector<Intent>& intents = owing.second;
        std::vector<std::string> ids;
        for (const Intent& i : intents) ids.push_back(i.id);
        const auto member = std::find_if(group.begin(), group.end(),
                                         [&](const Member& m) { return !m.self && m.path == path; });
        if (member == group.end()) {
            if (left_group(books, path))
                drop_intents(books, ids);
            else
                add_error(errors, "The business at " + path, std::string("it cannot be opened") + kKeptForLater);
            continue;
        }
        try {
            Books other;
            open_member(books, path, other);
            try {
                if (!intents_taken(other, ids))
                    in_one_transaction(other, [&] {
                        // The oldest name finds the master there: every change since is in this copy.
                        copy(other, intents.front().old_name);
                        mark_taken(other, ids);
                        return std::int64_t{0};
                    });
                ++count;
            } catch (const std::exception& ex) {
                if (!writable_now(other)) throw Unreachable(kInUse);
                add_error(errors, member->name, ex.what());  // its own rule: refused for good
            }
        } catch (const Unreachable& ex) {
            add_error(errors, member->name, ex.what() + std::string(kKeptForLater));
            continue;
        }
        drop_intents(books, ids);
    }
    return count;
}

// Drops the intents of a master the group does not share.
int not_shared(Books& books, const char* kind, std::int64_t master) {
    std::vector<std::string> ids;
    for (const Intent& i : pending_intents(books, kind, master)) ids.push_back(i.id);
    drop_intents(books, ids);
    return 0;
}

}  // namespace

void add_error(std::string* errors, const std::string& business, const std::string& message) {
    if (!errors) return;
    if (!errors->empty()) *errors += "; ";
    *errors += business + ": " + message;
}

bool is_common_party(Books& books, const Ledger& ledger) {
    if (ledger.reserved || ledger.name == "Walk-in Customer") return false;
    if (books.get_meta("qemp." + std::to_string(ledger.id)) == "1") return false;
    return books.ledger_is_under(ledger.id, "Sundry Debtors") ||
           books.ledger_is_under(ledger.id, "Sundry Creditors");
}

std::int64_t copy_party(Books& source, const Ledger& party, const std::string& old_name, Books& target) {
    const Ledger* match = old_name.empty() ? nullptr : target.ledger_by_name(old_name);
    if (!match) match = target.ledger_by_name(party.name);
    if (match && !is_common_party(target, *match))
        throw std::runtime_error("'" + match->name + "' in " + target.company.name +
                                 " is not a party ledger");
    if (!match && !party.gstin.empty()) {
        int found = 0;
        for (const Ledger& l : target.ledgers)
            if (l.gstin == party.gstin && is_common_party(target, l)) {
                ++found;
                match = &l;
            }
        if (found != 1) match = nullptr;
    }
    Ledger l;
    l.billwise = party.billwise;
    if (match) l = *match;  // copied now: the masters are read again after each save below
    const bool billwise_travels = !match || match->opening == 0;
    return in_one_transaction(target, [&] {
        l.grp = map_group(source, party.grp, target);
        l.name = party.name;
        l.alias = party.alias;
        l.address = party.address;
        l.state = party.state;
        l.gstin = party.gstin;
        l.pan = party.pan;
        l.reg_type = party.reg_type;
        l.gst_hist = party.gst_hist;
        l.phone = party.phone;
        l.email = party.email;
        l.bank_acno = party.bank_acno;
        l.ifsc = party.ifsc;
        l.upi = party.upi;
        l.credit_days = party.credit_days;
        l.interest = party.interest;
        l.int_rate = party.int_rate;
        if (billwise_travels) l.billwise = party.billwise;
        return target.save_ledger(l);
    });
}

std::int64_t copy_item(Books& source, const StockItem& item, const std::string& old_name, Books& target) {
    const StockItem* match = old_name.empty() ? nullptr : target.item_by_name(old_name);
    if (!match) match = target.item_by_name(item.name);
    StockItem it;
    if (match) it = *match;
    return in_one_transaction(target, [&] {
        it.grp = item.grp ? map_stock_group(source, item.grp, target) : 0;
        it.unit = map_unit(source, item.unit, target);
        it.name = item.name;
        it.alias = item.alias;
        it.hsn = item.hsn;
        it.valuation = item.valuation;
        it.part_no = item.part_no;
        it.gst_rate = item.gst_rate;
        it.std_rate = item.std_rate;
        it.reorder = item.reorder;
        it.batches = item.batches;
        it.expiry = item.expiry;
        it.gst_hist = item.gst_hist;
        it.kind = item.kind;
        it.category = item.category;
        it.cess_rate = item.cess_rate;
        it.cess_qty = item.cess_qty;
        it.gst_app = item.gst_app;
        const std::int64_t id = target.save_item(it);
        for (const char* prefix : {"qsp.", "qpp.", "qserial."})
            target.set_meta(prefix + std::to_string(id), source.get_meta(prefix + std::to_string(item.id)));
        return id;
    });
}

namespace {

int spend_party(const std::string& data_folder, Books& books, std::int64_t ledger_id, const std::string& old_name,
                bool after_save, std::string* errors) {
    const Ledger* found = books.ledger_by_id(ledger_id);
    if (!found || !is_common_party(books, *found) || !common_parties_on(books) || group_name(books).empty())
        return not_shared(books, "party", ledger_id);
    const Ledger party = *found;
    return spend_intents(
        data_folder, books, "party", ledger_id, old_name, after_save, errors,
        [&](Books& member, const std::string& old) { copy_party(books, party, old, member); });
}

int spend_item(const std::string& data_folder, Books& books, std::int64_t item_id, const std::string& old_name,
               bool after_save, std::string* errors) {
    const StockItem* found = books.item_by_id(item_id);
    if (!found || !common_items_on(books) || group_name(books).empty()) return not_shared(books, "item", item_id);
    const StockItem item = *found;
    return spend_intents(data_folder, books, "item", item_id, old_name, after_save, errors,
                         [&](Books& member, const std::string& old) { copy_item(books, item, old, member); });
}

}  // namespace

int share_party(const std::string& data_folder, Books& books, std::int64_t ledger_id,
                const std::string& old_name, std::string* errors) {
    return spend_party(data_folder, books, ledger_id, old_name, true, errors);
}

int share_item(const std::string& data_folder, Books& books, std::int64_t item_id,
               const std::string& old_name, std::string* errors) {
    return spend_item(data_folder, books, item_id, old_name, true, errors);
}

int finish_pending(const std::string& data_folder, Books& books, std::string* errors) {
    RightsSetAside entitled(books);
    std::vector<std::pair<std::string, std::int64_t>> masters;
    for (const Intent& i : pending_intents(books)) {
        const std::pair<std::string, std::int64_t> key{i.kind, i.master};
        if (std::find(masters.begin(), masters.end(), key) == masters.end()) masters.push_back(key);
    }
    int count = 0;
    for (const auto& [kind, master] : masters) {
        if (kind == kJoinKind)
            count += finish_join(data_folder, books, errors);
        else if (kind == "party")
            count += spend_party(data_folder, books, master, "", false, errors);
        else if (kind == "item")
            count += spend_item(data_folder, books, master, "", false, errors);
    }
    return count;
}

int finish_group_intents(const std::string& data_folder, Books& books, std::string* errors) {
    int count = finish_pending(data_folder, books, errors);
    bool wrote_here = false;
    for (const Member& m : members(data_folder, books)) {
        if (m.self || !holds_pending(m.path)) continue;
        try {
            Books other;
            other.open_company(m.path);
            other.working_date = books.working_date;
            other.history_user = books.history_user;
            const int n = finish_pending(data_folder, other, errors);
            count += n;
            wrote_here = wrote_here || n > 0;
        } catch (const std::exception& ex) {
            add_error(errors, m.name, std::string(ex.what()) + kKeptForLater);
        }
    }
    if (wrote_here) books.load_masters();  // the copies came in through another connection
    return count;
}

namespace {

// One business of a synchronising pass: its books (the open company's own,
// or opened for the pass) and whether something kept it from the pass.
struct SyncBusiness {
    Books* books = nullptr;
    std::string name;
    std::string path;
};

// The pass itself; `kept` (when given) receives the path of every business
// that could not take part or whose file another program held during a copy.
int sync_members(const std::string& data_folder, Books& books, std::string* errors,
                 std::vector<std::string>* kept) {
    if (group_name(books).empty()) return 0;
    std::vector<std::unique_ptr<Books>> opened;
    std::vector<SyncBusiness> list;
    auto keep = [&](const std::string& path) {
        if (kept && std::find(kept->begin(), kept->end(), path) == kept->end()) kept->push_back(path);
    };
    for (const Member& m : members(data_folder, books)) {
        if (m.self) {
            list.push_back({&books, m.name, m.path});
            continue;
        }
        try {
            auto other = std::make_unique<Books>();
            open_member(books, m.path, *other);
            list.push_back({other.get(), m.name, m.path});
            opened.push_back(std::move(other));
        } catch (const std::exception& ex) {
            add_error(errors, m.name, std::string(ex.what()) + (kept ? kKeptForLater : ""));
            keep(m.path);
        }
    }
    QuietSaves quiet(books);
    // A failed copy into `to`: another program holding the file keeps the
    // business for later; anything else is its own rule refusing the master.
    auto failed = [&](const SyncBusiness& to, const std::exception& ex) {
        if (!writable_now(*to.books)) {
            add_error(errors, to.name, std::string(kInUse) + (kept ? kKeptForLater : ""));
            keep(to.path);
        } else {
            add_error(errors, to.name, ex.what());
        }
    };
    int count = 0;
    if (common_items_on(books))
        for (const SyncBusiness& from : list) {
            const std::vector<StockItem> snapshot = from.books->items;
            for (const SyncBusiness& to : list) {
                if (to.books == from.books) continue;
                for (const StockItem& item : snapshot) {
                    if (to.books->item_by_name(item.name)) continue;
                    try {
                        copy_item(*from.books, item, "", *to.books);
                        ++count;
                    } catch (const std::exception& ex) {
                        failed(to, ex);
                    }
                }
            }
        }
    if (common_parties_on(books))
        for (const SyncBusiness& from : list) {
            std::vector<Ledger> snapshot;
            for (const Ledger& l : from.books->ledgers)
                if (is_common_party(*from.books, l)) snapshot.push_back(l);
            for (const SyncBusiness& to : list) {
                if (to.books == from.books) continue;
                for (const Ledger& party : snapshot) {
                    if (to.books->ledger_by_name(party.name)) continue;
                    if (!party.gstin.empty() &&
                        std::any_of(to.books->ledgers.begin(), to.books->ledgers.end(),
                                    [&](const Ledger& l) { return l.gstin == party.gstin; }))
                        continue;
                    try {
                        copy_party(*from.books, party, "", *to.books);
                        ++count;
                    } catch (const std::exception& ex) {
                        failed(to, ex);
                    }
                }
            }
        }
    return count;
}

}  // namespace

int sync_common_masters(const std::string& data_folder, Books& books, std::string* errors) {
    return sync_members(data_folder, books, errors, nullptr);
}

int finish_join(const std::string& data_folder, Books& books, std::string* errors) {
    const std::vector<Intent> joins = pending_intents(books, kJoinKind, 0);
    if (joins.empty()) return 0;
    RightsSetAside entitled(books);
    std::vector<std::string> kept;
    const int count = group_name(books).empty() ? 0 : sync_members(data_folder, books, errors, &kept);
    if (count > 0) books.load_masters();
    // A business still owed the pass keeps its intent, unless it left the
    // group meanwhile (a file that cannot be read is still owed it).
    const std::vector<Member> group = members(data_folder, books);
    std::vector<std::string> done;
    for (const Intent& i : joins) {
        const bool member = std::any_of(group.begin(), group.end(), [&](const Member& m) { return m.path == i.member; });
        if (member ? std::find(kept.begin(), kept.end(), i.member) == kept.end() : left_group(books, i.member))
            done.push_back(i.id);
        else if (!member)
            add_error(errors, "The business at " + i.member, std::string("it cannot be opened") + kKeptForLater);
    }
    drop_intents(books, done);
    return count;
}

int join_group(const std::string& data_folder, Books& books, const std::string& name, bool parties, bool items,
               std::string* errors) {
    ensure_intent_tables(books);
    {
        // The settings and one intent per business of the group the company
        // joins commit together, before any copy: after a crash either no
        // file knows of the join, or the intents finish it on the next entry
        // of any business of the group.
        db::Transaction tx(books.db);
        set_group_name(books, name);
        books.set_meta("mb_common_parties", parties ? "1" : "0");
        books.set_meta("mb_common_items", items ? "1" : "0");
        db::Statement(books.db, "DELETE FROM mb_intents WHERE kind=?").bind_text(kJoinKind).run();
        if (!group_name(books).empty() && (parties || items)) {
            std::vector<std::string> others;
            for (const Member& m : members(data_folder, books))
                if (!m.self) others.push_back(m.path);
            add_intents(books, kJoinKind, 0, "", others);
        }
        tx.commit();
    }
    return finish_join(data_folder, books, errors);
}

}  // namespace bgroup
