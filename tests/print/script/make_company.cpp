// Makes the company the printing key-script test plays on: "Paper Traders"
// in the data folder given, its books beginning with the financial year of
// today, and one receipt of 2,500.00 from "Paper Capital" into Cash on the
// first day (so the reports have lines to print). Prints its books.db path.
#include <cstdio>
#include <ctime>
#include <exception>

#include "books/books.h"
#include "books/company_create.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const int year = tm.tm_year + 1900 - (tm.tm_mon < 3 ? 1 : 0);
        CompanyInfo info;
        info.name = "Paper Traders";
        info.fy_from = year * 10000 + 401;
        info.books_from = info.fy_from;
        const std::string path = new_company(argv[1], info, 0);
        Books b;
        b.open_company(path);
        Ledger l;
        l.name = "Paper Capital";
        l.grp = b.group_id_by_name("Capital Account");
        const std::int64_t capital = b.save_ledger(l);
        Voucher v;
        v.vtype = b.vtype_by_name("Receipt")->id;
        v.date = info.fy_from;
        Entry cash, from;
        cash.ledger = b.ledger_by_name("Cash")->id;
        cash.amount = 250000;
        from.ledger = capital;
        from.amount = -250000;
        v.entries = {cash, from};
        b.save_voucher(v);
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
