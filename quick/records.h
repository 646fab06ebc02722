#pragma once
// The quick billing layer's records: plain value types through which the
// Modern-mode screens and the quick:: operations talk. A screen fills a record
// and hands it to a save; a load or a list gives records back. No record checks
// itself; every check is made by the operation that receives it.
//
// Conventions shared by every record:
//   money            signed 64-bit paise
//   quantities, rates, percentages and prices   double (item prices in rupees
//                    per unit, before GST)
//   dates            int yyyymmdd; 0 means none
//   ids              64-bit row ids of Books; 0 means none, or not saved yet
//   branch, tender   -1 not chosen (a new voucher takes the working branch and
//                    tender, an altered one keeps its own); 0 head office or
//                    none; a positive value is the id of a branch or tender
//
// The quick layer's headers, each with its .cpp beside it:
//   conventions.h   failing, strict amounts, rights, savepoints, kinds, service
//                   tables, name order, small look-ups
//   meta.h          per-item and per-ledger settings kept in meta, series lists
//   heads.h         standard heads found by name or made on demand
//   numbering.h     the next number of a series, a voucher's stored place
//   labels.h        payment modes, job statuses, expense tax, serials, bill labels
//   salary_month.h  the payroll month text used in bill labels
//   bills.h         open bills, what a document still owes, the transaction list
//   doc.h           a document's voucher and its figures
//   money.h         payments in and out, expenses paid at once
//   save_doc.h      saving a document with its payments and extras
//   load.h          loading a document, its payment history, deleting it
//   expense.h       expense and asset bills
//   masters.h       parties and bank accounts
//   items.h         items, opening stock and the GST rates in use
//   lists.h         party and item lists, the month's figures
//   service.h       service jobs and their history
//   assets.h        the fixed-asset register
//   install.h       joining the layer to the program
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quick {

// Kind of document: 0 sale invoice, 1 purchase bill, 2 sale return, 3 purchase
// return (saved as "Sales", "Purchase", "Credit Note", "Debit Note").
using Kind = int;
inline constexpr Kind kSale = 0;
inline constexpr Kind kPurchase = 1;
inline constexpr Kind kSaleReturn = 2;
inline constexpr Kind kPurchaseReturn = 3;

// One item line of a document.
struct Line {
    std::int64_t item = 0;         // stock item id; 0 is an empty row and is ignored
    double quantity = 0;           // more than 0
    double rate = 0;               // rupees per unit, before GST
    double discount_pct = 0;       // percent off quantity x rate
    double discount_amount = 0;    // flat rupees off, after the percentage
    bool free = false;             // a free or gift line: saved at rate 0, "Free / gift"
    std::string batch;             // batch number, or the serial numbers of a serial-tracked item
    int expiry = 0;                // expiry date of the batch; 0 none
};

// One payment made together with a document.
struct PayLine {
    std::string mode;              // "Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card", "Finance"
    std::int64_t account = 0;      // ledger the money goes through; 0 lets the mode decide
    std::string note;              // cheque or transaction number, loan number
    std::int64_t amount = 0;       // paise; 0 is skipped, negative refused
};

// A sale invoice, purchase bill or return as edited in the Modern mode.
struct Doc {
    Kind kind = kSale;
    std::int64_t id = 0;           // voucher id; 0 for a new document
    std::int64_t party = 0;        // party ledger; 0 walk-in (saved as "Walk-in Customer")
    int date = 0;
    std::string number;            // empty asks for the next number of the series
    std::string reference;         // the other side's reference (voucher ref_no)
    std::string narration;
    std::string place_of_supply;   // state of supply; empty means the party's state
    std::vector<Line> lines;       // in screen order
    std::int64_t bill_discount = 0;         // paise, "qdoc."
    std::vector<PayLine> payments;          // payment vouchers, "qpay.", "qpl."
    std::string series;                     // "qser."; empty for the default numbering
    std::string referred_by;                // "qref."
    bool finance = false;                   // "qfs.": the sale is financed
    std::int64_t finance_company = 0;       // "qfs."
    std::string loan_number;                // "qfs."
    std::int64_t down_payment = 0;          // "qfs.", paise
    std::int64_t emi_amount = 0;            // "qfs.", paise
    std::int64_t file_charge = 0;           // "qfs.", paise
    int emi_months = 0;                     // "qfs."
    std::int64_t salesman = 0;              // "qsm."; 0 none
    std::int64_t branch = -1;
    std::int64_t tender = -1;
};

// The figures of a document, made by the voucher builder. All paise.
struct Totals {
    std::int64_t gross = 0;                 // taxable value plus GST, before the bill discount
    std::int64_t taxable = 0;               // after the bill discount's share on it
    std::int64_t discount_on_taxable = 0;   // the bill discount's share on the taxable value
    std::int64_t cgst = 0;
    std::int64_t sgst = 0;
    std::int64_t igst = 0;
    std::int64_t cess = 0;
    std::int64_t round_off = 0;             // added to reach whole rupees (negative when taken off)
    std::int64_t total = 0;
    std::int64_t paid = 0;                  // a finance sale counts the finance amount as paid
    std::int64_t pending = 0;               // total less paid
    std::vector<std::int64_t> line_amounts; // each line's value after its own discounts
    std::vector<std::int64_t> line_taxes;   // each line's own GST (its value after its share of the bill
                                            // discount x its rate) and its share of the cess
    std::vector<std::int64_t> line_cess;    // each line's share of the cess (in line_taxes too)
    bool inter_state = false;
};

// One bill a payment settles and the amount set against it (paise, positive).
struct Settle {
    std::string bill;
    std::int64_t amount = 0;
};

// A payment in or out, or an expense paid at once.
struct Money {
    std::int64_t id = 0;           // voucher id; 0 for a new payment
    std::string direction = "in";  // "in", "out" or "expense" ("qmoney.")
    std::int64_t party = 0;        // party ledger, or the expense ledger for "expense"
    std::int64_t amount = 0;       // paise that move
    std::int64_t account = 0;      // cash, bank or staff account; 0 means "Cash"
    int date = 0;
    std::string narration;
    std::string number;            // empty asks for the next one
    std::string bill;              // one bill settled in full; empty otherwise
    std::string payment_type;      // "invoice", "advance", "account" or empty ("qmoney.")
    std::vector<Settle> bills;     // bills settled
    std::int64_t discount = 0;     // paise given or received when settling ("qmoney.")
    std::string mode;              // payment mode ("qmoney.")
    std::string reference;         // cheque, UTR or other reference ("qmoney.")
    std::int64_t branch = -1;
    std::int64_t tender = -1;
};

// An expense bill or the purchase of a fixed asset, with GST.
struct Expense {
    std::int64_t id = 0;           // voucher id; 0 for a new bill
    bool asset = false;            // a fixed asset is bought ("qexp.")
    std::string head;              // expense category or asset name, as typed
    std::int64_t supplier = 0;     // supplier ledger; 0 bought for cash
    std::string bill_number;       // supplier's bill number (voucher ref_no)
    std::string place_of_supply;   // state of supply; empty means the supplier's state
    std::string number;            // voucher number; empty asks for the next one
    std::string narration;
    std::int64_t amount = 0;       // paise before GST ("qexp.")
    double gst_rate = 0;           // percent, 0 to 100 ("qexp.")
    bool claim_itc = false;        // input tax credit is claimed ("qexp.")
    std::int64_t paid_from = 0;    // cash, bank or staff account; 0 on credit (no supplier: "Cash")
    int date = 0;
    double dep_rate = 0;           // depreciation percent a year of an asset; 0 none
    std::int64_t branch = -1;
    std::int64_t tender = -1;
};

// A party as edited in the Modern mode.
struct Party {
    std::int64_t id = 0;
    std::string name;
    std::string phone;
    std::string email;
    std::string gstin;
    std::string state;
    std::string address;
    std::string reg_type;          // "Regular", "Composition" or "Unregistered"
    std::int64_t opening = 0;      // paise, debit positive
    bool finance_company = false;
    bool employee = false;
    bool staff_account = false;
};

// A bank account as edited in the Modern mode.
struct Bank {
    std::int64_t id = 0;
    std::string name;
    std::string account_no;
    std::string ifsc;
    std::string upi_id;
    std::string qr_name;           // merchant or QR name
    bool upi = false;              // takes UPI and merchant-QR payments
    std::int64_t opening = 0;      // paise
};

// One opening-stock line of an item kept by batch or serial number.
struct OpenBatch {
    std::string batch;             // batch or serial number
    double quantity = 0;           // 1 for a serial number
    double rate = 0;               // rupees
    int expiry = 0;                // 0 none
};

// An item as edited in the Modern mode.
struct Item {
    std::int64_t id = 0;
    std::string name;
    std::string unit = "Nos";      // unit symbol
    std::string hsn;               // HSN/SAC
    std::string category;
    bool services = false;         // a service, not goods
    bool batches = false;
    bool expiry = false;           // expiry dates kept
    bool serials = false;          // serial numbers kept
    double cess_rate = 0;          // percent
    double cess_per_qty = 0;       // rupees per unit
    double gst_rate = 0;
    double sale_price = 0;
    double purchase_price = 0;
    double opening_qty = 0;
    double opening_rate = 0;
    double reorder = 0;            // reorder level
    std::vector<OpenBatch> openings;
};

// One row of the Modern item list.
struct ItemRow {
    std::int64_t id = 0;
    std::string name;
    std::string unit;
    std::string hsn;
    double gst_rate = 0;
    double sale_price = 0;
    double purchase_price = 0;
    double stock_qty = 0;
    std::int64_t stock_value = 0;  // paise
    bool services = false;
    double reorder = 0;
};

// One row of the Modern party list.
struct PartyRow {
    std::int64_t id = 0;
    std::string name;
    std::string phone;
    std::string email;
    std::string gstin;
    std::string state;
    std::string address;
    std::int64_t balance = 0;      // paise, debit positive
};

// One row of a Modern document list.
struct Txn {
    std::int64_t id = 0;           // voucher id
    int date = 0;
    std::string vtype;             // voucher type name
    std::string base;              // base voucher type
    std::string number;
    std::string party;
    std::int64_t amount = 0;       // paise
    std::int64_t pending = 0;      // paise still due on the document's bill
    std::string status;            // "Paid", "Partial", "Unpaid", or empty
};

// A service job: one row of svc_jobs, fields in the table's column order.
struct Job {
    std::int64_t id = 0;
    std::string no;
    int date = 0;
    std::int64_t party = 0;
    std::string customer;
    std::string phone;
    std::string product;
    std::string serial;
    std::string problem;
    std::string call_by;
    std::string assigned;
    std::string status = "Open";
    std::string notes;
    std::int64_t charges = 0;      // paise
    int done = 0;                  // date done; 0 while not
    std::int64_t item = 0;
    std::string kind = "Repair";
};

// One line of a job's history (a row of svc_log).
struct JobLog {
    std::string at;                // local date and time, SQLite's text form
    std::string by;
    std::string text;
};

// One payment made after a document against its bill.
struct LaterPay {
    std::int64_t voucher = 0;      // the paying voucher
    int date = 0;
    std::string number;
    std::string paid_by;           // how it was paid
    std::int64_t amount = 0;       // paise set against the document's bill, positive
};

// One open item of a party.
struct Bill {
    // The bill name on the allocations; "#v" + voucher id for an amount without
    // a name; "Opening Balance"; empty for an amount on account. "Adv-..." are
    // advances.
    std::string name;
    std::int64_t voucher = 0;      // the voucher that opened it; 0 for opening amounts
    int date = 0;
    std::int64_t amount = 0;       // paise still open, debit positive
};

// The dashboard figures on a date (month start = the first day of its month).
struct MonthFigures {
    std::int64_t receivables = 0;  // party balances above 0
    std::int64_t payables = 0;     // absolute party balances of 0 or less
    std::int64_t sales = 0;        // net of credit notes, month start to the date
    std::int64_t purchases = 0;    // net of debit notes and expense or asset bills
    std::int64_t expenses = 0;     // debits to expense ledgers
    std::int64_t cash = 0;
    std::int64_t bank = 0;
    std::int64_t stock_value = 0;  // items that are not services
    int low_stock = 0;             // items at or below their reorder level
    // Six months, oldest first, ending with the date's month: "Jan" .. "Dec"
    // and that whole month's net sales.
    std::vector<std::pair<std::string, std::int64_t>> months;
};

// One line of the fixed-asset register.
struct AssetRow {
    std::int64_t ledger = 0;
    std::string name;
    int first_addition = 0;        // first addition in the period; 0 none
    std::int64_t opening = 0;      // paise, debit positive
    std::int64_t additions = 0;    // debits in the period
    std::int64_t disposals = 0;    // credits in the period, positive
    std::int64_t closing = 0;      // opening + additions - disposals
    double dep_rate = 0;           // when depreciation is on for the ledger, else 0
    std::string dep_method;        // "WDV" when none is stored
    int additions_count = 0;       // debit entries in the period
};

// The ledgers a quick sale, purchase or return and an expense bill with GST
// post to; 0 where none was found.
struct PostingLedgers {
    std::int64_t sales = 0;
    std::int64_t purchase = 0;
    std::int64_t cgst = 0;
    std::int64_t sgst = 0;
    std::int64_t igst = 0;
    std::int64_t cess = 0;
    std::int64_t round_off = 0;
};

// The GST split of one expense or asset bill (paise).
struct ExpenseTax {
    std::int64_t taxable = 0;
    std::int64_t cgst = 0;         // 0 for an inter-state bill
    std::int64_t sgst = 0;         // equal to cgst
    std::int64_t igst = 0;         // 0 within the state
    std::int64_t total = 0;        // taxable + cgst + sgst + igst
    bool inter_state = false;
};

}  // namespace quick
