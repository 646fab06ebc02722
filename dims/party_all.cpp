// The report of one party in every business of the group and the pick list
// of common parties that leads to it.
#include "dims/party_all.h"

#include "app/app.h"
#include "books/books.h"
#include "dims/bgroup_loop.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "reports/screen.h"
#include "ui/classic/menu.h"

namespace bgroup {

// Turns the rows of party_figures into one table: each business is a plain row, and the last
// element is taken as the total, so a change in that order would print a business as the sum.
reports::RTable party_report(const std::string& data_path, Books& books, const std::string& party, int from,
                             int to) {
    reports::RTable t;
    t.title = "Party in all Businesses: " + party;
    const std::string group = group_name(books);
    t.subtitle = (group.empty() ? books.company.name : "Group: " + group) + "  " + date_text(from) + " to " +
                 date_text(to);
    reports::RSection s({"Business", "Opening", "Debit", "Credit", "Closing"}, {6, 2, 2, 2, 2}, "lrrrr");
    std::vector<std::string> errors;
    const std::vector<PartyFigures> rows = party_figures(data_path, books, party, from, to, &errors);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const PartyFigures& r = rows[k];
        std::vector<std::string> cells{r.business, balance_text(r.opening), format_paise(r.debit, true),
                                       format_paise(r.credit, true),
                                       r.found ? balance_text(r.closing) : std::string("(not a party here)")};
        // Written as k + 1 because the size is unsigned: size() - 1 on an empty list would wrap
        // round. With no rows there is no total either.
        if (k + 1 < rows.size()) {
            s.rows.emplace_back(std::move(cells));
        } else {
            // A total that lacks some businesses is marked in its own label, so it can't be taken
            // for the whole group's; the notes below name what failed.
            cells[0] = partial_label(cells[0], !errors.empty());
            s.set_total(std::move(cells));
        }
    }
    t.sections.push_back(std::move(s));
    t.notes.push_back("Dr = the party owes the business; Cr = the business owes the party.");
    t.notes.insert(t.notes.end(), errors.begin(), errors.end());
    if (!errors.empty()) t.notes.push_back(partial_note(errors.size()));
    return t;
}

void pick_party_all(App& app) {
    MenuRows rows;
    App* a = &app;
    for (const Ledger& l : app.books.ledgers) {
        if (!is_common_party(app.books, l)) continue;
        const std::int64_t id = l.id;
        // The entry runs long after this loop, so it captures the id by value and not the
        // reference l.
        rows.emplace_back(l.name, [a, id] {
            a->pop();
            reports::RQuery q;
            q.key = "partyall";
            q.id = id;
            q.from = a->period_from;
            q.to = a->period_to;
            // The list is already popped here, so when no screen is made the user is back on the
            // screen beneath it.
            if (auto screen = reports::make_report_screen(*a, q)) a->push(std::move(screen));
        });
    }
    if (rows.empty()) {
        app.show_message("No parties yet");
        return;
    }
    app.push(classic::pick_list("Party in all Businesses - choose the party", rows));
}

}  // namespace bgroup
