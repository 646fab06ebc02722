// Report records, the shared cell texts, the balance-column choice and the
// CSV text of a finished report.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/util.h"
#include "platform/memory.h"
#include "reports/report.h"

namespace reports {

namespace {

// The spare rows of take_spare_rows, behind their lock. Made once and never
// destroyed: a grid may go after every other object of the program.
struct SpareRows {
    std::mutex lock;
    std::vector<RRow> rows;
};

// The static is made on the first call, and the language makes sure that threads arriving together
// all get the same object.
SpareRows& spare_rows() {
    static SpareRows* const spare = new SpareRows;
    return *spare;
}

}  // namespace

// Both limits are inclusive: a grid of 4096 to 65536 rows is kept and any other is freed as usual.
// A section that was moved from has no rows left and returns here, so moving a section into its
// table does not push out the spare rows.
RSection::~RSection() {
    if (rows.size() < kSpareRowsLeast || rows.size() > kSpareRowsMost) return;
    SpareRows& spare = spare_rows();
    std::vector<RRow> former;  // let go outside the lock
    {
        const std::lock_guard<std::mutex> hold(spare.lock);
        former = std::exchange(spare.rows, std::move(rows));
    }
}

std::vector<RRow> take_spare_rows() {
    SpareRows& spare = spare_rows();
    const std::lock_guard<std::mutex> hold(spare.lock);
    // The empty vector left behind means that two builders can never be handed the same rows.
    return std::exchange(spare.rows, {});
}

// The caller starts `filled` at 0 and, when done, must erase the rows from `filled` on, as they
// still belong to the former grid. The reference holds only until the next call, which may move
// the rows to new room.
RRow& next_row(std::vector<RRow>& rows, std::size_t& filled, std::size_t cells) {
    if (filled == rows.size()) {
        ++filled;
        return rows.emplace_back(std::vector<std::string>(cells));
    }
    RRow& r = rows[filled++];
    // Cells that stay keep their former text, so the caller has to assign each of them, blank ones
    // included, or text of an earlier report shows through.
    r.cells.resize(cells);
    r.level = 0;
    r.bold = r.italic = r.band = false;
    r.link.clear();
    r.colours.clear();
    return r;
}

// The large lists are moved out first, the rest is destroyed at once, and the function returned
// works off what was moved out. That function may be dropped early: the last copy of it frees
// whatever is left.
std::function<bool()> let_go_in_parts(RTable&& table, std::vector<std::vector<std::string>>&& texts) {
    struct Left {
        std::vector<std::vector<RRow>> rows;
        std::vector<std::vector<std::string>> texts;
    };
    // Shared because std::function copies its callable: every copy then works on the same
    // remaining lists.
    auto left = std::make_shared<Left>();
    for (RSection& s : table.sections)
        if (s.rows.size() > kSpareRowsMost) left->rows.push_back(std::move(s.rows));
    for (std::vector<std::string>& t : texts)
        if (t.size() > kSpareRowsMost) left->texts.push_back(std::move(t));
    {
        // An rvalue reference moves nothing by itself; moving into locals ends the rest here, not
        // whenever the caller's table goes. Grids of a size worth keeping still reach the spare
        // rows through ~RSection.
        const RTable rest = std::move(table);
        const std::vector<std::vector<std::string>> rest_texts = std::move(texts);
    }
    if (left->rows.empty() && left->texts.empty()) return {};
    return [left] {
        // About 4 ms of rows, the memory handed back included.
        constexpr std::size_t kPart = 20000;
        // One count for both calls of take, so rows and texts together stay within kPart. With a
        // single grid of 70000 rows, three calls free 20000 each and the fourth frees the last
        // 10000 and answers false.
        std::size_t freed = 0;
        // Frees the last rows of the last list, from its end, so nothing moves.
        const auto take = [&freed](auto& lists) {
            while (freed < kPart && !lists.empty()) {
                auto& last = lists.back();
                const std::size_t n = std::min(kPart - freed, last.size());
                last.erase(last.end() - static_cast<std::ptrdiff_t>(n), last.end());
                freed += n;
                // An emptied list must be dropped: it would give n = 0 from then on and the loop
                // would never end.
                if (last.empty()) lists.pop_back();
            }
        };
        take(left->rows);
        take(left->texts);
        plat::give_back_free_memory();
        return !left->rows.empty() || !left->texts.empty();
    };
}

std::string drcr_cell(std::int64_t v) {
    if (v == 0) return {};
    // The magnitude of INT64_MIN does not fit; it is one paisa off at worst.
    const std::int64_t m = v > 0 ? v : (v == INT64_MIN ? INT64_MAX : -v);
    return format_paise(m) + (v > 0 ? " Dr" : " Cr");
}

std::string wide_paise(__int128 v) {
    if (v == 0) return {};
    if (v >= INT64_MIN && v <= INT64_MAX) return format_paise(static_cast<std::int64_t>(v), true);
    const bool negative = v < 0;
    unsigned __int128 a = negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    std::string digits;
    for (; a != 0; a /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
    // A value that gets here is outside the int64 range and so has at least 19 digits; cutting off
    // two is always possible.
    const std::string paise = digits.substr(digits.size() - 2);
    std::string rupees = digits.substr(0, digits.size() - 2), out;
    // The last three digits together, then pairs.
    int group = 3;
    // For 9223372036854775808 paise the rupees are 92233720368547758: 758 is cut off first, then
    // 47, 85 and so on, giving 92,23,37,20,36,85,47,758.08. The strict comparison leaves the
    // leading group uncut, so no comma comes first.
    while (rupees.size() > static_cast<std::size_t>(group)) {
        out = "," + rupees.substr(rupees.size() - static_cast<std::size_t>(group)) + out;
        rupees.resize(rupees.size() - static_cast<std::size_t>(group));
        group = 2;
    }
    return (negative ? "(-)" : "") + rupees + out + "." + paise;
}

std::string wide_drcr_cell(__int128 v) {
    if (v == 0) return {};
    // The sign is taken off beforehand, so that " Cr" alone marks a negative sum and "(-)" never
    // appears beside it.
    return wide_paise(v > 0 ? v : -v) + (v > 0 ? " Dr" : " Cr");
}

std::string rupees_cell(double x) {
    if (x == 0.0) return {};
    return format_paise(to_paise(x), true);
}

std::string link_key(const std::string& kind, std::int64_t id) {
    // One text built in place: a day book makes one link per voucher.
    char digits[24];
    // An int64 needs at most 20 characters with its sign, so the buffer always suffices and the
    // error code needs no check.
    char* end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    std::string out;
    out.reserve(kind.size() + 1 + static_cast<std::size_t>(end - digits));
    out += kind;
    out += ':';
    out.append(digits, static_cast<std::size_t>(end - digits));
    return out;
}

std::string hsn_note(const RQuery& q, Books& books, int date, std::int64_t item) {
    if (!q.det_hsn) return {};
    const StockItem* it = books.item_by_id(item);
    if (!it) return {};
    return "   HSN " + books.item_hsn(*it, date) + " @ " + format_qty(books.item_gst_rate(*it, date)) + "%";
}

// Closing is shown when asked for, or when nothing else is. Alone it is split into a Debit and a
// Credit column; beside any other column it becomes one column with Dr or Cr. So c_open with
// c_close gives Opening Balance and Closing Balance, and c_open without c_close gives only the
// opening.
BalCols BalCols::from_query(const RQuery& q) {
    BalCols c;
    c.opening = q.c_open;
    c.debit_credit = q.c_trans;
    c.net = q.c_net;
    const bool others = q.c_open || q.c_trans || q.c_net;
    c.closing = q.c_close || !others;
    c.split_closing = c.closing && !others;
    return c;
}

// Widths and alignment are set afresh but headers are appended, so the section must come without
// headers. The order of columns here must stay that of cells().
void BalCols::add_headers(RSection& s) const {
    s.headers.push_back("Particulars");
    s.widths = {6};
    s.align = 'l';
    auto add = [&](const char* h) {
        s.headers.push_back(h);
        s.widths.push_back(2);
        s.align += 'r';
    };
    if (split_closing) {
        add("Debit");
        add("Credit");
        return;
    }
    if (opening) add("Opening Balance");
    if (debit_credit) {
        add("Debit");
        add("Credit");
    }
    if (net) add("Net Transactions");
    if (closing) add("Closing Balance");
}

std::vector<std::string> BalCols::cells(const std::string& name, const LedgerTotals& t) const {
    std::vector<std::string> out{name};
    // Debit is positive throughout: an opening of 10000 with debits of 5000 and credits of 20000
    // closes at -5000, a credit of 5000 paise. A nil closing leaves both split columns blank.
    const std::int64_t closing_bal = t.opening + t.debit - t.credit;
    if (split_closing) {
        out.push_back(closing_bal > 0 ? format_paise(closing_bal, true) : std::string());
        out.push_back(closing_bal < 0 ? format_paise(-closing_bal, true) : std::string());
        return out;
    }
    if (opening) out.push_back(drcr_cell(t.opening));
    if (debit_credit) {
        out.push_back(format_paise(t.debit, true));
        out.push_back(format_paise(t.credit, true));
    }
    if (net) out.push_back(drcr_cell(t.debit - t.credit));
    if (closing) out.push_back(drcr_cell(closing_bal));
    return out;
}

// ---- CSV text -----------------------------------------------------------------

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula; a
// leading apostrophe makes it plain text. Amounts such as "(-)5.00" never
// begin with them, so figures stay numbers.
bool formula_start(const std::string& text) {
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                             text[0] == '\t' || text[0] == '\r');
}

}  // namespace

// Quotes within the text are doubled, so a "b" becomes "a ""b""", and =1+1 becomes "'=1+1".
std::string csv_quote(const std::string& text) {
    std::string out = "\"";
    if (formula_start(text)) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void csv_row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        // Trimmed before quoting, so that the formula check sees the character the written cell
        // will begin with.
        out += csv_quote(trim(cells[i]));
    }
    out += '\n';
}

// A blank line comes before each section. Only texts are written: links, levels and colours are
// left out.
std::string table_csv(const RTable& t) {
    std::string out = csv_quote(t.title) + "\n" + csv_quote(t.subtitle) + "\n";
    for (const RSection& s : t.sections) {
        out += '\n';
        for (std::size_t i = 0; i < s.headers.size(); ++i) {
            if (i) out += ',';
            out += csv_quote(s.headers[i]);
        }
        out += '\n';
        for (const RRow& r : s.head) csv_row(out, r.cells);
        for (const RRow& r : s.rows) csv_row(out, r.cells);
        if (s.has_total) csv_row(out, s.total.cells);
        for (const RRow& r : s.tail) csv_row(out, r.cells);
    }
    for (const std::string& n : t.notes) out += csv_quote(n) + "\n";
    return out;
}

}  // namespace reports
