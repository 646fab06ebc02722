// The shared frame of the key-script tests' company makers (script_company.h).
#include "tests/support/script_company.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "books/company_create.h"

namespace testsupport {

int script_company_main(int argc, char** argv, CompanyInfo info,
                        const std::function<void(Books&, const CompanyInfo&)>& fill, bool year_of_today) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        if (year_of_today) {
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            localtime_r(&now, &tm);
            // tm_mon counts from 0, so January to March belong to the year that began the April
            // before: February 2025 gives 20240401 and May 2025 gives 20250401.
            const int year = tm.tm_year + 1900 - (tm.tm_mon < 3 ? 1 : 0);
            info.fy_from = year * 10000 + 401;
            info.books_from = info.fy_from;
        }
        // info was taken by value, so the dates set above reach both new_company and fill while
        // the caller's copy stays unchanged.
        const std::string path = new_company(argv[1], info, 0);
        {
            // The inner scope destroys Books before the path is printed, so whoever reads the path
            // does not find this object still holding the company.
            Books b;
            b.open_company(path);
            if (fill) fill(b, info);
        }
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}

std::int64_t script_ledger(Books& b, const char* name, const char* group) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(group);
    return b.save_ledger(l);
}

std::int64_t two_line_voucher(Books& b, const char* type, int date, std::int64_t debit, std::int64_t credit,
                              std::int64_t amount, std::int64_t party) {
    Voucher v;
    v.vtype = b.vtype_by_name(type)->id;
    v.date = date;
    v.party = party;
    Entry dr, cr;
    // Debits are stored positive and credits negative, so the two entries sum to zero: an amount
    // of 5000 gives 5000 and -5000.
    dr.ledger = debit;
    dr.amount = amount;
    cr.ledger = credit;
    cr.amount = -amount;
    v.entries = {dr, cr};
    return b.save_voucher(v);
}

}  // namespace testsupport
