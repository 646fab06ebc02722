#pragma once
// Writes a company's posted vouchers and opening balances as a plain-text
// accounting journal (the format hledger and ledger read), so their figures
// can be checked against the reports. Accounts are named by the ledger's
// primary group nature ("assets", "liabilities", "revenues", "expenses"),
// its group path and its name; vouchers are read straight from the tables.
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "books/books.h"

namespace rt {

inline std::string account_of(Books& b, std::int64_t ledger_id) {
    const Ledger* l = b.ledger_by_id(ledger_id);
    if (!l) return "unknown:" + std::to_string(ledger_id);
    std::string path = l->name;
    char nature = 'L';
    std::int64_t g = l->grp;
    for (int depth = 0; g != 0 && depth < 64; ++depth) {
        const Group* grp = b.group_by_id(g);
        if (!grp) break;
        path = grp->name + ":" + path;
        nature = grp->nature;
        g = grp->parent;
    }
    const char* top = nature == 'A' ? "assets" : nature == 'L' ? "liabilities" : nature == 'I' ? "revenues" : "expenses";
    return std::string(top) + ":" + path;
}

inline std::string journal_amount(std::int64_t paise) {
    const std::int64_t m = paise < 0 ? -paise : paise;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", paise < 0 ? "-" : "", static_cast<long long>(m / 100),
                  static_cast<long long>(m % 100));
    return buf;
}

inline std::string journal_date(int d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

inline void write_journal(Books& b, const std::string& path) {
    std::ofstream out(path);
    out << journal_date(b.company.books_from) << " Opening balances\n";
    for (const Ledger& l : b.ledgers)
        if (l.opening != 0) out << "    " << account_of(b, l.id) << "  " << journal_amount(l.opening) << "\n";
    out << "\n";
    db::Statement st(b.db,
                     "SELECT v.id, v.date, e.ledger, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE "
                     "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=?) ORDER BY "
                     "v.date, v.id, e.seq");
    st.bind_int(b.working_date);
    std::int64_t last = 0;
    while (st.step()) {
        const std::int64_t id = sqlite3_column_int64(st, 0);
        if (id != last) {
            out << "\n" << journal_date(sqlite3_column_int(st, 1)) << " voucher " << id << "\n";
            last = id;
        }
        out << "    " << account_of(b, sqlite3_column_int64(st, 2)) << "  "
            << journal_amount(sqlite3_column_int64(st, 3)) << "\n";
    }
}

}  // namespace rt
