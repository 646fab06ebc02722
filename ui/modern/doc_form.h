#pragma once
// The Modern quick document form: a sale invoice, purchase bill, sale return
// or purchase return with its header, item lines, payment lines, totals and
// the actions of a saved one (print, preview, share, delete). The form keeps
// no document of its own: it collects one from its fields whenever it needs
// the totals or saves.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/screen.h"

struct StockItem;

namespace mui {

// What a payment line's reference box asks while empty.
inline constexpr const char* kPayRefPlaceholder = "Cheque / UTR / ref. no.";
// What it asks, shorter, where the box is too narrow for the whole question.
inline constexpr const char* kPayRefShortPlaceholder = "UTR / ref. no.";
// The placeholders of a payment line's way (the first line, the lines after
// it) and what they add about End of List when there is room for it.
inline constexpr const char* kPayFirstPlaceholder = "How was it paid?";
inline constexpr const char* kPayMorePlaceholder = "+ another way";
inline constexpr const char* kPayFirstEndHint = "  (End of List: pending)";
inline constexpr const char* kPayMoreEndHint = "  (End of List: done)";

class DocForm : public MScreen {
public:
    DocForm(App& app, quick::Kind kind, std::int64_t voucher_id);

    // The option switches of the kind's voucher configuration.
    struct Switches {
        bool auto_number = true;  // any numbering but "Manual"
        std::string prefix;       // the series a new document starts in
        bool series = false, rate_incl = false, disc_pct = false, disc_amt = false, zero_rate = false;
        bool bill_disc = false, place = false, ref = false, note = true, salesman = false, referred = false;
        bool finance = false, exchange = false, print_after = false;
    };

    const quick::Kind kind;
    std::int64_t voucher_id = 0;
    std::vector<int> item_rows, pay_rows;  // line numbers in screen order
    int next_item_row = 0, next_pay_row = 0;
    quick::Totals totals;            // of the last recalculation (paid, pending: the form's own)
    std::int64_t finance_amount = 0;  // what the finance company pays
    bool place_by_hand = false;      // the place of supply is not the party's state
    bool emi_by_hand = false;        // the EMI was typed
    std::int64_t branch = -1, tender = -1;
    int table_scroll = 0;            // first item line shown
    Switches sw;                     // in force
    Switches used;                   // the parts a saved document uses (kept on at refresh)
    DocLists lists;                  // party, item and account lists, once per form

    // ---- Screen / MScreen ----------------------------------------------------
    bool key(const Key& k) override;
    bool on_key(const Key& k) override;
    void refresh() override;
    void draw(Painter& p, const plat::Rect& rc) override;

    // ---- the document ---------------------------------------------------------
    // The quick record of the fields. Every number is read strictly: a field
    // that does not read throws "Not a number: ..." (quantities, prices,
    // discounts, months) or "Not an amount: ..." (money).
    quick::Doc collect();
    // Totals, phone, finance amount and EMI, paid and balance, payment hints.
    void recalc();
    void party_changed();
    bool is_finance();
    // after: 0 save, 1 save and start a new one, 2 save and print.
    void save(int after);
    void load_options();
    // The configuration scope of the kind: "sale", "purchase", "salert", "purrt".
    const char* scope() const;
    bool sale_side() const;  // sale invoice or sale return: the sale price

    // ---- item lines -----------------------------------------------------------
    void add_row(const quick::Line* line);
    void item_changed(int n);
    void ask_serials(int n);
    void remove_row(int n);
    std::vector<Option> batch_options(int n);

    // ---- payment lines --------------------------------------------------------
    void add_pay(const quick::PayLine* pay);
    void mode_changed(int n);
    void remove_pay(int n);
    std::vector<Option> mode_options();
    std::vector<Option> pay_account_options(const std::string& mode);

    // ---- actions of a saved document ---------------------------------------
    void delete_doc();
    void share(bool with_pdf);
    std::string party_phone();

    // The kit index of the field with the key; -1 when there is none.
    int index_of(const std::string& key) const;
    // Whether the item is tracked by serial numbers (asked once per item).
    bool has_serials(std::int64_t item);

private:
    std::vector<quick::LaterPay> later_;  // read once when a saved document opens
    bool later_read_ = false;
    std::map<std::int64_t, bool> serial_items_;                 // has_serials answers
    std::map<std::string, std::vector<Option>> pay_lists_;      // account lists by mode
    void add_header(const quick::Doc& doc);
    void draw_table(Painter& p, int x, int y, int w, int h);
    // The item table's columns, in drawing order.
    enum TableCol { kNo, kItem, kBatch, kExpiry, kQty, kUnit, kPrice, kDisc, kDiscAmt, kTax, kCess, kAmount, kRemove };
    void size_table(Painter& p, std::vector<Column>& cols, const std::vector<TableCol>& ids,
                    const std::vector<int>& lines, const std::vector<const StockItem*>& items);
    // Where a payment line's boxes go in a lower part `w` wide: the way as
    // wide as its longest choice, the amount as its figure or hint, the
    // account the rest. The reference goes beside them, else under the
    // account; when the account would be too narrow beside the way and the
    // amount, the reference and the amount take a second row.
    struct PayLayout {
        int w = 0;                   // the lower part's width
        int mw = 0, aw = 0, amw = 0;  // way, account and amount boxes
        int rw = 0;                  // the reference box
        bool ref_below = false;      // the reference under the account
        bool two_rows = false;       // the reference and the amount on a second row
        int line_h = 44;             // a line whose way is chosen
    };
    PayLayout pay_layout(Painter& p, int w);
    // Everything above the bottom bar, moved up by the form's scroll.
    void draw_page(Painter& p, const plat::Rect& rc);
    void draw_lower(Painter& p, int x, int y, const PayLayout& pl);
    // The width of the box of payment line n while its way is not chosen
    // (and the placeholder it shows), for a lower part `w` wide.
    int empty_way_width(Painter& p, int n, int w);
    void draw_totals(Painter& p, int right, int y, int width, int h);
    // The totals card's width: 420, or as narrow as its labels and figures
    // allow (at least 260) when the window leaves the payments too little.
    int totals_width(Painter& p, int W);
    void draw_bottom(Painter& p, const plat::Rect& rc, int x, int w);
    int lower_height(const PayLayout& pl);
    int way_w_ = 0;                  // the widest way of payment, measured once
    std::size_t way_count_ = 0;      // the number of ways it was measured over
    int followed_ = -1;              // the focused field the scroll last followed
};

// A number field's value as the form shows figures while typing: 0 when
// it does not read (the save reads strictly).
double loose_number(const std::string& text);

// Opens the form of a saved document (id) or a new one (id 0) of the kind,
// after checking the kind's right ("sales" or "purchase").
void open_doc_form(App& app, quick::Kind kind, std::int64_t voucher_id);

// The PDF a saved voucher is shared as, written to the Exports folder: the
// same file as its Save as PDF (prt::voucher_pdf). Returns its path.
std::string share_pdf(App& app, std::int64_t voucher_id);

// The print preview of a saved voucher, pushed.
void preview_voucher(App& app, std::int64_t voucher_id);

// The serial numbers form of a document line: item, piece count, godown,
// outward (a sale or purchase return), the numbers typed so far, and where
// the accepted numbers go. Empty: says the form is not in this build.
using SerialsHook = std::function<void(App&, std::int64_t item, int count, std::int64_t godown, bool outward,
                                       const std::string& typed, std::function<void(std::string)> done)>;
SerialsHook& serials_hook();

// Fills the document hooks of the Modern mode.
void install_doc_forms();

}  // namespace mui
