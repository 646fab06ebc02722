// The Modern report viewer.
#include "ui/modern/mreport.h"

#include <algorithm>

#include "app/app.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"
#include "ui/modern/screen.h"

namespace mui {

std::unique_ptr<MScreen> make_mreport(App& app, const reports::RQuery&) {
    not_available(app, "The Modern report viewer");
    return nullptr;
}

reports::RQuery card_query(App& app, const std::string& key, std::int64_t id) {
    reports::RQuery q;
    q.key = key;
    q.id = id;
    q.from = app.books.company.books_from;
    q.to = std::max(default_date(app), app.period_to);
    return q;
}

void open_mreport(App& app, const reports::RQuery& q) {
    if (auto s = make_mreport(app, q)) app.push(std::move(s));
}

}  // namespace mui
