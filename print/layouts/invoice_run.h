#pragma once
// The running state of one draw_invoice call, shared by its two halves: the
// header and item table (invoice.cpp) and the totals with everything below
// them (invoice_totals.cpp). Internal to the invoice layout.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "print/layouts/invoice.h"

namespace prt::inv {

// Fixed measures of the invoice, in points.
inline constexpr double kLeft = 30;
inline constexpr double kRowHeight = 10.4;
inline constexpr double kLedgerStep = 11.4;
inline constexpr double kContinuedTop = 46;
inline constexpr double kFrameTop = 42;      // top of the page frame and of a closing page's blocks
inline constexpr double kBreakMargin = 50;   // a page that runs on ends this far above the page's foot
// The narrowest the description column gets: on narrow paper the other
// columns of the item table shrink alike to leave it this wide.
inline constexpr double kMinDescription = 120;
// On narrow paper a number too wide for its column is drawn smaller, down to this size.
inline constexpr double kMinFitSize = 5;

// One column of the item table.
struct InvoiceColumn {
    std::string first;   // first heading line
    std::string second;  // second heading line; may be empty
    double width = 0;
    char align = 'l';
};

struct InvoiceRun {
    Page* page = nullptr;
    Books* books = nullptr;
    const Voucher* v = nullptr;
    const VoucherType* type = nullptr;

    // Geometry of the page.
    double w = 0, h = 0, right = 0, W = 0, mid = 0, half = 0;

    // Item table columns and their boundaries.
    std::vector<InvoiceColumn> columns;
    std::vector<double> bounds;
    std::vector<char> aligns;
    double scale = 1;  // below 1 on narrow paper: what the columns other than the description shrank by
    int col_serial = 0, col_descr = 1, col_hsn = -1, col_qty = -1, col_rate_incl = -1,
        col_rate = -1, col_per = -1, col_disc = -1, col_amount = -1;

    std::string title;
    int page_number = 1;
    double y = 0;
    double table_top = 0;
    int serial = 0;
    // The quantity of the item lines by unit symbol, in the order the units
    // first appear ("" for items without a unit): the totals row adds up only
    // quantities of one unit.
    std::vector<std::pair<std::string, double>> qty_by_unit;
    std::int64_t items_total = 0;
    std::map<std::string, HsnTotal> hsn;
    std::map<std::string, std::int64_t> tax_by_head;
    Ledger cess;              // the voucher's first cess duty ledger, when has_cess
    bool has_cess = false;
    double box_top = 0;       // where the outer rules of the closing blocks' page begin
    int sign = 1;
    bool composition = false;
    bool has_items = false;
};

// The text of a cell of the item table (and of its totals row): column_text
// where the columns keep their widths; on narrow paper the padding shrinks
// with the columns and a text too wide for its column is drawn smaller.
void item_cell(InvoiceRun& r, int col, double y, const std::string& text, bool bold, double size,
               bool italic = false, char align = 0);

// The smallest size a cell's text may shrink to: the size itself where the
// columns keep their widths, so nothing there is ever drawn smaller.
double min_fit_size(const InvoiceRun& r, double size);

// Base types whose labels read from the supplier's side.
bool supplier_side(const std::string& base);

// Sets up the geometry, columns, title and totals of a new run.
void start_run(InvoiceRun& r, Page& page, Books& books, const Voucher& v, const VoucherType& type);

// The place of supply a sale or credit note states, as its GST return reads
// it: the consignee's State when one is given, else the party's, else the
// company's own; with its GST code when the State has one ("Maharashtra,
// Code : 27"). Empty for other vouchers and when no State is known.
std::string place_of_supply_text(const InvoiceRun& r);

// The lines of the quantity total: one when every item line has the same
// unit, else one per unit (in the order the units first appear); units whose
// quantities add up to nothing are left out.
std::vector<std::string> quantity_totals(const InvoiceRun& r);

// Draws the header of the first page (title, copy label, logo, company block,
// number and date cells, place of supply, party boxes) and the item table's
// heading.
void draw_header(InvoiceRun& r, const std::string& copy_label);

// The item table's heading at the given top; y becomes the first row's baseline.
void table_heading(InvoiceRun& r, double top);

// Draws every item row and then the ledger rows.
void draw_rows(InvoiceRun& r);

// Continues the item table on a new page when fewer than need points are left
// above the bottom margin; force continues whatever the space.
void invoice_page_break(InvoiceRun& r, double need, bool force = false);

// Notes "continued to page n" at the foot, ends the page and begins the next
// with the invoice's continued title.
void turn_page(InvoiceRun& r);

// The column rules of the item table from the table top down to bottom.
void column_rules(InvoiceRun& r, double bottom);

// Draws the totals row and every block below it, the frame and the footer.
void draw_closing(InvoiceRun& r);

}  // namespace prt::inv
