#pragma once
// The pieces the Modern document forms share: the "Entry for: " chip that
// shows and moves an entry's branch / tender, the pick lists of parties,
// items and money accounts (and a holder that builds them once per form),
// the godown a new line starts in, the keys of repeated rows and the status
// filter of the service jobs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/modern/fields.h"
#include "ui/modern/openers.h"  // open_head_form: the expense / asset head form

class App;
class Painter;

namespace mui {

class Kit;

// The "Entry for: " chip with its right edge at `right` and its top at
// `top`, registered as a click target of the kit. Nothing when the company
// has no branch and no tender. A click in view mode says to edit first; a
// login locked to a place is refused; otherwise the place chooser stores
// the picked place (negative ids as 0) and sets `changed`.
void place_chip(Kit& kit, Painter& p, App* app, int right, int top, std::int64_t& branch, std::int64_t& tender,
                bool& changed);

// The text of the chip without its arrow: "Entry for: " and the place that
// -1 values resolve to (the working place; a tender's branch first).
std::string place_chip_text(App& app, std::int64_t branch, std::int64_t tender);

// Parties by name (hint: phone, balance Dr / Cr; found by phone and GSTIN),
// then the employees who are not parties.
std::vector<Option> party_options(App* app);
// The same list shared, not copied: kept while the books stay as they were
// and, after a save, brought up to date for the ledgers that changed only,
// so a long list of parties opens without being read or copied again.
std::shared_ptr<const std::vector<Option>> shared_party_options(App* app);
// The same list built afresh from the books, the kept one left alone: what
// the kept list must always equal.
std::vector<Option> party_options_afresh(App* app);
// How the kept list came to be, since the program started: built from every
// party, or brought up to date for the ledgers that changed.
struct PartyOptionsCounts {
    std::size_t built = 0;
    std::size_t updated = 0;
};
PartyOptionsCounts party_options_counts();
// Items by name: "Service" or the stock on hand, and the sale or purchase price.
std::vector<Option> item_options(App* app, bool sale_price);
// Cash, then bank, then staff money accounts, hinted "Cash", "Bank" or
// "staff account".
std::vector<Option> account_options(App* app);

// The godown an entry of the place starts in: the first godown of the
// resolved place, else "Main Location", else 0.
std::int64_t entry_godown(App& app, std::int64_t branch, std::int64_t tender);

// prefix followed by n in decimal: row_key("i", 3) is "i3".
std::string row_key(const char* prefix, int n);

// "All", "Pending" (not done yet), then every job status.
std::vector<Option> job_status_options();

// The pick lists of one form, each built at its first opening and kept, so
// that a list opens and filters without going back to the books. drop()
// (from the form's refresh, after a party, item or bank form saved) makes
// them be built afresh at their next opening.
class DocLists {
public:
    explicit DocLists(App* app) : app_(app) {}
    const std::vector<Option>& parties();
    std::shared_ptr<const std::vector<Option>> shared_parties();  // the same list, shared
    const std::vector<Option>& items(bool sale_price);
    const std::vector<Option>& accounts();
    void drop();

private:
    App* app_;
    std::shared_ptr<const std::vector<Option>> parties_;
    std::vector<Option> items_, accounts_;
    bool have_items_ = false, have_accounts_ = false;
    bool items_sale_ = false;
};

}  // namespace mui
