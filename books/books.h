#pragma once
// Books: the data layer of one open company. It holds the company's database
// connection, its settings, every master list in memory with indexes by id and
// by name, the working date and the working place (branch and tender), and the
// callbacks through which the shell checks rights and hears of saved masters.
//
// The class is declared here in sections, one per area of the company books;
// each area implements its members in .cpp files of its own:
//   schema.cpp          schema and migrations
//   meta.cpp            meta store, data version, invoice extras
//   books.cpp           lifecycle and plain look-ups
//   load.cpp            opening a company and loading the masters
//   seed_defaults.cpp   the built-in units and voucher types topped up on open
//   hierarchy.cpp       group tree, posting filter and working place
//   company_save.cpp    saving the company settings
// The change-log schema and outbox (sync_log.h), the voucher base types
// (vbase.h), the schema scripts and the check of what a company file may hold
// (schema.h, schema_check.cpp), the stored stock and ledger edges (stock_edges.h,
// ledger_edges.h) and the
// seed data (seed_data.h) are free functions beside the class.
// A reference or pointer into a master list stays valid only until the next
// load of the masters (every master save ends with one).
//
// Used on the UI thread only; a Books made for another company database
// belongs to the one operation that made it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "books/records.h"
#include "books/balances.h"      // vouchers, balances, stock, depreciation
#include "books/depreciation.h"
#include "books/gst_rates.h"     // GST history, GSTIN check, tax split
#include "books/stock.h"
#include "books/voucher.h"
#include "books/vbase.h"
#include "foundation/db.h"

// Throws std::runtime_error with the message when the condition is false. The
// company books use it for every validation message.
void require(bool condition, const std::string& message);

// One extra line an invoice may carry beside its items.
struct InvoiceExtra {
    std::string key;          // discount, labour, freight, cgst, sgst, igst, cess, roundoff
    std::string caption;      // shown to the user
    bool enabled = false;     // meta "inv_" + key is exactly "1"
    std::int64_t ledger = 0;  // the ledger the line posts to; 0 when none matches
    bool worked_out = false;  // the program works the amount out (else typed)
};

// What voucher numbering remembers per voucher type: the highest number in
// use, and the connection's count of voucher rows made, renumbered or deleted
// of the type (Books::voucher_touches) and the type's highest voucher id, prefix and
// suffix when that was worked out. Other rows written in between (meta
// records, masters, bills) leave it valid.
struct VoucherNumberCache {
    std::int64_t highest = 0;
    std::int64_t touches = 0;
    std::int64_t max_id = 0;
    std::uint64_t rollbacks = 0;  // db::Database::rollbacks() when cached
    std::string prefix, suffix;   // the type's, when the parts were read
};

// Sets the working place of the books to the whole company (head office and
// every branch, no tender) for the life of the guard and puts the caller's
// back afterwards, also when the work fails.
class Books;
class AllPlaces {
public:
    explicit AllPlaces(Books& b);
    ~AllPlaces();
    AllPlaces(const AllPlaces&) = delete;
    AllPlaces& operator=(const AllPlaces&) = delete;

private:
    Books& books_;
    std::int64_t branch_, tender_;
};

// Name index: lower-case key -> position in a master list.
using NameIndex = std::map<std::string, std::size_t, std::less<>>;
// Id index: row id -> position in a master list.
using IdIndex = std::unordered_map<std::int64_t, std::size_t>;

class Books {
public:
    Books() = default;
    ~Books() = default;  // the database closes with its member
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    // ===================================================================
    // State of the open company
    // ===================================================================
    db::Database db;                 // the company's connection; closed in a new Books
    std::string db_path;             // path of the open books.db
    CompanyInfo company;             // the open company's settings
    int working_date = 0;            // post-dated vouchers count up to this date

    // Master lists, in load order.
    std::vector<Group> groups;       // by sortkey, then name
    std::vector<Ledger> ledgers;     // by name
    std::vector<VoucherType> vtypes; // by name
    std::vector<Unit> units;         // by symbol
    std::vector<StockGroup> stock_groups;
    std::vector<Godown> godowns;
    std::vector<StockItem> items;
    std::vector<CostCentre> cost_centres;  // cost centres and employees
    std::vector<StockCategory> stock_cats;
    std::vector<Dim> dims;           // branches and tenders, by kind, then name
    // Each ledger's opening given to a branch or tender: (ledger id, dim id) -> paise.
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> dim_openings;

    // Working place. Branch: 0 all, negative head office, positive a Dim id.
    // Tender: 0 all, negative no tender, positive a Dim id.
    std::int64_t working_branch = 0;
    std::int64_t working_tender = 0;
    // The place the signed-in login is kept to, in the same numbers as the
    // working place; 0 in both when the login sees the whole company. Set
    // on entering the company; every report holds its working place inside
    // it (reports::PlaceKeeper), so a kept login reads its own figures only.
    std::int64_t scope_branch = 0;
    std::int64_t scope_tender = 0;

    // Name indexes (name lower-cased; groups, ledgers and items also by alias,
    // a name always winning over an alias). Units are keyed by symbol.
    NameIndex group_names, ledger_names, vtype_names, item_names, unit_symbols, godown_names, stock_group_names,
        cost_centre_names;
    // Id indexes.
    IdIndex group_ids, ledger_ids, item_ids, godown_ids, cost_centre_ids, vtype_ids;
    // The ledgers' names at their ids (an empty name where no ledger has the
    // id), when the ids are few and close enough for a flat table; else empty.
    // A long voucher list names a ledger per row, and the ledgers' records lie
    // far apart in memory: reading each row's name from them waited on memory
    // longer than the list's query took.
    std::vector<std::string> ledger_names_at;

    bool importing = false;          // a Tally XML import is writing
    // The company's file, or the folder that holds it, cannot be written (a
    // read-only disk, a folder without write permission): the file is open
    // for reading only and nothing is written to it or beside it.
    bool read_only = false;
    bool no_history = false;         // a batch is being saved: no history rows
    // The action a new voucher's history row names while a batch saver
    // writes it ("Generated", "Imported"); empty: "Created".
    std::string batch_action;
    // The walks over the item lines start from the stored stock edges and
    // store the year ends they pass (stock_edges.h); off, every walk reads
    // from the books' beginning and stores nothing (the reference figures).
    bool stock_edges = true;
    // Whole-company sums of ledger totals from the books' beginning read the
    // stored ledger edges and store the year ends they pass
    // (ledger_edges.h); off, they read every month of the summary.
    bool ledger_edges = true;

    // Asked with a right's name before every change; refuses by throwing.
    // Empty: everything allowed.
    std::function<void(const std::string& right)> rights_check;
    // Called after a ledger / stock item save with its id and its name before
    // the change, unless hooks_off is set.
    std::function<void(std::int64_t id, const std::string& old_name)> party_saved;
    std::function<void(std::int64_t id, const std::string& old_name)> item_saved;
    bool hooks_off = false;

    // Voucher numbering: voucher type id -> what was worked out last.
    std::map<std::int64_t, VoucherNumberCache> vno_cache;
    // Voucher rows inserted, deleted or given another number or type on this
    // connection since it opened, counted per voucher type by temporary
    // triggers, so that a batch alternating types keeps each type's number.
    std::map<std::int64_t, std::int64_t> voucher_touches;
    const void* touches_counted_on = nullptr;  // the connection whose triggers count them
    // The user name written into the change history.
    std::string history_user;

    // ===================================================================
    // Schema and migrations (schema.cpp)
    // ===================================================================
    // Base tables, every migration step, then the change-log schema.
    void migrate_schema();
    // Whether the table has the column (exact, case-sensitive name).
    bool has_column(const std::string& table, const std::string& column);
    // The extra indexes of the current layout, ANALYZE, the retired indexes
    // dropped, then the data version.
    void add_extra_indexes();
    // Drops the indexes of retired_index_statements() that the file holds.
    void drop_retired_indexes();

    // ===================================================================
    // Meta store and data version (meta.cpp)
    // ===================================================================
    // The stored value (NULL reads as empty); the default when the key is absent.
    std::string get_meta(const std::string& key, const std::string& def = {});
    // Inserts or replaces; joins the caller's savepoint when there is one.
    void set_meta(const std::string& key, const std::string& value);
    // "cfg.data_ver" read as a number (2 when absent).
    int data_version();
    // Records the current data version.
    void mark_data_version();
    // The eight invoice extra lines, in their fixed order. With only_enabled,
    // the ledger of a line that is switched off is not looked for (left 0).
    std::vector<InvoiceExtra> invoice_extras(bool only_enabled = false);
    // The ledger of each extra line named by its key ("cgst", "roundoff" ...),
    // 0 when none fits: the one invoice_extras gives, found in one walk over
    // the ledgers.
    std::vector<std::int64_t> extra_ledgers(const std::vector<std::string>& keys) const;

    // ===================================================================
    // Opening a company and loading the masters (load.cpp, seed_defaults.cpp)
    // ===================================================================
    // Opens books.db at path (it must be a company database), brings the schema
    // up to date, reads the settings, tops up the built-in masters, chooses the
    // working date and loads the masters. A file that cannot be written (see
    // company_file_writable) is opened for reading only (read_only): nothing
    // is migrated or topped up, and a file in an older structure is refused.
    void open_company(const std::string& path);
    // Empties and refills every master list, the dim openings and the indexes.
    void load_masters();
    // Adds the built-in units and voucher types that the company lacks.
    void seed_defaults();

    // ===================================================================
    // Plain look-ups (books.cpp). Null when absent; never throw.
    // ===================================================================
    const Group* group_by_id(std::int64_t id) const;
    const Ledger* ledger_by_id(std::int64_t id) const;
    const VoucherType* vtype_by_id(std::int64_t id) const;
    const StockItem* item_by_id(std::int64_t id) const;
    const Godown* godown_by_id(std::int64_t id) const;
    const CostCentre* cost_centre_by_id(std::int64_t id) const;
    const Unit* unit_by_id(std::int64_t id) const;
    const StockGroup* stock_group_by_id(std::int64_t id) const;
    const StockCategory* stock_category_by_id(std::int64_t id) const;
    const Dim* dim_by_id(std::int64_t id) const;

    // Name look-ups trim spaces, tabs, CR and LF and compare in ASCII lower case.
    const Group* group_by_name(std::string_view name) const;       // also by alias
    const Ledger* ledger_by_name(std::string_view name) const;     // also by alias
    const VoucherType* vtype_by_name(std::string_view name) const;
    const StockItem* item_by_name(std::string_view name) const;    // also by alias
    const Unit* unit_by_symbol(std::string_view symbol) const;
    const Godown* godown_by_name(std::string_view name) const;
    const StockGroup* stock_group_by_name(std::string_view name) const;
    const CostCentre* cost_centre_by_name(std::string_view name) const;
    const StockCategory* stock_category_by_name(std::string_view name) const;
    // kind "Branch" or "Tender"; an empty kind matches both.
    const Dim* dim_by_name(std::string_view kind, std::string_view name) const;

    std::int64_t group_id_by_name(std::string_view name) const;
    std::string ledger_name(std::int64_t id) const;
    // The same name without a copy ("" for none); valid until the next load
    // of the masters.
    const std::string& ledger_name_ref(std::int64_t id) const;
    // mode 1: alias else name; mode 2: name (alias); other: name.
    std::string ledger_display_name(std::int64_t id, int mode) const;
    std::string item_unit(std::int64_t item_id) const;
    // Another group (when ledger_id < 0, skipping group_id) or another ledger
    // (when group_id < 0, skipping ledger_id) already bears the name.
    bool name_in_use(std::string_view name, std::int64_t ledger_id, std::int64_t group_id) const;

    // ===================================================================
    // Group hierarchy, posting and place filters (hierarchy.cpp)
    // Every walk over the group tree is bounded: a cycle in stored data ends
    // the walk instead of looping.
    // ===================================================================
    std::int64_t primary_group(std::int64_t group_id) const;
    char ledger_nature(std::int64_t ledger_id) const;
    bool group_is_under(std::int64_t group_id, std::string_view group_name) const;
    bool ledger_is_under(std::int64_t ledger_id, std::string_view group_name) const;
    bool is_party(std::int64_t ledger_id) const;
    std::vector<std::int64_t> child_groups(std::int64_t group_id) const;
    std::vector<std::int64_t> group_ledgers(std::int64_t group_id) const;
    std::vector<std::int64_t> ledgers_under(std::int64_t group_id) const;
    // Say that the masters in memory changed without load_masters (a report
    // that regroups ledgers for a while): the index of ledgers by group that
    // ledgers_under keeps is made again at its next call.
    void masters_changed() { ++masters_epoch_; }
    LedgerTotals group_totals(std::int64_t group_id, const std::map<std::int64_t, LedgerTotals>& totals) const;

    // SQL conditions over vouchers joined by the alias (letters, digits and
    // underscores only); built from the alias and integers alone.
    std::string posting_filter(std::string_view alias) const;
    std::string place_condition(std::string_view alias) const;
    std::string place_caption() const;
    bool scoped() const { return scope_branch != 0 || scope_tender != 0; }
    // Whether the working place lies inside the login's scope.
    bool place_in_scope() const;
    // The scope in words: "Branch: North", "Tender: Site 4".
    std::string scope_caption() const;
    bool godown_in_place(std::int64_t godown_id) const;
    std::int64_t place_godown(std::int64_t branch, std::int64_t tender) const;
    std::int64_t ledger_opening(const Ledger& ledger) const;
    std::vector<std::pair<std::int64_t, std::int64_t>> ledger_dim_openings(std::int64_t ledger_id,
                                                                           std::string_view kind) const;
    std::vector<Dim> dims_of_kind(std::string_view kind) const;

    // ===================================================================
    // Company settings save (company_save.cpp)
    // ===================================================================
    // Needs the right "alter_company"; writes the settings keys in one savepoint
    // and then takes the settings as the held CompanyInfo.
    void save_company(const CompanyInfo& info);

    // ===================================================================
    // Areas added on top of these (vouchers, balances, stock, GST, master
    // saves, deletes, depreciation, branches and tenders) declare their members
    // below, each in a section of its own.
    // ===================================================================

    // ===================================================================
    // Vouchers: numbering (voucher_number.cpp), checks (voucher_check.cpp),
    // save and load (voucher_save.cpp), delete, cancel, renumber and the
    // change history (voucher_delete.cpp). The batch jobs BulkDelete and
    // SalesSaver live in books/bulk_delete.h and books/sales_saver.h.
    // ===================================================================
    // The number a new voucher of the type would get now; empty when the type
    // does not exist or numbers with "None". Reads only (and refreshes vno_cache).
    std::string next_voucher_number(std::int64_t vtype_id);
    // Sets up the counting of voucher rows made, deleted or renumbered on the
    // open connection (called when a company opens) and forgets the numbers.
    void count_voucher_touches();
    // What the number cache is checked against: the count above where it is
    // kept, else every row change of the connection.
    std::int64_t numbering_stamp(std::int64_t vtype_id) const;
    // The first rule the voucher breaks, word for word; empty when it passes.
    std::string check_voucher(const Voucher& v);
    // Completes, checks and writes the voucher (insert when id is 0, else
    // alteration) inside one savepoint; returns its id. On failure throws with
    // the user's message and nothing of the save remains.
    std::int64_t save_voucher(Voucher& v);
    // The stored voucher with all its children; throws "Voucher not found".
    Voucher load_voucher(std::int64_t id);
    // One inv row of the voucher being saved; entry_id 0 writes NULL.
    void insert_inv_line(std::int64_t voucher_id, const InvLine& line, std::int64_t entry_id, int seq);
    // Moves a line onto the godown of the voucher's place, or refuses a godown
    // of another place with the Goods Transfer message.
    void fit_line_godown(InvLine& line, std::int64_t branch, std::int64_t tender, std::int64_t place_godown_id);
    // One row of the change history; nothing while no_history is set, and the
    // action "Imported" while importing. Never throws.
    void log_history(const std::string& kind, const std::string& action, const std::string& name,
                     const std::string& info) noexcept;
    // Type name + " No. " + number + "  " + date [+ "  " + party]; empty when
    // no voucher has the id.
    std::string voucher_caption(std::int64_t id);
    void delete_voucher(std::int64_t id);
    void cancel_voucher(std::int64_t id);
    // Rewrites the numbers of the type's vouchers from the old prefix and
    // suffix into the type's current prefix, width and suffix; returns how
    // many changed. Refuses (changing nothing) when two vouchers would end
    // with the same new number.
    std::int64_t renumber_vouchers(std::int64_t vtype_id, const std::string& old_prefix,
                                   const std::string& old_suffix);
    // Vouchers of every state that use the ledger as party or in an entry.
    std::int64_t ledger_use_count(std::int64_t ledger_id);

    // ===================================================================
    // Balances, bills, pending orders and registers (balances.cpp). Read only.
    // ===================================================================
    LedgerTotals ledger_totals(std::int64_t ledger_id, int from, int to);
    // With held_back, what the records' openings leave out of the income and
    // expense ledgers' balances before `from` is added there by ledger: their
    // entries before the financial year of `from` and, when the books began
    // before that year, their opening balances. A ledger's record's opening
    // plus its figure there (0 when it has none) is its balance before `from`
    // counting its opening and every entry before `from`, as a balance-sheet
    // ledger's opening counts them; the profit brought forward sums these of
    // the income and expense ledgers without a second pass.
    std::map<std::int64_t, LedgerTotals> all_ledger_totals(int from, int to, HeldBackBalances* held_back = nullptr);
    // The records of all_ledger_totals of the ledgers with entries up to `to`
    // (where they count) alone: any other ledger's record there holds its
    // opening only. A list of a few parties that moved, out of many, needs
    // no record of every ledger.
    std::unordered_map<std::int64_t, LedgerTotals> moved_ledger_totals(int from, int to);
    // True when a voucher of any kind or state is dated before the date.
    bool vouchers_before(int date);
    // ledger_id 0: every ledger.
    std::vector<OpenItem> pending_bills(std::int64_t ledger_id, int date);
    std::vector<OpenItem> open_items(std::int64_t ledger_id, int date);
    // base "Sales Order" / "Purchase Order"; party 0: every party.
    std::vector<PendingOrder> pending_orders(const std::string& base, std::int64_t party, int date);
    // base "Delivery Note" / "Receipt Note"; party 0: every party.
    std::vector<PendingOrder> pending_tracking(const std::string& base, std::int64_t party, int date);
    std::vector<BillAlloc> opening_bills(std::int64_t ledger_id);
    std::vector<ItemOpening> item_openings(std::int64_t item_id);
    // base empty, ledger 0, vtype 0: no filter of that kind.
    std::vector<VoucherRow> voucher_register(int from, int to, const std::string& base, std::int64_t ledger_id,
                                             std::int64_t vtype_id);
    // The same list handed over one row at a time, in the same order, without
    // keeping it: the row is reused for the next voucher, so copy what is kept.
    void each_voucher_row(int from, int to, const std::string& base, std::int64_t ledger_id, std::int64_t vtype_id,
                          const std::function<void(const VoucherRow&)>& each);
    // Runs an internal one-parameter COUNT query with id bound: true when
    // its first column is above 0.
    bool has_rows(std::int64_t id, const std::string& sql);

    // ===================================================================
    // Stock ledger and valuation (stock.cpp). Read only; figures are for the
    // working place.
    // ===================================================================
    std::vector<StockMove> stock_moves(std::int64_t item_id, int to);
    // godown 0: every godown of the place; batch empty: every batch.
    double stock_qty(std::int64_t item_id, std::int64_t godown_id, const std::string& batch, int date);
    StockValue stock_value(std::int64_t item_id, int from, int to);
    std::int64_t closing_stock(int date);
    // closing_stock of several dates from one walk over the item lines
    // (ClosingStockWalk below run to its end).
    std::vector<std::int64_t> closing_stocks(std::vector<int> dates);
    std::map<std::string, double> batch_balances(std::int64_t item_id, std::int64_t godown_id, int date);

    // ===================================================================
    // Depreciation (depreciation.cpp)
    // ===================================================================
    std::vector<DepreciationRow> depreciation_schedule(int from, int to);
    // Replaces the period's automatic depreciation voucher; 0 when nothing
    // to post.
    std::int64_t post_depreciation(int from, int to, int voucher_date);

    // ===================================================================
    // GST rate history and tax split (gst_rates.cpp). Read only; never throw.
    // ===================================================================
    // 0 when the item is not GST-applicable; else the rate of its history on
    // the date, its gst_rate when it has none.
    double item_gst_rate(const StockItem& item, int date) const;
    std::string item_hsn(const StockItem& item, int date) const;
    double ledger_gst_rate(const Ledger& ledger, int date) const;
    std::string ledger_hsn(const Ledger& ledger, int date) const;
    std::string party_reg_type(const Ledger& ledger, int date) const;
    std::string party_gstin(const Ledger& ledger, int date) const;
    // The company's registration type on the date ("Regular" when unknown).
    std::string company_reg_type(int date) const;
    // The parts of from..to during which the registration type is the given
    // one, adjacent parts joined.
    std::vector<std::pair<int, int>> reg_type_periods(int from, int to, const std::string& type) const;
    // Supply to or from the party crosses a state border.
    bool is_interstate(std::int64_t party_ledger_id) const;
    // The tax the duty ledger should carry in the voucher, in paise, worked out
    // once over the whole voucher.
    std::int64_t tax_amount(const Voucher& v, std::int64_t duty_ledger_id) const;
    // IGST, CGST and SGST of the voucher, reverse charge included.
    GstSplit gst_split(const Voucher& v) const;

    // ===================================================================
    // Master create and alter (group_ledger_save.cpp, master_save.cpp).
    // Every save checks the right "manage_masters", trims the name and stores
    // it back, refuses a name already used by another master of its kind
    // (ignoring ASCII case), runs its own checks, writes, records the new id,
    // writes its history row, reloads the masters and calls its hook. Checks
    // throw std::runtime_error with the user's message before anything is
    // written.
    // ===================================================================
    std::int64_t save_group(Group& g);
    // Without a list the opening bills stay; with one (also empty) they are
    // replaced.
    std::int64_t save_ledger(Ledger& l, const std::optional<std::vector<BillAlloc>>& opening_bills = std::nullopt);
    // Fills the party's GSTIN and registration type into its GST history rows.
    void fix_party_gst_history(std::int64_t ledger_id);
    std::int64_t save_vtype(VoucherType& t);
    std::int64_t save_unit(Unit& u);
    std::int64_t save_stock_category(StockCategory& c);
    std::int64_t save_stock_group(StockGroup& g);
    std::int64_t save_godown(Godown& g);
    // Without a list the opening stock rows stay; with one they are replaced.
    std::int64_t save_item(StockItem& item, const std::optional<std::vector<ItemOpening>>& openings = std::nullopt);
    std::int64_t save_cost_centre(CostCentre& c);
    // Creates the standard sales, purchase, tax and invoice extra ledgers that
    // the company lacks.
    void ensure_tax_ledgers();

    // ===================================================================
    // New company seed data (company_create.cpp; see books/company_create.h)
    // ===================================================================
    // The default groups, ledgers, voucher types, godown and feature switches
    // of a freshly made database, not queued for online sync.
    void seed_company();

    // ===================================================================
    // Branches and tenders (dims_save.cpp) and deleting masters
    // (master_delete.cpp)
    // ===================================================================
    // Saves a branch or tender and gives it a godown of its own.
    std::int64_t save_dim(Dim& d);
    // Replaces the ledger's opening split over the dims of one kind ("Branch"
    // or "Tender"); rows are (dim id, paise).
    void save_dim_openings(std::int64_t ledger_id, const std::string& kind,
                           const std::vector<std::pair<std::int64_t, std::int64_t>>& rows);
    // kind: "ledger", "group", "item", "vtype", "unit", "sgroup", "category",
    // "godown", "cc", "dim" or "budget". Refuses a master still in use.
    void delete_master(const std::string& kind, std::int64_t id);

private:
    // Groups under each group and ledgers of each group, kept for
    // ledgers_under, child_groups and group_ledgers while the masters stay
    // as they were loaded.
    struct GroupIndex {
        std::uint64_t epoch = ~0ull;
        std::size_t groups = 0, ledgers = 0;
        std::unordered_map<std::int64_t, std::vector<std::int64_t>> children, own;
    };
    const GroupIndex& group_index() const;
    mutable GroupIndex group_index_;
    std::uint64_t masters_epoch_ = 0;
};

// Books::closing_stocks in slices, so a long walk can run behind the progress
// screen: each step reads at most the given number of item lines. The books
// and their working place must stay as they are until the walk ends.
class ClosingStockWalk {
public:
    ClosingStockWalk(Books& books, std::vector<int> dates);
    ~ClosingStockWalk();
    ClosingStockWalk(const ClosingStockWalk&) = delete;
    ClosingStockWalk& operator=(const ClosingStockWalk&) = delete;
    // Reads up to `rows` item lines (at least one), or restores a part of a
    // stored edge the walk starts from, or stores a part of an edge it
    // passes (stock_edge_items_per_step in books/stock.h); false once the
    // walk is over and values() holds the closing stock of each date, in
    // their order.
    bool step(std::size_t rows);
    bool done() const;
    std::int64_t rows_read() const;
    const std::vector<std::int64_t>& values() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};


// Company feature switch "f_" + key is exactly "1"; an absent key counts as on,
// except "discount", which counts as off.
bool feature_on(Books& books, const std::string& key);
// feature_on for "party_bal".
bool party_bal_on(Books& books);

// Checks, without changing it and without running any of its SQL, that the
// file at path is a company database the program may work on: an SQLite file
// holding the company tables and nothing company_file_refusal (schema.h)
// refuses. Throws std::runtime_error "cannot open " + path when there is no
// such file, path + " is not a company database" when it is something else,
// and the refusal (a newer data version, a schema object the program does not
// make) otherwise.
void check_company_file(const std::string& path);
// Whether the program may write the company file at path and the files
// SQLite keeps beside it (-wal, -shm): the file, any of those already there
// and the folder must all be writable.
bool company_file_writable(const std::string& path);
// The refusal of every change to a company whose file is read-only.
inline constexpr const char* kReadOnlyCompanyMessage =
    "This company's file is read-only (a read-only disk or a folder without write permission): it is open for "
    "viewing, printing and export only. Copy the company to a folder you can write to in order to change it";
