// The company's change history: every create, alteration and deletion of a
// master or voucher that the books recorded, newest first, at most the 5000
// latest. Deletions and cancellations show their action in red.
#include <sqlite3.h>

#include "foundation/util.h"
#include "reports/stock_reports.h"

namespace reports {

namespace {

// The decimal number at the 1-based position pos of ts, at most len
// characters long; a non-digit ends it and an empty number is 0.
int number_at(const std::string& ts, std::size_t pos, std::size_t len) {
    int n = 0;
    for (std::size_t i = pos - 1; i < ts.size() && i < pos - 1 + len; ++i) {
        if (ts[i] < '0' || ts[i] > '9') break;
        n = n * 10 + (ts[i] - '0');
    }
    return n;
}

}  // namespace

std::string history_when(const std::string& ts) {
    // The stamp is the database's local time text: yyyy-mm-dd hh:mm:ss.
    const int date = ts.size() > 9 ? number_at(ts, 1, 4) * 10000 + number_at(ts, 6, 2) * 100 + number_at(ts, 9, 2) : 0;
    std::string when = date_text(date);
    if (ts.size() >= 16) when += "  " + ts.substr(11, 5);
    return when;
}

RTable history_report(Books& books, const RQuery& q) {
    RTable t;
    t.title = "History";
    t.subtitle = books.company.name + "   every create / alter / delete made on this PC (latest first)";
    RSection s({"When", "What", "Action", "Name / Voucher", "Details"}, {3, 2, 2, 5, 4}, "lllll");
    db::Statement st(books.db,
                     "SELECT ts, kind, action, COALESCE(name,''), COALESCE(info,'') FROM history "
                     "ORDER BY id DESC LIMIT 5000");
    while (st.step()) {
        std::string kind = db::column_text(st, 1), action = db::column_text(st, 2), name = db::column_text(st, 3),
                    info = db::column_text(st, 4);
        if (!q.filter.empty() && !contains_nocase(kind + " " + action + " " + name + " " + info, q.filter)) continue;
        const bool red = action == "Deleted" || action == "Cancelled";
        RRow r({history_when(db::column_text(st, 0)), std::move(kind), std::move(action), std::move(name),
                std::move(info)});
        if (red) r.colours = "  r";
        s.rows.push_back(std::move(r));
    }
    if (s.rows.empty()) s.rows.emplace_back(std::vector<std::string>{"Nothing recorded yet", "", "", "", ""});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
