// The Salary Register: one row per employee and month gathered from the
// saved slips and payments whose vouchers count in the books, and the report
// "salreg" laid out from those rows.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/payroll.h"
#include "quick/salary_month.h"

namespace sal {

namespace {

// Each list holds a name once: ", " between names.
void add_unique(std::string& list, const std::string& text) {
    if (text.empty() || list.find(text) != std::string::npos) return;
    if (!list.empty()) list += ", ";
    list += text;
}

// The voucher id after a meta key's prefix.
std::int64_t key_id(sqlite3_stmt* st, std::size_t prefix) {
    // Column 0 must be the meta key: with prefix 9, "sal.slip.42" gives 42.
    return parse_int64(db::column_text(st, 0).substr(prefix));
}

// The records of one kind whose voucher counts in the books of the working
// place, in one query: the meta keys' range reads by the key index, the
// voucher by its id.
std::string counted_records(Books& books, const char* columns, const char* joins, const char* first,
                            const char* last, std::size_t prefix) {
    // '/' is the character right after '.', so the range from "sal.slip." up to "sal.slip/" holds
    // exactly the keys with that prefix. SQL's substr counts from 1, hence prefix + 1. Emptied
    // records (v='') are left out. The key and value are columns 0 and 1, so a caller's extra
    // columns start at 2.
    return std::string("SELECT m.k, m.v") + columns + " FROM meta m JOIN vouchers v ON v.id=CAST(substr(m.k," +
           std::to_string(prefix + 1) + ") AS INTEGER)" + joins + " WHERE m.k>='" + first + "' AND m.k<'" + last +
           "' AND m.v<>'' AND " + books.posting_filter("v");
}

}  // namespace

// Rows are keyed by employee and month. The month is yyyymm for a salary row and negative for an
// advance row, so an advance paid in May 2024 sits under -202405, apart from the May salary at
// 202405. Slips are read first, then payments are added to the same rows. An employee of 0 takes
// everyone.
std::vector<RegisterRow> salary_rows(Books& books, int from_month, int to_month, std::int64_t employee) {
    std::map<std::pair<std::int64_t, int>, RegisterRow> rows;
    std::unordered_map<std::int64_t, Employee> people;  // each profile read once
    // The reference handed back stays good while more rows are added, because a std::map does not
    // move its elements.
    auto row = [&](std::int64_t emp, int month) -> RegisterRow& {
        auto [it, fresh] = rows.try_emplace({emp, month});
        if (fresh) {
            auto p = people.find(emp);
            if (p == people.end()) p = people.emplace(emp, read_employee(books, emp)).first;
            it->second.employee = emp;
            it->second.name = p->second.name;
            it->second.month = month;
            it->second.branch = p->second.branch;
            it->second.tender = p->second.tender;
        }
        return it->second;
    };

    {
        // In voucher order: of two slips on one row (records edited by
        // hand) the later voucher's stands.
        db::Statement st(books.db, counted_records(books, "", "", "sal.slip.", "sal.slip/", 9) + " ORDER BY v.id");
        while (st.step()) {
            const std::vector<std::string> f = split_bar(db::column_text(st, 1));
            if (employee != 0 && field_int(f, 0) != employee) continue;
            // The range is tested on the 64-bit value, before it is narrowed to int below.
            const std::int64_t month = field_int(f, 1);
            if (month < from_month || month > to_month) continue;
            // The slip as load_salary_slip reads it; its date plays no part here.
            Slip s;
            s.month = static_cast<int>(month);
            // Positions follow slip_text. Field 5 (earned) is skipped because compute works it out
            // again, and 11 and 12 (the employer's shares) have no column in the register.
            s.days = field_real(f, 2);
            s.days_paid = field_real(f, 3);
            s.salary = field_int(f, 4);
            s.extra = field_int(f, 6);
            s.pf = field_int(f, 7);
            s.esi = field_int(f, 8);
            s.tds = field_int(f, 9);
            s.other = field_int(f, 10);
            s.advance = field_int(f, 13);
            // Gross and net are not in the record; they come from here. A salary of 3000000 paise
            // for 15 of 30 days earns 1500000.
            s.compute();
            RegisterRow& r = row(field_int(f, 0), s.month);
            r.slip = key_id(st, 9);
            // The figures are assigned, not added, which is what lets a later slip replace an
            // earlier one on the same row.
            r.gross = s.gross;
            r.pf = s.pf;
            r.esi = s.esi;
            r.tds = s.tds;
            r.other = s.other;
            r.advance = s.advance;
            r.net = s.net;
        }
    }
    {
        // One line per entry of each counted payment, its entries in order.
        db::Statement st(books.db, counted_records(books, ", v.date, e.ledger, e.amount",
                                                   " JOIN entries e ON e.voucher=v.id", "sal.pay.", "sal.pay/", 8) +
                                       " ORDER BY m.k, e.id");
        // The payment being gathered while its entry lines are read; voucher 0 means none has
        // begun.
        struct Open {
            std::int64_t voucher = 0, employee = 0, through = 0, amount = 0, from = 0;
            int month = 0, date = 0;
            std::string into;
        } p;
        // Adds the gathered payment to its row. It runs when the next voucher begins and once more
        // after the loop.
        auto file = [&] {
            if (p.voucher == 0) return;
            if (employee != 0 && p.employee != employee) return;
            // A payment without a month is an advance and is placed by its date: 20240515 / 100 =
            // 202405. The range test uses this positive month; only the row's key is negated.
            const int month = p.month != 0 ? p.month : p.date / 100;
            if (month < from_month || month > to_month) return;
            RegisterRow& r = row(p.employee, p.month != 0 ? p.month : -(p.date / 100));
            r.paid = add_paise(r.paid, p.amount);
            // The ids follow the latest payment on the row; on equal dates the one filed later
            // wins.
            if (p.date >= r.paid_on) {
                r.from_id = p.from;
                r.through_id = p.through;
            }
            r.paid_on = std::max(r.paid_on, p.date);
            add_unique(r.paid_from, books.ledger_name(p.from));
            if (p.through != 0) add_unique(r.through, books.ledger_name(p.through));
            add_unique(r.into, p.into);
        };
        while (st.step()) {
            const std::int64_t id = key_id(st, 8);
            // The query's order keeps a payment's entries together, so a changed id means the
            // previous payment is complete.
            if (id != p.voucher) {
                file();
                const std::vector<std::string> f = split_bar(db::column_text(st, 1));
                // Starting afresh keeps the last payment's amount and source ledger from leaking
                // into this one.
                p = Open{};
                p.voucher = id;
                p.employee = field_int(f, 0);
                p.month = static_cast<int>(field_int(f, 1));
                p.through = field_int(f, 2);
                p.into = field_text(f, 3);
                p.date = sqlite3_column_int(st, 2);
            }
            const std::int64_t ledger = sqlite3_column_int64(st, 3);
            // The entry on the employee's own ledger carries the amount, a debit being positive;
            // the ledger of the other entry is where the money came from.
            if (ledger == p.employee)
                p.amount = sqlite3_column_int64(st, 4);
            else
                p.from = ledger;
        }
        // No further id follows the last payment, so it is filed here. With no payments at all,
        // voucher is still 0 and nothing happens.
        file();
    }

    std::vector<RegisterRow> out;
    out.reserve(rows.size());
    std::vector<std::string> keys;
    for (auto& [k, r] : rows) out.push_back(std::move(r));
    // By the month, then the name without case, then (for equal names) the
    // employee, a month's salary row before its advance row.
    std::vector<std::size_t> order(out.size());
    keys.reserve(out.size());
    // Names are lowered once here rather than in each comparison. Sorting indexes instead of rows
    // keeps keys[i] matched to out[i].
    for (std::size_t i = 0; i < out.size(); ++i) {
        order[i] = i;
        keys.push_back(lower(out[i].name));
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const RegisterRow &x = out[a], &y = out[b];
        // The sign is dropped so that an advance row, -202405, sorts within May 2024.
        const int mx = std::abs(x.month), my = std::abs(y.month);
        if (mx != my) return mx < my;
        if (int c = keys[a].compare(keys[b]); c != 0) return c < 0;
        if (x.employee != y.employee) return x.employee < y.employee;
        // Employee and signed month are unique to a row, so no two rows tie and the order is the
        // same on every run.
        return x.month > y.month;
    });
    std::vector<RegisterRow> sorted;
    sorted.reserve(out.size());
    for (std::size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
}

// The dates are yyyymmdd but only their months count: from 20240415 takes in the whole of April
// 2024.
reports::RTable salary_register(Books& books, int from, int to, std::int64_t employee) {
    reports::RTable t;
    t.title = employee != 0 ? "Salary Register: " + books.ledger_name(employee) : "Salary Register";
    t.subtitle = books.company.name + "  " + salary_month_text(from / 100) + " to " + salary_month_text(to / 100);
    reports::RSection s({"Month", "Employee", "Branch / Tender", "Gross", "PF", "ESI", "TDS", "Adv. / Other", "Net",
                         "Paid", "Paid on", "Paid from", "Through", "Into account", "Balance"},
                        {2, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, "lllrrrrrrrllllr");
    const bool has_branches = !books.dims_of_kind("Branch").empty();
    // Totals are kept in 128 bits, as a sum of many int64 amounts could overflow 64.
    __int128 sums[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const RegisterRow& r : salary_rows(books, from / 100, to / 100, employee)) {
        std::string place;
        // A tender is shown in preference to a branch. Rows with neither say "Head Office" only
        // when the books have branches.
        if (r.tender != 0 || r.branch != 0) {
            const Dim* d = books.dim_by_id(r.tender != 0 ? r.tender : r.branch);
            place = d ? d->name : "Head Office";
        } else if (has_branches) {
            place = "Head Office";
        }
        const __int128 other = static_cast<__int128>(r.other) + r.advance;
        // An advance row has no net pay to set against it, so all that was paid is ahead: 500000
        // paid gives -500000, "Adv". A salary row with net 2000000 and 1500000 paid gives 500000,
        // "Due".
        const __int128 balance = r.month < 0 ? -static_cast<__int128>(r.paid) : static_cast<__int128>(r.net) - r.paid;
        std::string balance_text = balance > 0   ? reports::wide_paise(balance) + " Due"
                                   : balance < 0 ? reports::wide_paise(-balance) + " Adv"
                                                 : "Paid";
        // A row made by payments alone has no slip, so it gets an empty link.
        reports::RRow line({r.month < 0 ? "Advance " + salary_month_text(-r.month) : salary_month_text(r.month), r.name,
                            place, reports::wide_paise(r.gross), reports::wide_paise(r.pf), reports::wide_paise(r.esi), reports::wide_paise(r.tds),
                            reports::wide_paise(other), reports::wide_paise(r.net), reports::wide_paise(r.paid), pay_date_text(r.paid_on),
                            r.paid_from, r.through, r.into, std::move(balance_text)},
                           0, false, r.slip != 0 ? "voucher:" + std::to_string(r.slip) : std::string());
        // One letter per column: 14 blanks, then the colour of Balance, the fifteenth.
        line.colours = std::string(14, ' ') + (balance > 0 ? 'r' : 'g');
        s.rows.push_back(std::move(line));
        // These must stay in the order of the columns Gross to Paid, since the total line appends
        // the sums in this order after its three text cells.
        const __int128 figures[7] = {r.gross, r.pf, r.esi, r.tds, other, r.net, r.paid};
        for (int i = 0; i < 7; ++i) sums[i] += figures[i];
    }
    std::vector<std::string> total = {"Total", "", ""};
    for (const __int128 v : sums) total.push_back(reports::wide_paise(v));
    // Three text cells and seven sums make ten; the other five columns stay blank.
    total.resize(15);
    s.set_total(std::move(total));
    t.sections.push_back(std::move(s));
    t.notes.push_back(
        "Due: salary still to pay for that month; Adv: paid ahead (an advance is recovered on a later slip). Enter on "
        "a line: its salary slip entry.");
    return t;
}

}  // namespace sal
