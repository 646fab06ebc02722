#pragma once
// The Modern sections "Parties" and "Items": the list card (search, add,
// Excel buttons, the matching rows) and the card of the chosen record: a
// party with its transactions, running balances and actions (Share Ledger,
// WhatsApp, Statement, Payment-In/Out), or an item with its figures, its
// transactions and the Stock report.
//
// master.cpp        the list card, selection, keys and wheel
// master_party.cpp  the party card, its transactions and its actions
// master_item.cpp   the item card
// master_data.cpp   the reads behind them (amounts per voucher, item vouchers)
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/master_data.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

class Master : public MScreen {
public:
    Master(App& app, bool items);
    ~Master() override;

    bool items;                              // the items list; false: the parties list
    std::vector<quick::PartyRow> parties;    // quick::party_list, sorted by name
    std::vector<quick::ItemRow> item_rows;   // quick::item_list, sorted by name
    bool loaded = false;                     // the list in use has been read
    std::int64_t selected = 0;               // ledger or item id of the chosen record; 0 none
    int first_row = 0;                       // first matching row shown
    std::vector<quick::Txn> txns;            // transactions of the chosen record
    std::int64_t txns_for = -1;              // the id `txns` belongs to; -1 none
    std::map<std::int64_t, TxnBalance> balances;  // per voucher of the chosen party
    int txn_top = 0;                         // first row shown of the transactions table

    bool key(const Key& k) override;
    void refresh() override;
    bool wheel(int delta) override;
    std::vector<plat::Rect> take_changed_parts() override;
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // Positions of the rows whose search key holds the trimmed, lower-cased
    // search text, in list order. Worked out again only when the text or the
    // list changes.
    const std::vector<int>& matching_rows();

    // The cell texts of `txns` (the status column left out), made once when
    // the record's transactions are read.
    const std::vector<std::vector<std::string>>& txn_cells() const { return cells_; }

    void draw_party(Painter& p, const plat::Rect& rc);
    void draw_item(Painter& p, int x, int y, int w, int h);
    // The transactions table; with balances the party's columns.
    void draw_txns(Painter& p, int x, int y, int w, int h, const std::vector<quick::Txn>& rows, bool with_balances);

    // Where the party card puts its buttons (x, width and line offset of
    // each), and how far its lines below them move down (s) for them.
    struct PartyHead {
        bool wide = false;
        const char* captions[5] = {};
        int bxs[5] = {}, bys[5] = {}, bws[5] = {};
        int lines = 1, s = 0;
    };
    PartyHead party_head(Painter& p, int x0, int width, std::int64_t balance);
    // The item card's figures, where they flow and the card's height.
    struct ItemHead {
        std::array<std::array<std::string, 2>, 6> figures;
        bool name_alone = false;
        int fx[6] = {}, fy[6] = {}, fw[6] = {};
        int card_h = 0;
    };
    ItemHead item_head(Painter& p, int x, int w, const quick::ItemRow& r);
    // The same, measured once for what the card shows: a Down measures the
    // newly chosen record's head for the parts it changes, and the paint and
    // the parts after it take that measuring again, as long as the texts,
    // the card's place and width and the display's scale are the same.
    const PartyHead& party_head_kept(Painter& p, int x0, int width, std::int64_t balance);
    const ItemHead& item_head_kept(Painter& p, int x, int w, const quick::ItemRow& r);

private:
    // What the last drawing showed, for a key or a wheel turn to learn which
    // parts of the page it changes (content coordinates).
    struct Drawn {
        bool valid = false;
        plat::Rect rc;              // the rectangle draw got
        int first_row = 0, rows = 0;
        std::int64_t selected = 0;
        plat::Rect head, lower;     // the record's card down to its lower card, and that card
        bool lower_reading = false; // the lower card said the transactions were being read
    };
    Drawn drawn_;
    std::vector<plat::Rect> changed_;  // the parts the last key or wheel turn changed, until taken
    std::unique_ptr<plat::Canvas> measure_;  // text measuring outside a paint
    // The record's two parts (Drawn::head and lower) for record `id` in the
    // last drawing's rectangle.
    void record_parts(Painter& p, std::int64_t id, plat::Rect& head, plat::Rect& lower);
    plat::Rect list_row_rect(int shown_position) const;
    // After a change of the chosen record or (scrolled) of the first row
    // shown: the parts that changed, when the last drawing tells them.
    void note_changed(bool scrolled);
    const quick::ItemRow& item_row(std::int64_t id) const;
    void load();
    // Reads the chosen party's transactions a page at a time (at once when
    // `whole`); true once they are in txns.
    bool load_party_txns(std::int64_t party, bool whole);
    // The same for the chosen item's newest transactions.
    bool load_item_txns(std::int64_t item, bool whole);
    // The texts of the transactions' cells, made once per record: all of
    // them, or those of the rows from `from` to `to`.
    void make_txn_cells(bool with_balances);
    void add_txn_cells(bool with_balances, std::size_t from, std::size_t to);
    std::int64_t row_id(int position) const;
    int row_count() const;
    void select_matching(int position);
    // Chooses the record (0: none) and reads its card's rows once, as it is
    // chosen rather than in the paint that shows them.
    void choose(std::int64_t id);
    // Asks for the chosen record's transactions once the keys pause.
    void read_chosen_soon();
    // Asks for the next part of that read `ms` from now; `asked` is held
    // until the read is done or replaced.
    void read_after(unsigned ms, const std::shared_ptr<int>& asked);
    // This list's read still waits for the pause (not run, nor replaced by
    // another screen's: a list shown after another asks for its own at once,
    // rather than after the other's pause).
    bool read_asked() const { return !asked_.expired(); }
    void add_new();
    void open_selected();
    void import_excel();
    void draw_list_row(Painter& p, int x0, int y, int position);
    void draw_balance_line(Painter& p, int x0, int y, std::int64_t b);
    // The party of the card: quick::party_info, read once per chosen party.
    const quick::Party& chosen_party();

    // The heads last measured (party_head_kept, item_head_kept) and what
    // they were measured for.
    struct KeptHead {
        bool valid = false;
        int x = 0, width = 0;
        double scale = 0;
        bool pays = false;  // a party's balance below zero (its last button's caption)
        std::string name;   // an item's name
    };
    KeptHead party_for_, item_for_;
    PartyHead party_kept_;
    ItemHead item_kept_;

    std::vector<std::string> keys_;  // lower-cased search key per row, made at load
    std::string match_text_;         // the search text `matches_` belongs to
    bool matches_valid_ = false;
    std::vector<int> matches_;
    quick::Party info_;               // party_info of info_for_
    std::int64_t info_for_ = -1;
    std::vector<std::vector<std::string>> cells_;  // one text per column of each transaction
    std::vector<int> cell_need_;      // the widest of cells_ per column, measured at the first paint
    std::int64_t info_balance_ = 0;   // the chosen party's balance in the list
    std::string group_;               // the company's business group, read with the list
    int left_ = 0;                    // left edge of the last drawing
    int list_w_ = 360;                // width of the list's card in the last drawing
    // Working out every item's stock behind the progress screen: 0 not
    // started, 1 running, 2 stopped by the user (until a reload key).
    int stock_steps_ = 0;
    bool start_stock_steps();
    // Reading a long parties list behind the progress screen, as the stock.
    int party_steps_ = 0;
    bool start_party_steps();
    std::vector<quick::PartyRow> read_parties_;  // the list the steps read, for load()
    bool have_read_parties_ = false;
    // The chosen party's transactions being read (null when none is);
    // once its rows are in txns (read_done_), how many have their cells.
    std::unique_ptr<PartyTxnsWalk> party_read_;
    std::unique_ptr<ItemTxnsWalk> item_read_;  // the chosen item's, as party_read_
    bool read_done_ = false;
    std::size_t read_cells_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tells the steps' callbacks the screen lives
    std::weak_ptr<int> asked_;  // held by this list's read while it waits in the App
};

// What the card shows while its record's transactions are still to be read.
inline constexpr const char* kReadingTxns = "Reading the transactions...";

// How long the keys must pause before the chosen record's transactions are
// read (milliseconds; the tests set 0 to read them at once, whole).
unsigned& master_read_delay_ms();

// The rows a party's transactions are read in, one page to a timer tick
// after the pause (the list, the amounts, the balances, the quick payments
// and the cells' texts each a page at a time), so that no frame holds the
// read of a party with thousands of vouchers. An item's newest vouchers
// come a fortieth of a page to a tick (each reads its party's account).
std::size_t& master_read_page();

// The section screen of "parties" (items false) or "items".
std::unique_ptr<MScreen> make_master(App& app, bool items);

// The messages the party card sends (balance b debit positive).
std::string ledger_message(const std::string& party, const std::string& company, std::int64_t b);
std::string reminder_message(const std::string& party, const std::string& company, std::int64_t b);

// A running balance: its size in Indian grouping with two decimals and " Cr"
// when negative, else " Dr" (0.00 Dr for zero); sizes beyond 64 bits too.
std::string running_balance_text(__int128 balance);

}  // namespace mui
