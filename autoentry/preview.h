#pragma once
// The generate run and the sales preview: the Generate Sales form's values read
// into a request (with the form's checks), the planning behind a progress
// screen, and the preview of the planned invoices that saves them all in one
// savepoint (recording them as generated) or discards them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "autoentry/sales_plan.h"

class App;
class FormEditor;

namespace autoentry {

// The item list of the form: rows of key -> text ("what", "unit", "qty",
// "value", "vt"), shared by the form and its item list editor.
using ItemRows = std::vector<std::map<std::string, std::string>>;

// The form's values read into a request, checked in order; a failed check
// throws std::runtime_error with the user's message. `vtype_name` receives the
// voucher type's name as the books spell it (empty when none was found).
// `seed` is the request's seed (the run gives the tick count).
SalesRequest read_generate_form(App& app, const std::map<std::string, std::string>& values, const ItemRows& items,
                                std::string& vtype_name, std::uint32_t seed);

// The form's accept action: reads and checks the form, plans, and steps the
// planner behind the progress screen; the preview follows on top of the form.
void start_generate_run(App& app, FormEditor& form, const std::shared_ptr<ItemRows>& items);

// The planned invoices, not saved yet.
class SalesPreview : public Screen {
public:
    SalesPreview(App& app, std::shared_ptr<SalesPlanner> planner, SalesRequest request, std::string vtype_name,
                 Screen* form);

    std::string title() override { return "Generated Sales - Preview"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    bool is_editing() override { return true; }

    // Saves every invoice in one savepoint behind a progress screen.
    void save();

    App& app;
    std::shared_ptr<SalesPlanner> planner;
    SalesRequest request;
    std::string vtype_name;
    Screen* form = nullptr;
    int selected = 0;
    int first_row = 0;
    std::int64_t sum_taxable = 0;
    std::int64_t sum_tax = 0;
    std::int64_t sum_total = 0;
    std::int64_t sum_round_off = 0;
    std::int64_t sum_cost = 0;
    int days = 0;
    int item_lines = 0;
    int note_count = 0;

private:
    int count() const { return static_cast<int>(planner->planned.size()); }
    void show_items();
    void ask_discard();
};

// The rows of the invoice's items pop-up ("#" rows are headings).
std::vector<std::string> invoice_item_rows(Books& books, const PlannedSale& sale);

// The profit label's percentage: round((taxable - cost) x 10000 / cost) / 100.
double profit_percent_of(std::int64_t taxable, std::int64_t cost);

}  // namespace autoentry
