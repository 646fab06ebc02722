// Payment modes, job statuses, the GST split of an expense bill, typed serial
// numbers, the tests that tell a quick money entry or expense bill, and the
// label of the voucher behind a bill.
#include "quick/labels.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "books/books.h"
#include "foundation/text.h"
#include "quick/conventions.h"
#include "quick/salary_month.h"

namespace quick {

const std::vector<std::string>& pay_modes(bool with_finance) {
    static const std::vector<std::string> shorter = {"Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card"};
    static const std::vector<std::string> longer = {"Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card",
                                                    "Finance"};
    return with_finance ? longer : shorter;
}

// Plain "UPI" is accepted although pay_modes does not offer it. "Cash" and "Finance" give false.
bool is_bank_mode(std::string_view mode) {
    return mode == "UPI" || mode == "UPI / Merchant QR" || mode == "Bank Transfer" || mode == "Cheque" ||
           mode == "Card";
}

const std::vector<std::string>& job_statuses() {
    static const std::vector<std::string> statuses = {"Open", "In Progress", "Waiting for Parts",
                                                      "Done", "Delivered",   "Cancelled"};
    return statuses;
}

// The amount is taken as before tax. For 10000 paise at 18%, a bill within the state gets 900 +
// 900 and one between states gets 1800, both totalling 11800.
ExpenseTax expense_tax(Books& books, const Expense& bill) {
    ExpenseTax t;
    t.taxable = bill.amount;
    const std::string place = trim(bill.place_of_supply);
    // A typed place of supply decides alone; the supplier is asked only when it is blank.
    if (!place.empty()) t.inter_state = lower(place) != lower(books.company.state);
    else if (bill.supplier != 0) t.inter_state = books.is_interstate(bill.supplier);
    if (bill.gst_rate > 0) {
        if (t.inter_state) {
            t.igst = percent_of(bill.amount, bill.gst_rate, "Tax");
        } else {
            // Each half is rounded by itself, so the two can differ from the single tax: 105 paise
            // at 5% gives 3 + 3 here but 5 as IGST.
            t.cgst = percent_of(bill.amount, bill.gst_rate, "Tax", 2);
            t.sgst = t.cgst;
        }
    }
    t.total = add_paise(add_paise(t.taxable, t.cgst + t.sgst, "Total"), t.igst, "Total");
    return t;
}

std::vector<std::string> split_serials(std::string_view text) {
    std::vector<std::string> serials;
    std::string piece;
    // Closes the piece gathered so far. It must clear the piece even when nothing is kept, or
    // blanks would run into the next serial number.
    auto end_piece = [&] {
        std::string s = trim(piece);
        if (!s.empty()) serials.push_back(std::move(s));
        piece.clear();
    };
    for (char c : text) {
        if (c == '\n' || c == ',' || c == ';') end_piece();
        else piece += c;
    }
    // The last piece usually has no separator after it and would be lost without this call. "A1,
    // A2;;A3" gives A1, A2, A3; a space inside a piece does not split it.
    end_piece();
    return serials;
}

namespace {

// What labels need of a stored voucher, read without loading its entries.
struct VoucherHead {
    const VoucherType* type = nullptr;  // null when its type is gone
    std::string number;
    std::string ref_no;
};

VoucherHead voucher_head(Books& books, std::int64_t voucher) {
    db::Statement st(books.db, "SELECT vtype, number, ref_no FROM vouchers WHERE id=?");
    st.bind_int(voucher);
    // A missing voucher is an error, while a voucher whose type is gone still returns, with a null
    // type that callers must test.
    if (!st.step()) throw std::runtime_error("Voucher not found");
    VoucherHead h;
    h.type = books.vtype_by_id(sqlite3_column_int64(st, 0));
    h.number = db::column_text(st, 1);
    h.ref_no = db::column_text(st, 2);
    return h;
}

}  // namespace

bool is_money_entry(Books& books, std::int64_t voucher, std::string* direction) {
    // The quick layer's own record is tried first and settles the answer without reading the
    // voucher, whatever its type.
    const std::string record = books.get_meta(meta_key("qmoney.", voucher), "");
    if (!record.empty()) {
        // A record "in|..." gives "in". Without a bar, find returns npos and the whole record is
        // the direction.
        if (direction) *direction = record.substr(0, record.find('|'));
        return true;
    }
    const VoucherType* type = voucher_head(books, voucher).type;
    if (type == nullptr) return false;
    if (type->base == "Receipt") {
        if (direction) *direction = "in";
        return true;
    }
    if (type->base == "Payment") {
        if (direction) *direction = "out";
        return true;
    }
    return false;
}

bool is_expense_bill(Books& books, std::int64_t voucher, bool* asset) {
    const std::string record = books.get_meta(meta_key("qexp.", voucher), "");
    if (record.empty()) return false;
    // Reading the first character relies on the empty record having returned above.
    if (asset) *asset = record[0] == '1';
    return true;
}

std::unordered_map<std::int64_t, bool> expense_bill_kinds(Books& books, const std::vector<std::int64_t>& ids) {
    // SQLite limits the bound parameters of one statement, so the ids go in blocks: 900 ids take
    // three statements of 400, 400 and 100.
    constexpr std::size_t kKeysPerStatement = 400;
    constexpr std::string_view kPrefix = "qexp.";
    std::unordered_map<std::int64_t, bool> out;
    for (std::size_t at = 0; at < ids.size(); at += kKeysPerStatement) {
        const std::size_t n = std::min(kKeysPerStatement, ids.size() - at);
        std::string sql = "SELECT k, v FROM meta WHERE v<>'' AND k IN (";
        for (std::size_t i = 0; i < n; ++i) sql += i == 0 ? "?" : ",?";
        db::Statement st(books.db, sql + ")");
        for (std::size_t i = 0; i < n; ++i) st.bind_text(meta_key(kPrefix, ids[at + i]));
        while (st.step()) {
            const std::string key = db::column_text(st, 0);
            // The voucher id is what follows the prefix, so "qexp.123" gives 123. Vouchers that
            // are not expense bills get no entry, so look them up with find: false in the map
            // means an expense bill that is no asset purchase. The query's v<>'' makes the first
            // character readable.
            out[std::atoll(key.c_str() + kPrefix.size())] = db::column_text(st, 1)[0] == '1';
        }
    }
    return out;
}

std::string bill_source_name(Books& books, const Bill& bill) {
    // Tested before the voucher, so a salary bill is named by its month even when it has one.
    // "sal:202504" passes 202504 to salary_month_text.
    if (bill.name.rfind("sal:", 0) == 0) return "Salary " + salary_month_text(std::atoi(bill.name.c_str() + 4));
    if (bill.voucher == 0 || bill.name == "Opening Balance") return bill.name;
    const VoucherHead h = voucher_head(books, bill.voucher);
    std::string label = "Bill";
    if (h.type != nullptr) {
        const std::string& base = h.type->base;
        if (base == "Sales") label = "Sale";
        else if (base == "Purchase") label = is_expense_bill(books, bill.voucher) ? "Expense bill" : "Purchase";
        else if (base == "Credit Note") label = "Sale Return";
        else if (base == "Debit Note") label = "Purchase Return";
        else label = h.type->name;
    }
    // Number "12" with supplier bill "A7" on a purchase reads "Purchase 12 (A7)"; with the type
    // gone it reads "Bill 12 (A7)".
    label += " " + h.number;
    if (!h.ref_no.empty()) label += " (" + h.ref_no + ")";
    return label;
}

}  // namespace quick
