#pragma once
// The classic report screen: shows one finished report, pages it by period,
// applies its F12 options, follows a row's link into the next report, a
// voucher or a master form, hides and selects lines, copies them, and deletes
// the vouchers of selected lines, and leads from the status banner of a GST
// return to the corrections it counts. Selected and hidden lines are kept by what
// the row is (its link, or its text when it has none), so a rebuild never
// shifts them onto other rows.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/joins.h"
#include "app/screen.h"
#include "reports/report.h"

namespace plat {
class Canvas;
}

namespace reports {

class ReportScreen : public Screen {
public:
    ReportScreen(App& app, RQuery q);
    ~ReportScreen() override;

    RQuery query;
    RTable table;
    int active_section = 0;
    std::vector<int> section_cursor{0};
    std::vector<int> section_scroll{0};
    bool built = false;
    int builds = 0;  // how many times the report was built (or its figures started in steps)
    std::string error_text;
    std::set<std::string> selected;          // row identities
    std::vector<std::string> hidden;         // row identities, in the order hidden
    std::vector<std::int64_t> hide_groups;   // rows each Ctrl+R hid
    int flat_cursor = 0;
    bool banner_focus = false;               // the GST status banner has the focus
    int range_anchor = -1;
    std::set<std::string> range_base;
    // Identity of every body row of `table`, section by section.
    std::vector<std::vector<std::string>> row_ids;

    std::string title() override;
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    // Back on top: built again, unless it is a long list laid out in steps
    // for the books as they still are.
    void refresh() override;
    // The first build, once the screen is pushed (never in a paint).
    void pending_work() override {
        if (!built) rebuild();
    }
    std::string config_scope() override;
    std::vector<ConfigOption> config_options() override;
    void config_changed() override { rebuild(); }
    bool is_full_page() override { return true; }

    void rebuild();
    bool side_by_side();
    int cursor_index();
    void move_cursor(int delta);
    const RRow* current_row();
    std::vector<std::pair<int, int>> all_lines();
    std::vector<std::pair<int, int>> marked_lines();
    std::vector<std::int64_t> marked_voucher_ids();
    RTable output_table();
    std::size_t selected_count() const { return selected.size(); }

private:
    bool vertical_ = false;  // the F12 option "vertical" as the last rebuild read it
    bool laying_out_ = false;  // rebuilding inside the step that lays a long list out
    std::string laid_out_state_;  // the books' state that step laid the list out for; empty when none
    std::unique_ptr<plat::Canvas> measure_;  // laying texts out outside a paint
    void lay_out_first_texts();
    std::string option(const std::string& key, const std::string& def);
    bool option_on(const std::string& key, bool def);
    bool cursor_pair(int& s, int& r);
    void shift_period(int d);
    void drill();
    void correct_gst(const std::string& link);
    void open_fix_list();
    void draw_banner(Painter& p, int x, int& t, int w, int& m);
    void alter_master();
    void copy_lines();
    void hide_lines();
    void renumber();
    void delete_vouchers();
    void change_voucher_type();
    void select_all();
    void range_select(int delta);
    void draw_section(Painter& p, int si, int x, int y, int w, int h, int cursor, int first, bool focused);
    bool allowed();
};

// The screen for a query: the classic report screen (a zero from or to
// becomes the App's working period) in the keyboard mode, or the viewer the
// Modern mode installs in modern_report_screen when the App is in that mode;
// null (after the refusal) for a role that may not view reports.
std::unique_ptr<Screen> make_report_screen(App& app, RQuery q);
// The Modern mode's report viewer, set by that module's install; empty: the
// classic screen in both modes.
using ModernReportScreen = std::function<std::unique_ptr<Screen>(App&, const RQuery&)>;
ModernReportScreen& modern_report_screen();
// Follows a row link from a report: a voucher, a master form or a new report.
void open_report_link(App& app, const RQuery& current, const std::string& link);
// The day book of one voucher type at the month of its last voucher.
void open_register(App& app, const std::string& name);
// Reads "1,23,456.50" or "(-)1,000" as paise; ok is false (result 0) for other text.
std::int64_t parse_amount_text(const std::string& text, bool* ok = nullptr);
// The message shown for printing and file export until they are built.
inline constexpr const char* kPrintingMissing = "Printing and export are not available in this build yet";
// The message for a role without the right to see reports.
inline constexpr const char* kNoReportRight = "Your role does not allow viewing reports";

}  // namespace reports
