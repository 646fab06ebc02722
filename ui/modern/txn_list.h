#pragma once
// The Modern document lists: sale invoices, payments in and out, sale and
// purchase returns, purchase bills and expenses of a period, with their
// summary cards, a search, and per row View, Edit and Share.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quick/records.h"
#include "ui/modern/screen.h"

class App;
struct Voucher;

namespace mui {

class TxnList : public MScreen {
public:
    // kind: "sale", "payin", "salert", "purchase", "payout", "purrt" or "expenses".
    TxnList(App& app, std::string kind);
    ~TxnList() override;

    std::string kind;                 // the list key; fixed
    std::vector<quick::Txn> rows;     // the period's documents of the kind, newest first
    bool loaded = false;              // rows and notes are valid for the period
    // The payment lists' "Mode" and "Against" texts by voucher id.
    std::map<std::int64_t, std::pair<std::string, std::string>> notes;

    void refresh() override { loaded = false; }
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // A new document of the list's kind (the form's opener checks the right).
    void new_entry();
    // Takes read rows (and the payment lists' notes) as the loaded list.
    void set_rows(std::vector<quick::Txn> read, std::map<std::int64_t, std::pair<std::string, std::string>> read_notes);

    // Indexes into rows of the rows the search shows, with their amount and
    // due totals; worked out again only when the rows or the search change.
    const std::vector<std::size_t>& shown();
    __int128 total_amount() const { return total_; }
    __int128 total_due() const { return due_; }

private:
    struct Load;
    void start_load();

    std::vector<std::string> keys_;     // lower-cased "party number" of each row
    std::vector<std::size_t> shown_;    // rows the search keeps
    std::string shown_for_;             // the lowered search shown_ belongs to
    bool shown_valid_ = false;
    __int128 total_ = 0, due_ = 0;      // amounts and dues of the shown rows
    // The widest texts of the shown rows' columns, found with shown_ so that
    // a frame measures them instead of walking every row.
    std::int64_t widest_amount_ = 0, widest_pending_ = 0;
    std::size_t longest_number_ = 0;  // index into rows; only when shown_ holds a row
    std::shared_ptr<bool> loading_;     // set while a stepped load runs (its token)
    bool stopped_ = false;              // the last stepped load was stopped
};

// The indexes of the lower-cased keys that hold `search` (all of them for an
// empty search). `before` is the search `shown` was made for, or null: when
// the search only grew from it, just the rows `shown` held are looked at.
void match_rows(const std::vector<std::string>& keys, const std::string& search, const std::string* before,
                std::vector<std::size_t>& shown);

// Alt+N (without Ctrl) or Insert (without Ctrl and Alt): a list's new entry.
bool new_entry_key(const Key& k);

// The rows of a list's table that are in view.
struct ListPage {
    int first = 0;  // index (into the shown rows) of the first row drawn
    int end = 0;    // one past the last
    int y = 0;      // top of the first row
};

// The table card of a list section from `card_y` down to 16 pixels above
// `bottom`, its header 8 pixels into it and the rule under the header;
// sets the screen's scroll_max for `count` rows of `row_h` pixels and
// returns the rows in view (at least one row's room).
ListPage draw_list_table(MScreen& s, Painter& p, int x0, int w, int card_y, int bottom,
                         const std::vector<Column>& cols, int row_h, int count);

// The rounded highlight (radius 5, soft fill) of a row `h` high at y when
// the pointer is over it.
void draw_row_hover(MScreen& s, Painter& p, int x0, int w, int y, int h);

// The creator tag of a quick entry: "  (by " + the ledger's name + ")" when
// meta "qby." + id names an existing ledger, else empty.
std::string created_by_tag(App& app, std::int64_t voucher_id);

// Shares one listed voucher through WhatsApp: its share message (a document's
// own, else a short note with the amount) and its PDF, to the party's phone.
void share_entry(App& app, const quick::Txn& row);

// The share message of a voucher that is not a sale, purchase or return.
std::string plain_share_text(App& app, const Voucher& v, std::int64_t amount);

// In a company that has had this many vouchers a list is read in steps
// behind the progress screen rather than at once in the paint.
std::int64_t& txn_list_step_vouchers();

// The section screen of a document list key; null for other keys.
std::unique_ptr<MScreen> make_txn_list(App& app, const std::string& key);

}  // namespace mui
