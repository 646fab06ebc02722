#pragma once
// Plain records of an open company: its settings and one record per row of
// each master table. Records are values: copy them freely; a change reaches the
// database only through a save operation of Books, and shows in the lists of
// Books after the next load of the masters.
#include <cstdint>
#include <string>

// A company's settings, kept in the company's meta table.
struct CompanyInfo {
    std::string db_path;          // path of books.db (not stored)
    std::string name;
    std::string mailing;
    std::string address;
    std::string state = "Rajasthan";
    std::string country = "India";
    std::string pin;
    std::string phone;
    std::string email;
    std::string gstin;
    std::string pan;
    std::string sync_company;     // number of the online copy; empty for a local company
    std::string gst_reg_type = "Regular";
    std::string gst_period = "Monthly";
    std::string tan;
    std::string cin;
    int gst_from = 0;
    std::string gst_reg_hist;
    double gst_comp_rate = 1.0;
    int fy_from = 20260401;
    int books_from = 20260401;
    bool f_inventory = true;
    std::string proprietor;
    std::string city;
    std::string branch;
    std::string business_id;
    int number = 0;               // the company folder's name as a number (not stored)
    int last_voucher_date = 0;    // filled by the company list only
    bool old_data = false;        // data version below 4; filled by the company list only
    std::string mb_group;         // filled by the company list only
    bool mb_common_parties = true;  // filled by the company list only
    // Why the program will not open this company (company_file_refusal); its
    // settings are then left unread. Empty when it opens. Filled by the
    // company list only.
    std::string refused;
    // The file or its folder cannot be written: the company opens for viewing
    // only. Filled by the company list only.
    bool read_only = false;
};

// An account group (table groups).
struct Group {
    std::int64_t id = 0;
    std::string name;
    std::string alias;
    std::int64_t parent = 0;      // 0: a primary group
    char nature = 'A';            // 'A', 'L', 'I' or 'E'
    bool gross = false;
    bool reserved = false;
    bool subledger = false;
    int sortkey = 0;
};

// A ledger account (table ledgers).
struct Ledger {
    std::int64_t id = 0;
    std::string name;
    std::string alias;
    std::int64_t grp = 0;
    std::int64_t opening = 0;     // paise, debit positive
    bool billwise = false;
    bool cost_centres = false;
    bool interest = false;
    bool inventory = false;
    bool roundoff = false;
    bool reserved = false;
    int credit_days = 0;
    double int_rate = 0;
    std::string address;
    std::string state;
    std::string gstin;
    std::string pan;
    std::string reg_type;
    std::string hsn;
    std::string tax_type;
    std::string duty_head;
    std::string payhead_type;
    std::string payhead_calc;
    std::string bank_acno;
    std::string ifsc;
    std::string phone;
    std::string email;
    bool gst_applicable = false;
    double gst_rate = 0;
    double duty_rate = 0;
    bool dep_on = false;
    double dep_rate = 0;
    std::string dep_method = "WDV";
    bool dep_half = true;
    std::string gst_hist;
    std::string eco_gstin;
    std::string cess_type;
    double cess_unit = 0;
    std::string upi;
};

// A voucher type (table vtypes).
struct VoucherType {
    std::int64_t id = 0;
    std::string name;
    std::string base;             // one of voucher_base_types()
    std::string abbr;
    std::string numbering = "Automatic";
    std::string prefix;
    std::string suffix;
    int width = 0;
    int start = 1;
    bool prevent_dup = true;
    bool active = true;
    bool effective_date = false;
    bool common_narr = true;
    bool narr_each = false;
    bool print_after = false;
    bool single_entry = true;
    std::string inv_mode;
    std::string tax_igst;         // ledger names, not ids
    std::string tax_cgst;
    std::string tax_sgst;
    std::string tax_round;
};

// A unit of measure (table units).
struct Unit {
    std::int64_t id = 0;
    std::string symbol;
    std::string formal;
    int decimals = 0;
    std::string uqc;
};

// A group of stock items (table stock_groups).
struct StockGroup {
    std::int64_t id = 0;
    std::string name;
    std::int64_t parent = 0;
    bool addable = false;
};

// A stock category (table stock_cats).
struct StockCategory {
    std::int64_t id = 0;
    std::string name;
    std::int64_t parent = 0;
};

// A storage location (table godowns).
struct Godown {
    std::int64_t id = 0;
    std::string name;
    std::int64_t parent = 0;
    std::string address;
    std::int64_t branch = 0;      // 0: head office
    std::int64_t tender = 0;      // 0: none
};

// A branch or a tender (table dims).
struct Dim {
    std::int64_t id = 0;
    std::string dkind = "Branch"; // "Branch" or "Tender"
    std::string name;
    std::string code;
    std::string address;
    std::string state;
    std::string phone;
    std::string tender_no;
    std::string client;
    std::string site;
    std::string status = "Running";
    std::string notes;
    std::int64_t branch = 0;      // for a tender: the branch that runs it
    std::int64_t value = 0;       // paise
    std::int64_t deposit = 0;     // paise
    int start = 0;
    int end_d = 0;
};

// A stock item (table items).
struct StockItem {
    std::int64_t id = 0;
    std::string name;
    std::string alias;
    std::int64_t grp = 0;
    std::int64_t unit = 0;
    std::string hsn;
    std::string valuation = "Avg. Cost";
    std::string part_no;
    double gst_rate = 0;
    double std_rate = 0;
    double reorder = 0;
    bool batches = false;
    bool expiry = false;
    std::string gst_hist;
    std::string kind = "Goods";
    std::string category;         // the stock category's name
    double cess_rate = 0;
    double cess_qty = 0;
    bool gst_app = true;
};

// A cost centre, or an employee when employee is set (table cost_centres).
struct CostCentre {
    std::int64_t id = 0;
    std::string name;
    std::int64_t parent = 0;
    bool employee = false;
    int joining = 0;
    int dob = 0;
    std::string designation;
    std::string emp_no;
    std::string gender;
    std::string pan;
    std::string aadhaar;
    std::string uan;
    std::string pf;
    std::string esi;
    std::string bank;
    std::string phone;
    std::string email;
    std::string address;
};

// A ledger's opening balance, debits and credits for a period, in paise.
// The closing balance is opening + debit - credit.
struct LedgerTotals {
    std::int64_t opening = 0;     // balance before the period, debit positive
    std::int64_t debit = 0;       // sum of debit amounts
    std::int64_t credit = 0;      // sum of credit amounts, as a positive number
};
