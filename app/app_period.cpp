// Small App operations: the working period and screen options that are Yes
// or No. (The rights test lives with the company life in company_life.cpp.)
#include "app/app.h"
#include "app/period.h"

void App::financial_year_window() {
    const WorkingPeriod p = financial_year_of(books.company.fy_from, books.company.books_from, today);
    period_from = p.from;
    period_to = p.to;
}

void App::recompute_period() { financial_year_window(); }

bool App::cfg_yes(const std::string& scope, const std::string& name, bool def) {
    const std::string def_text = def ? "Yes" : "No";
    const std::string value = company_open ? books.get_meta("cfg." + scope + "." + name, def_text) : def_text;
    return value == "Yes";
}
