#pragma once
// The voucher record: one voucher with its ledger entries, bill-wise and
// cost-centre allocations and item lines. A Voucher is a plain value: copies
// are deep and no record points into Books. It is filled by Books::load_voucher
// or by a screen, checked by Books::check_voucher and written by
// Books::save_voucher.
//
// Conventions: money is int64 paise, debit positive and credit negative (the
// entries of a balanced voucher add up to exactly 0); dates are int yyyymmdd
// (0: none); ids are SQLite row ids (0: none / not saved yet); quantities,
// rates and percentages are double; texts are UTF-8 as typed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One bill-wise allocation of an entry, or a ledger's opening bill.
struct BillAlloc {
    std::int64_t id = 0;
    std::string kind;             // "New Ref", "Agst Ref", "Advance", "On Account"
    std::string name;             // bill name; stored empty for "On Account"
    int due = 0;                  // due date
    std::int64_t amount = 0;      // same sign as the entry
};

// One cost-centre share of an entry.
struct CcAlloc {
    std::int64_t cc = 0;          // cost centre or employee
    std::int64_t amount = 0;      // same sign as the entry
};

// One item line, of an entry (invoices) or of the voucher itself (orders,
// notes, stock journals, physical stock, quotations).
struct InvLine {
    std::int64_t id = 0;
    std::int64_t item = 0;
    std::int64_t godown = 0;      // 0: none
    std::string batch;
    double qty = 0;               // never negative in a valid voucher
    double rate = 0;              // rupees per unit
    double disc = 0;              // discount percent
    std::int64_t amount = 0;      // line value in paise
    int role = 0;                 // stock journals: 1 source, 2 destination
    std::string order_no;         // the order this line fills (an order's own number on its lines)
    std::string tracking_no;      // the note this line follows (a note's own number on its lines)
    int due = 0;                  // due date of an order line
    int mfg = 0;                  // batch manufacturing date
    int expiry = 0;               // batch expiry date
    std::string descr;
};

// One ledger line of a voucher.
struct Entry {
    std::int64_t id = 0;          // new on every save; do not keep
    std::int64_t ledger = 0;
    std::int64_t amount = 0;      // debit positive, credit negative
    std::vector<BillAlloc> bills;
    std::vector<CcAlloc> cc;
    std::vector<InvLine> inv;     // items of a sales or purchase invoice
};

// One voucher (a row of vouchers with its children).
struct Voucher {
    std::int64_t id = 0;          // 0: not saved yet
    std::int64_t vtype = 0;
    std::string number;           // as shown, prefix and suffix included
    int date = 0;
    std::string ref_no;
    int ref_date = 0;
    std::int64_t party = 0;
    std::string narration;
    bool optional = false;        // kept but not counted in the books
    bool postdated = false;       // counted once the working date reaches it
    bool cancelled = false;       // kept with its number, counted nowhere
    double addl_pct = 0;          // manufacturing: additional cost, % of consumption
    std::string ship_name;
    std::string ship_addr;
    std::string ship_state;
    std::string ship_gstin;
    bool rcm = false;             // reverse charge
    std::string eco;              // e-commerce operator GSTIN
    std::int64_t branch = -1;     // 0 head office, -1 not chosen yet (the save settles it)
    std::int64_t tender = -1;     // 0 no tender, -1 not chosen yet
    std::vector<Entry> entries;
    std::vector<InvLine> inv;     // voucher-level item lines
    std::string created;          // set by the database; read only
    std::string altered;          // set by the database; empty when never altered
};

// The numeric part of a voucher number written with this prefix and suffix:
// the prefix is dropped from the front and the suffix from the end when
// present, and what is left must be all digits 0-9. -1 when it is not (or
// nothing is left).
std::int64_t number_part(std::string_view number, std::string_view prefix, std::string_view suffix);
