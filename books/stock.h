#pragma once
// Records of the stock ledger and its valuation, and the GST unit quantity
// codes.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One movement of one item, in ledger order.
struct StockMove {
    int date = 0;                 // 0 for an opening row
    std::int64_t voucher = 0;     // 0 for an opening row
    std::string type_name;        // "Opening" for an opening row
    std::string number;
    std::int64_t party = 0;
    std::int64_t item = 0;
    std::int64_t godown = 0;
    std::string batch;
    double qty = 0;               // signed: positive in, negative out
    std::int64_t amount = 0;      // paise as stored; 0 for a physical count
    bool physical = false;        // a line of a Physical Stock voucher
    double line_qty = 0;          // quantity as stored on the line; 0 for an opening row
    std::string base;             // base type; "Opening" for an opening row
};

// An item's stock for a period.
struct StockValue {
    double opening_qty = 0;
    std::int64_t opening_value = 0;
    double inward_qty = 0;
    std::int64_t inward_value = 0;
    double outward_qty = 0;
    std::int64_t outward_value = 0;   // amounts of the outgoing lines as stored
    double closing_qty = 0;
    std::int64_t closing_value = 0;
    // Signed quantity up to the period's last day per (godown, batch).
    std::map<std::pair<std::int64_t, std::string>, double> by_place;
};

// A GST unit quantity code and its formal name.
using UqcChoice = std::pair<std::string, std::string>;

// "Not Applicable" (empty name) first, then every code of the built-in units
// sorted by code and name without duplicates. Built once per process.
const std::vector<UqcChoice>& uqc_choices();
