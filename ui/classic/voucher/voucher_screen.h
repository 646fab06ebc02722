#pragma once
// The classic voucher screen: one keyboard form on which every voucher is
// entered, altered, duplicated, cancelled and deleted, in six entry modes
// (single entry, Dr/Cr lines, invoice, stock journal, physical stock,
// payroll). What the user types is held as texts and line records; the
// voucher of the books is built from them only to save, print, switch the
// type or show running totals.
//
// The class is declared here; its members are implemented by area:
//   voucher_screen.cpp   openers, construction, life cycle (new, load,
//                        defaults, duplicate, previous / next, date, cancel,
//                        delete), building, accepting and saving, type switch
//   voucher_layout.cpp   cells of the form (header, ledger, payroll, item and
//                        extra lines), their commits and automatic amounts
//   voucher_lists.cpp    pick lists of the form's list cells
//   voucher_keys.cpp     title, key bars, F12 options and the screen's keys
//   voucher_paint.cpp    drawing behind the cells, footer totals, balances,
//                        HSN-wise rows
//   voucher_popups.cpp   bill-wise, cost-centre and consignee pop-ups
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "books/voucher.h"
#include "ui/classic/editor.h"

class App;
class Books;
struct Ledger;

namespace classic {

// Entry modes of the voucher screen.
enum VoucherMode : int {
    kModeSingle = 0,    // an account above particulars lines
    kModeDouble = 1,    // Dr / Cr lines ("As Voucher")
    kModeInvoice = 2,   // party, item table and extra ledger lines
    kModeStockJnl = 3,  // consumption and production blocks
    kModePhysical = 4,  // counted quantities
    kModePayroll = 5,   // an account above employee / pay head lines
};

// Roles of an inventory line.
enum ItemRole : int { kRoleItem = 0, kRoleSource = 1, kRoleDest = 2 };

// Height of the totals band at the bottom of the form.
inline constexpr int kFooterHeight = 62;

// One ledger line as typed.
struct AcctRow {
    std::string side;              // "Dr" / "Cr" in Dr/Cr lines; exactly "Cr" is a credit
    std::string ledger;            // empty: a blank line
    std::string amount;            // format_paise text, empty for none
    std::vector<BillAlloc> bills;  // bill-wise allocations
    std::vector<CcAlloc> ccs;      // cost-centre allocations (typed positive)
    bool amount_manual = false;    // typed over a computed amount
    bool bills_set = false;        // bills settled in the pop-up or loaded
    bool auto_line = false;        // a duty, round-off or tax extra line of the type
};

// One inventory line as typed.
struct ItemRow {
    std::string link;         // "Order ..." / "Tracking ..." / "Not Applicable"
    std::string item;         // empty: a blank line
    std::string godown;
    std::string batch;
    std::string qty;
    std::string rate;
    std::string disc;
    std::string amount;
    std::string due;
    std::string order_no;
    std::string tracking_no;
    int role = kRoleItem;
    bool amount_manual = false;
    std::string descr;
};

// One payroll line as typed.
struct PayRow {
    std::string employee;
    std::string pay_head;
    std::string amount;
};

// One column of the item table.
struct ItemColumn {
    std::string key;
    std::string title;
    int x = 0;
    int width = 0;   // as laid out
    char align = 'l';
    int want = 0;    // the width the column takes when there is room (0: the item name)
    int least = 0;   // the width below which its figures no longer fit
};

// Places the item table's columns between left and right: every narrow
// column at its wanted width while the item name keeps kItemNameLeast, else
// narrowed towards its least width, the item name taking what is left; when
// even the least widths do not fit, all columns shrink alike (with tighter
// gaps), so that the table never passes right.
inline constexpr int kItemNameLeast = 150;
void fit_columns(std::vector<ItemColumn>& columns, int left, int right);

// What a type switch carries from the old screen to the new one.
struct CarryOver {
    std::string base;
    std::string vdate_text;
    std::string narration;
    std::string party;
    std::string account;
    std::string ref_no;
    std::string ref_date_text;
    int mode = kModeDouble;
    bool acct_invoice = false;
    std::vector<AcctRow> lines;
    std::vector<ItemRow> items;
    std::string ship_name, ship_addr, ship_state, ship_gstin;
    std::int64_t amount = 0;  // paise, the voucher's amount as seen from the party
};

// One HSN-wise summary row of an invoice.
struct HsnRow {
    std::string hsn;
    double rate = 0;
    std::int64_t taxable = 0;
};

// One column title of a band above the accounting lines.
struct LineHead {
    int x = 0;
    std::string title;
    char align = 'l';
};

class VoucherScreen : public Editor {
public:
    explicit VoucherScreen(App& app);
    ~VoucherScreen() override = default;

    // ---- state --------------------------------------------------------------
    std::int64_t vtype_id = 0;
    std::string base;
    Voucher voucher;               // as created or loaded; building starts from a copy
    int mode = kModeDouble;
    bool acct_invoice = false;
    bool altering = false;
    std::string vdate_text;        // cell "date"
    std::string number;            // cell "no"
    std::string ref_no;            // cell "ref"
    std::string ref_date_text;     // cell "refdate"
    std::string party;             // cell "party"
    std::string sales_ledger;      // cell "sl"
    std::string account;           // cell "acct"
    std::string narration;         // cell "narr"
    std::string addl_text;         // cell "addl"
    std::string ship_name;         // cell "ship"
    std::string ship_addr, ship_state, ship_gstin;
    std::vector<AcctRow> lines;
    std::vector<ItemRow> items;
    std::vector<PayRow> pay_lines;
    std::vector<BillAlloc> party_bills;
    bool party_bills_set = false;
    bool quick_accept = false;     // only while Ctrl+A is handled
    int form_height = 0;
    bool rcm = false;
    std::string eco_gstin;
    // Layout marks, written by layout() and read by the drawing.
    int head_y = 52, lines_y = 100, src_y = 0, dst_y = 0, extra_y = 0, extra_head_y = 0, rcm_y = 0,
        body_end_y = 0, footer_y = 300;
    std::vector<ItemColumn> columns;
    int laid_width = 0;            // form_width() when the cells were laid out
    Voucher preview;               // built leniently before every paint
    std::int64_t own_vtype_id = 0; // while a saved voucher's type is switched
    std::string own_number;

    // ---- life cycle ----------------------------------------------------------
    void new_voucher(const std::string& type_name, int date);
    void load_saved(std::int64_t id);
    void type_defaults(bool add_extras);
    void make_duplicate();
    void nav(int direction);
    void change_date(const std::string& text);
    void cancel_action();
    void delete_action();
    ItemRow row_from_line(const InvLine& line) const;

    // ---- building and saving --------------------------------------------------
    Voucher build_voucher(bool strict);
    std::int64_t ledger_id(const std::string& name, bool strict) const;
    InvLine line_from_row(const ItemRow& r, const Voucher& v, bool strict) const;
    void save_built(Voucher built);

    // ---- type switch -------------------------------------------------------------
    void switch_type(const std::string& base_text);
    void carry_over(const CarryOver& c);

    // ---- cells (voucher_layout.cpp) ------------------------------------------------
    void recompute();
    void add_item_lines(std::vector<Cell>& out, int role, const std::string& group, int& y, int W);
    void add_extra_line(std::vector<Cell>& out, int i, int& y, int name_width, int amt_x, int amt_w);
    const ItemColumn* column(const std::string& key) const;
    bool tax_line_applies(const AcctRow& row) const;
    bool is_cash_or_bank(const Ledger& l) const;
    std::string suggested_rate(const std::string& item_name);
    void apply_link(ItemRow& row, const std::string& text);
    void set_consignee(const std::string& text);
    void set_eco_gstin(const std::string& text);
    void set_line_ledger(int i, const std::string& text);
    void set_item(int i, const std::string& text);
    void set_item_amount(int i, const std::string& text);
    std::string incl_rate_text(int i) const;
    void set_incl_rate(int i, const std::string& text);
    void set_rcm(const std::string& text);
    void set_extra_amount(int i, const std::string& text);
    void settle_blank_side();
    // The screen's layout width: the form width less 12, or 1150 on a narrow form.
    int form_width() const;

    // ---- lists (voucher_lists.cpp) ---------------------------------------------------
    // The ledgers passing the filter, with group, GSTIN and closing balance;
    // kept under `cache_key` until the next layout, so typing into a list
    // never walks the ledgers again.
    std::vector<Opt> ledger_list(const std::string& cache_key, const std::function<bool(const Ledger&)>& filter);
    std::vector<Opt> item_list();
    std::vector<Opt> link_list();
    std::vector<Opt> eco_operator_list();
    std::vector<Opt> ship_to_list();
    std::vector<Opt> batch_list(int i);
    // The group a ledger created from the cell (Alt+C, Create) starts under:
    // the party's Sundry Debtors or Creditors, the sales or purchase ledger's
    // accounts group, a bank for the account; "" (asked) for a line that
    // takes any ledger.
    std::string new_ledger_group(const std::string& cell_key) const;

    // ---- title, keys, options (voucher_keys.cpp) --------------------------------------
    std::string title() override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    std::string config_scope() override;
    std::vector<ConfigOption> config_options() override;
    bool extra_key(const Key& k) override;
    bool option_yes(const char* key, bool def) const;
    bool ship_to_on() const;
    bool rcm_on() const;
    bool company_feature(const std::string& name) const;
    void repeat_narration();
    void switch_mode();
    void print_voucher();
    void open_date_form();

    // ---- drawing (voucher_paint.cpp) ---------------------------------------------------
    void paint(Painter& p, const plat::Rect& r) override;
    void paint_back(Painter& p, const plat::Rect& r) override;
    void paint_footer(Painter& p, const plat::Rect& r) override;
    std::int64_t items_total(int role) const;
    int voucher_date() const;
    // "Cur Bal: " and the ledger's balance, then an arrow and the balance
    // after this voucher when the voucher moves it; brief: only the arrow
    // and where the balance goes.
    std::string balance_text(std::int64_t ledger_id, bool brief = false);
    std::vector<HsnRow> hsn_rows() const;
    void paint_heads(Painter& p, int y, const std::vector<LineHead>& heads);
    void paint_item_heads(Painter& p, int y, const std::string& item_title);

    // ---- pop-ups (voucher_popups.cpp) ----------------------------------------------------
    void bill_popup(int row, bool for_party);
    void cc_popup(int row);
    void ship_popup();

    // ---- Editor -------------------------------------------------------------------------
    void layout(std::vector<Cell>& out) override;
    void accept() override;

    // The type's name (the base when the type no longer exists).
    std::string type_name() const;
    // The company's working date (the books' own, else the App's).
    int working_date() const;
    Books& books() const;

    // Lists built since the last layout, by cache key.
    std::map<std::string, std::vector<Opt>> list_cache;
    // Figures of the books the drawing reads, kept until the next layout or
    // save so that a paint runs no query per line: ledger id -> balance of
    // the books; (item id, godown id, batch) -> stock on the voucher date.
    std::map<std::int64_t, std::int64_t> balance_cache;
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, double> stock_cache;

private:
    // A text the drawing puts over the cells after they are drawn.
    struct Overlay {
        int x, y, w, h;
        std::string text;
        std::uint32_t colour;
        int font;
        char align;
    };
    std::vector<Overlay> overlay_;
    App& app_;
    plat::Rect rect_{};  // the rectangle of the last paint
};

// Places a new screen in a company's books; opens a saved one for alteration
// (id not 0). On failure the error is shown and the Help screen returned.
std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& type_name, std::int64_t id);
// A new voucher of the type on the date (0: the working date).
std::unique_ptr<Screen> make_dated_voucher_screen(App& app, const std::string& type_name, int date);
// A new voucher copying a saved one.
std::unique_ptr<Screen> make_voucher_duplicate(App& app, std::int64_t id);

// Gives every cost-centre share the sign of its entry (shares are typed as
// positive figures).
void sign_cost_centres(Voucher& v);

// Sets the shell's voucher-screen join (called from classic::install()).
void install_vouchers();

// The "Print to" form of a saved voucher or of the voucher on screen, through
// printing's hooks; without printing installed this says so.
void print_saved_voucher(App& app, std::int64_t id);
void print_voucher_obj(App& app, const Voucher& v);

}  // namespace classic
