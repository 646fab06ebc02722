// Places and their link rows: the text of a place, the look-ups and ledgers
// the transfers need, and the "mbx." rows that tie a transfer's vouchers
// together (written with the transfer, removed with any of its vouchers).
#include "dims/places.h"

#include <sqlite3.h>

#include <stdexcept>

#include "books/books.h"
#include "books/voucher_hooks.h"
#include "foundation/numbers.h"
#include "dims/classic_screens.h"
#include "dims/transfer.h"
#include "ui/modern/move_join.h"

namespace dims {

// One text of a place for the whole program: the Modern move forms show it too.
std::string place_name(const Books& books, std::int64_t branch, std::int64_t tender) {
    return mui::place_name(books, branch, tender);
}

std::int64_t vtype_id(const Books& books, std::string_view name) {
    const VoucherType* t = books.vtype_by_name(name);
    if (!t) throw std::runtime_error("Voucher type " + std::string(name) + " is missing");
    return t->id;
}

bool is_cash_or_bank(const Books& books, std::int64_t ledger_id) {
    return books.ledger_is_under(ledger_id, "Cash-in-Hand") || books.ledger_is_under(ledger_id, "Bank Accounts");
}

std::int64_t ledger_or_create(Books& books, const std::string& name, const std::string& group) {
    if (const Ledger* l = books.ledger_by_name(name)) return l->id;
    const Group* g = books.group_by_name(group);
    if (!g) throw std::runtime_error("Group " + group + " is missing");
    Ledger l;
    l.name = name;
    l.grp = g->id;
    return books.save_ledger(l);
}

std::int64_t inter_branch_account(Books& books) { return ledger_or_create(books, kInterBranch, kInterBranchGroup); }

std::string link_key(std::int64_t voucher_id) { return "mbx." + std::to_string(voucher_id); }

void link_transfer(Books& books, std::int64_t first, std::int64_t second, std::int64_t third) {
    const std::string suffix = third != 0 ? "|" + std::to_string(third) : std::string();
    books.set_meta(link_key(first), std::to_string(second) + suffix);
    books.set_meta(link_key(second), std::to_string(first) + suffix);
    if (third != 0) books.set_meta(link_key(third), std::to_string(first) + "|" + std::to_string(second));
}

std::vector<std::int64_t> linked_ids(Books& books, std::int64_t voucher_id) {
    std::vector<std::int64_t> out;
    const std::string value = books.get_meta(link_key(voucher_id));
    std::size_t start = 0;
    while (start <= value.size() && !value.empty()) {
        const std::size_t bar = value.find('|', start);
        const std::string part = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (const std::int64_t id = parse_int64(part); id > 0) out.push_back(id);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

namespace {

bool voucher_exists(Books& books, std::int64_t id) {
    return books.has_rows(id, "SELECT COUNT(*) FROM vouchers WHERE id=?");
}

bool names(const std::vector<std::int64_t>& ids, std::int64_t id) {
    for (std::int64_t x : ids)
        if (x == id) return true;
    return false;
}

void drop_link_row(Books& books, std::int64_t voucher_id) {
    db::Statement st(books.db, "DELETE FROM meta WHERE k=?");
    st.bind_text(link_key(voucher_id));
    st.run();
}

// The delete hook: the voucher's row is gone; its link row goes, and so does
// every partner that names it back (each partner's delete runs this again).
void delete_transfer_rest(Books& books, std::int64_t voucher_id) {
    const std::vector<std::int64_t> partners = linked_ids(books, voucher_id);
    if (partners.empty()) return;
    std::vector<std::int64_t> back;
    for (std::int64_t p : partners)
        if (names(linked_ids(books, p), voucher_id)) back.push_back(p);
    drop_link_row(books, voucher_id);
    for (std::int64_t p : back) {
        if (voucher_exists(books, p))
            books.delete_voucher(p);
        else
            drop_link_row(books, p);
    }
}

}  // namespace

std::int64_t linked_voucher_count(Books& books, const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return 0;
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    list += "]";
    // From the given vouchers outwards, as the delete step goes: a partner
    // named in a voucher's "mbx." row that names it back and is stored. UNION
    // keeps each voucher once, so a transfer's ring ends. A row whose text is
    // not a list of ids links nothing.
    db::Statement st(books.db,
                     "WITH RECURSIVE go(id) AS ("
                     " SELECT value FROM json_each(?1)"
                     " UNION"
                     " SELECT p.value FROM go"
                     "  JOIN meta m ON m.k = 'mbx.' || go.id"
                     "  JOIN json_each(CASE WHEN json_valid('[' || replace(m.v, '|', ',') || ']')"
                     "   THEN '[' || replace(m.v, '|', ',') || ']' ELSE '[]' END) p"
                     "  JOIN meta back ON back.k = 'mbx.' || p.value"
                     "  WHERE p.type = 'integer' AND instr('|' || back.v || '|', '|' || go.id || '|') > 0"
                     "   AND EXISTS (SELECT 1 FROM vouchers v WHERE v.id = p.value))"
                     " SELECT (SELECT COUNT(*) FROM go) - (SELECT COUNT(DISTINCT value) FROM json_each(?1))");
    st.bind_text(list);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

std::vector<std::int64_t> transfer_partners(Books& books, std::int64_t voucher_id) {
    std::vector<std::int64_t> out;
    for (std::int64_t p : linked_ids(books, voucher_id))
        if (voucher_exists(books, p) && names(linked_ids(books, p), voucher_id)) out.push_back(p);
    return out;
}

void install_places() {
    voucher_delete_hooks()["transfers"] = delete_transfer_rest;
    voucher_linked_count() = linked_voucher_count;
    install_transfers();
    install_classic_screens();
}

}  // namespace dims
