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
#include "books/users.h"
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
    throw std::runtime_error(user.empty() ? "it asks for a login; skipped"
                                          : "skipped, as " + user + " may not alter its masters");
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
// the intents' ids in one transaction; the source then drops them. A
// business that refuses (or cannot be opened) is named and its intents dropped.
int spend_intents(const std::string& data_folder, Books& books, const char* kind, std::int64_t master,
                  const std::string& old_name, std::string* errors, const CopyInto& copy) {
    const std::vector<Member> group = members(data_folder, books);
    std::vector<Intent> pending = pending_intents(books, kind, master);
    // A business that joined the group after the company was entered (or a
    // save made while the connection was not armed) is owed the master too.
    std::vector<std::string> unowed;
    for (const Member& m : group)
        if (!m.self &&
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
        if (member == group.end()) {  // left the group since
            drop_intents(books, ids);
            continue;
        }
        try {
            Books other;
            other.open_company(path);
            other.working_date = books.working_date;
            check_member_login(books, other);
            if (!intents_taken(other, ids))
                in_one_transaction(other, [&] {
                    copy(other, intents.front().old_name);
                    mark_taken(other, ids);
                    return std::int64_t{0};
                });
            ++count;
        } catch (const std::exception& ex) {
            add_error(errors, member->name, ex.what());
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

int share_party(const std::string& data_folder, Books& books, std::int64_t ledger_id,
                const std::string& old_name, std::string* errors) {
    const Ledger* found = books.ledger_by_id(ledger_id);
    if (!found || !is_common_party(books, *found) || !common_parties_on(books) || group_name(books).empty())
        return not_shared(books, "party", ledger_id);
    const Ledger party = *found;
    return spend_intents(
        data_folder, books, "party", ledger_id, old_name, errors,
        [&](Books& member, const std::string& old) { copy_party(books, party, old, member); });
}

int share_item(const std::string& data_folder, Books& books, std::int64_t item_id,
               const std::string& old_name, std::string* errors) {
    const StockItem* found = books.item_by_id(item_id);
    if (!found || !common_items_on(books) || group_name(books).empty())
        return not_shared(books, "item", item_id);
    const StockItem item = *found;
    return spend_intents(data_folder, books, "item", item_id, old_name, errors,
                         [&](Books& member, const std::string& old) { copy_item(books, item, old, member); });
}

int finish_pending(const std::string& data_folder, Books& books, std::string* errors) {
    std::vector<std::pair<std::string, std::int64_t>> masters;
    for (const Intent& i : pending_intents(books)) {
        const std::pair<std::string, std::int64_t> key{i.kind, i.master};
        if (std::find(masters.begin(), masters.end(), key) == masters.end()) masters.push_back(key);
    }
    int count = 0;
    for (const auto& [kind, master] : masters)
        count += kind == "party" ? share_party(data_folder, books, master, "", errors)
                                 : share_item(data_folder, books, master, "", errors);
    return count;
}

int sync_common_masters(const std::string& data_folder, Books& books, std::string* errors) {
    if (group_name(books).empty()) return 0;
    std::vector<std::unique_ptr<Books>> opened;
    std::vector<std::pair<Books*, std::string>> list;  // each business and its name
    for (const Member& m : members(data_folder, books)) {
        if (m.self) {
            list.emplace_back(&books, m.name);
            continue;
        }
        try {
            auto other = std::make_unique<Books>();
            other->open_company(m.path);
            other->working_date = books.working_date;
            check_member_login(books, *other);
            list.emplace_back(other.get(), m.name);
            opened.push_back(std::move(other));
        } catch (const std::exception& ex) {
            add_error(errors, m.name, ex.what());
        }
    }
    QuietSaves quiet(books);
    int count = 0;
    if (common_items_on(books))
        for (const auto& [from, from_name] : list) {
            const std::vector<StockItem> snapshot = from->items;
            for (const auto& [to, to_name] : list) {
                if (to == from) continue;
                for (const StockItem& item : snapshot) {
                    if (to->item_by_name(item.name)) continue;
                    try {
                        copy_item(*from, item, "", *to);
                        ++count;
                    } catch (const std::exception& ex) {
                        add_error(errors, to_name, ex.what());
                    }
                }
            }
        }
    if (common_parties_on(books))
        for (const auto& [from, from_name] : list) {
            std::vector<Ledger> snapshot;
            for (const Ledger& l : from->ledgers)
                if (is_common_party(*from, l)) snapshot.push_back(l);
            for (const auto& [to, to_name] : list) {
                if (to == from) continue;
                for (const Ledger& party : snapshot) {
                    if (to->ledger_by_name(party.name)) continue;
                    if (!party.gstin.empty() &&
                        std::any_of(to->ledgers.begin(), to->ledgers.end(),
                                    [&](const Ledger& l) { return l.gstin == party.gstin; }))
                        continue;
                    try {
                        copy_party(*from, party, "", *to);
                        ++count;
                    } catch (const std::exception& ex) {
                        add_error(errors, to_name, ex.what());
                    }
                }
            }
        }
    return count;
}

}  // namespace bgroup
