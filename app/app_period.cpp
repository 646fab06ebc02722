// Small App operations: the working period, screen options that are Yes or No
// and the rights test of the logged-in user.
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

bool App::has_right(const std::string& key) const {
    if (user.empty() && role.empty()) return true;  // no login and no online role: nothing is restricted
    return rights.count(key) > 0;
}
