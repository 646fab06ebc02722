// The UQC table. The list is the GST portal's unit quantity code master, as
// the GSTN publishes it for GSTR-1 and the e-way bill system (45 codes).
#include "books/gst_units.h"

// Builds the unit list once, on the first call, and hands every caller the same const reference,
// so nothing is copied and pointers to its entries stay good while the program runs. The code
// check below walks this same list, so a row added here is accepted there with no other change.
// New rows go in by code, before OTH, because the header promises that order.
const std::vector<GstUnit>& gst_units() {
    static const std::vector<GstUnit> units = {
        {"BAG", "BAGS"},           {"BAL", "BALE"},           {"BDL", "BUNDLES"},
        {"BKL", "BUCKLES"},        {"BOU", "BILLION OF UNITS"}, {"BOX", "BOX"},
        {"BTL", "BOTTLES"},        {"BUN", "BUNCHES"},        {"CAN", "CANS"},
        {"CBM", "CUBIC METERS"},   {"CCM", "CUBIC CENTIMETERS"}, {"CMS", "CENTIMETERS"},
        {"CTN", "CARTONS"},        {"DOZ", "DOZENS"},         {"DRM", "DRUMS"},
        {"GGK", "GREAT GROSS"},    {"GMS", "GRAMMES"},        {"GRS", "GROSS"},
        {"GYD", "GROSS YARDS"},    {"KGS", "KILOGRAMS"},      {"KLR", "KILOLITRE"},
        {"KME", "KILOMETRE"},      {"LTR", "LITRES"},         {"MLT", "MILILITRE"},
        {"MTR", "METERS"},         {"MTS", "METRIC TON"},     {"NOS", "NUMBERS"},
        {"PAC", "PACKS"},          {"PCS", "PIECES"},         {"PRS", "PAIRS"},
        {"QTL", "QUINTAL"},        {"ROL", "ROLLS"},          {"SET", "SETS"},
        {"SQF", "SQUARE FEET"},    {"SQM", "SQUARE METERS"},  {"SQY", "SQUARE YARDS"},
        {"TBS", "TABLETS"},        {"TGM", "TEN GROSS"},      {"THD", "THOUSANDS"},
        {"TON", "TONNES"},         {"TUB", "TUBES"},          {"UGS", "US GALLONS"},
        {"UNT", "UNITS"},          {"YDS", "YARDS"},          {"OTH", "OTHERS"},
    };
    return units;
}

bool is_gst_unit_code(std::string_view code) {
    // The whole text must match: "NOS" passes, while "nos", "NO" and an empty text run through the
    // list and fail.
    for (const GstUnit& u : gst_units())
        if (code == u.code) return true;
    return false;
}
