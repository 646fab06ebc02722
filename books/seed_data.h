#pragma once
// The standard masters every company is given.
#include <string>
#include <vector>

// One standard unit of measure.
struct SeedUnit {
    const char* symbol;
    const char* formal;
    int decimals;
    const char* uqc;  // GST unit quantity code
};

// The 45 standard units, in seeding order.
const std::vector<SeedUnit>& seed_units();

// The abbreviation a seeded voucher type gets: the first four characters of
// its base (the whole name when shorter).
std::string base_type_abbr(const std::string& base);

// Seeded voucher types of these bases are in single entry mode.
bool base_single_entry(const std::string& base);
