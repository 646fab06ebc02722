// Per-record settings of the Modern mode in meta: item prices and serial
// tracking, finance companies, employees, staff money accounts, UPI accounts
// and the series lists of the document kinds.
#include "quick/meta.h"

#include "books/books.h"
#include "foundation/text.h"
#include "quick/conventions.h"

namespace quick {

double sale_price(Books& books, std::int64_t item) { return meta_number(books, meta_key("qsp.", item)); }

double purchase_price(Books& books, std::int64_t item) {
    const double stored = meta_number(books, meta_key("qpp.", item));
    // The comparison is exact: 0 stands for "not set", so an item cannot hold a purchase price of
    // zero apart from its standard rate.
    if (stored != 0) return stored;
    const StockItem* it = books.item_by_id(item);
    return it ? it->std_rate : 0;
}

// Item 0 is answered without reading meta.
bool has_serials(Books& books, std::int64_t item) { return item != 0 && meta_flag(books, meta_key("qserial.", item)); }

bool is_finance_company(Books& books, std::int64_t ledger) { return meta_flag(books, meta_key("qfin.", ledger)); }
bool is_employee(Books& books, std::int64_t ledger) { return meta_flag(books, meta_key("qemp.", ledger)); }
bool is_staff_account(Books& books, std::int64_t ledger) { return meta_flag(books, meta_key("qpac.", ledger)); }

void set_finance_company(Books& books, std::int64_t ledger, bool on) {
    // The check comes before the write, and save_party relies on it as well, since it calls this
    // within its savepoint.
    check_right(books, "manage_masters");
    books.set_meta(meta_key("qfin.", ledger), on ? "1" : "0");
}

namespace {

// Ids of the ledgers, in list order, whose meta value under prefix + id is
// exactly "1", read in one query rather than one per ledger.
std::vector<std::int64_t> flagged_ledgers(Books& books, std::string_view prefix) {
    // A range on k takes in every key that starts with the prefix: for "qfin." it runs from
    // "qfin." up to but not including "qfin/".
    db::Statement st(books.db, "SELECT k FROM meta WHERE k>=?1 AND k<?2 AND v='1'");
    const std::string from(prefix);
    std::string to = from;
    // The last character is changed in place, so the prefix must not be empty.
    to.back() = static_cast<char>(to.back() + 1);  // the prefix ends in "."; "/" follows it
    st.bind_text(from).bind_text(to);
    // One mark for each position in books.ledgers. Marking first and collecting afterwards gives
    // list order, where the query could return "10" before "9".
    std::vector<bool> on(books.ledgers.size(), false);
    while (st.step()) {
        const std::string key = db::column_text(st, 0);
        const std::string id = key.substr(from.size());
        // Only keys written by meta_key: a plain decimal id.
        if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) continue;
        // Without this, "007" would be read as 7 and could mark a ledger whose own key says
        // otherwise. The limit of 18 digits above keeps stoll within range.
        if (id.size() > 1 && id[0] == '0') continue;
        // Meta can outlive its ledger; an id that is not in the list is passed over.
        const auto found = books.ledger_ids.find(std::stoll(id));
        if (found != books.ledger_ids.end()) on[found->second] = true;
    }
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < books.ledgers.size(); ++i)
        if (on[i]) ids.push_back(books.ledgers[i].id);
    return ids;
}

}  // namespace

std::vector<std::string> finance_companies(Books& books) {
    std::vector<std::string> names;
    // The pointer is used without a null test because the ids were just taken from books.ledgers.
    for (std::int64_t id : flagged_ledgers(books, "qfin.")) names.push_back(books.ledger_by_id(id)->name);
    return names;
}

std::vector<std::int64_t> employees(Books& books) { return flagged_ledgers(books, "qemp."); }

std::vector<std::int64_t> cash_bank_ledgers(Books& books) {
    // Each group is set up once and then asked about every ledger. The two loops below put all
    // cash ledgers ahead of the bank ones, which a single loop would mix.
    UnderGroup cash(books, "Cash-in-Hand"), bank(books, "Bank Accounts"), od(books, "Bank OD A/c");
    std::vector<std::int64_t> ids;
    for (const Ledger& l : books.ledgers)
        if (cash.has(l)) ids.push_back(l.id);
    for (const Ledger& l : books.ledgers)
        if (bank.has(l) || od.has(l)) ids.push_back(l.id);
    return ids;
}

std::vector<std::int64_t> upi_accounts(Books& books) {
    std::vector<std::int64_t> ids;
    for (const Ledger& l : books.ledgers) {
        if (!books.ledger_is_under(l.id, "Bank Accounts")) continue;
        // The bar is part of the test, so only a first piece of exactly "1" counts.
        if (books.get_meta(meta_key("qbank.", l.id), "").rfind("1|", 0) == 0) ids.push_back(l.id);
    }
    return ids;
}

std::vector<std::int64_t> money_accounts(Books& books) {
    std::vector<std::int64_t> ids = cash_bank_ledgers(books);
    for (std::int64_t id : flagged_ledgers(books, "qpac.")) {
        bool listed = false;
        // A staff account may itself lie under a cash or bank group, so it is looked for in the
        // list before it is added.
        for (std::int64_t have : ids) listed = listed || have == id;
        if (!listed) ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> series_list(Books& books, Kind kind) {
    const std::string value = books.get_meta("qseries." + series_key(kind), "");
    std::vector<std::string> names;
    std::size_t at = 0;
    // The bound includes the end of the text, so the last piece is read without a special case:
    // "A, B," gives "A", "B" and an empty piece that is dropped. After that, at is one past the
    // size and the loop ends; an empty value gives an empty list.
    while (at <= value.size()) {
        std::size_t comma = value.find(',', at);
        if (comma == std::string::npos) comma = value.size();
        std::string piece = trim(std::string_view(value).substr(at, comma - at));
        if (!piece.empty()) names.push_back(std::move(piece));
        at = comma + 1;
    }
    return names;
}

// Shared so that writers and delete_doc use the same key for a document's payments.
std::string pay_key(std::int64_t voucher) { return meta_key("qpay.", voucher); }

}  // namespace quick
