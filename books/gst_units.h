#pragma once
// The GST unit quantity codes (UQC): the codes the GST returns (the HSN
// summary of GSTR-1) and e-way bills take for a quantity, with their names.
#include <string_view>
#include <vector>

struct GstUnit {
    const char* code;  // "NOS"
    const char* name;  // "NUMBERS"
};

// Every code in the portal's order (alphabetical by code, "OTH" last).
const std::vector<GstUnit>& gst_units();

// Whether the text is one of the codes (exact, upper case).
bool is_gst_unit_code(std::string_view code);
