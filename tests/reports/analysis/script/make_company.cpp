// Makes the company the dashboard's key-script test plays on: "Dash Traders"
// in the data folder given, its books beginning with the financial year of
// today, and one sale of 2,500.00 to "Dash Customer" on the first day.
// Prints the path of its books.db.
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
        info.name = "Dash Traders";
        info.fy_from = year * 10000 + 401;
        info.books_from = info.fy_from;
        const std::string path = new_company(argv[1], info, 0);
        Books b;
        b.open_company(path);
        Ledger customer;
        customer.name = "Dash Customer";
        customer.grp = b.group_id_by_name("Sundry Debtors");
        Ledger sales;
        sales.name = "Counter Sales";
        sales.grp = b.group_id_by_name("Sales Accounts");
        Voucher v;
        v.vtype = b.vtype_by_name("Sales")->id;
        v.date = info.fy_from;
        Entry dr, cr;
        dr.ledger = b.save_ledger(customer);
        dr.amount = 250000;
        cr.ledger = b.save_ledger(sales);
        cr.amount = -250000;
        v.party = dr.ledger;
        v.entries = {dr, cr};
        b.save_voucher(v);
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
