// The print settings table and how a company's value of a setting is read;
// the forms that change them live in settings_forms.cpp.
#include "print/settings/print_settings.h"

#include "books/books.h"

namespace prt {

namespace {

// Holds the print settings as one constant table and resolves a company's value against it.
// print_settings copies the rows once into the vector that the forms and the lookups share;
// get_print_setting finds a key's default there and asks the company's meta for the stored value,
// and print_setting_on reduces that to a yes or no. The order of the rows is the order of the
// fields on the section forms. base64_encode stands apart and turns bytes into plain text, as the
// stored logo needs.
struct Row {
    // Also the tail of the meta name, so a renamed key no longer finds the values companies have
    // stored.
    const char* key;
    const char* label;
    char kind;
    const char* def;
    const char* section;
    int column;
    const char* heading;
};

// clang-format off
const Row kRows[] = {
    {"logo", "Logo file (none = remove)", 't', "", "invoice", 0, "Header"},
    {"logo_show", "Print the logo", 'y', "Yes", "invoice", 0, ""},
    {"title", "Title (blank: Tax Invoice)", 't', "", "invoice", 0, ""},
    {"co_addr", "Company address", 'y', "Yes", "invoice", 0, ""},
    {"co_contact", "Company phone / e-mail", 'y', "Yes", "invoice", 0, ""},
    {"ref", "Reference No. and date", 'y', "Yes", "invoice", 0, ""},
    {"party_addr", "Buyer / supplier address", 'y', "Yes", "invoice", 0, "Party"},
    {"party_gst", "Party GSTIN and state", 'y', "Yes", "invoice", 0, ""},
    {"consignee", "Consignee (Ship to)", 'y', "Yes", "invoice", 0, ""},
    {"col_hsn", "HSN/SAC column", 'y', "Yes", "invoice", 0, "Items"},
    {"incl_rate", "Rate (Incl. of Tax) column", 'y', "Yes", "invoice", 0, ""},
    {"col_rate", "Rate column", 'y', "Yes", "invoice", 0, ""},
    {"col_per", "per (unit) column", 'y', "Yes", "invoice", 0, ""},
    {"col_disc", "Discount column (when used)", 'y', "Yes", "invoice", 0, ""},
    {"descr", "Item description lines", 'y', "Yes", "invoice", 0, ""},
    {"words", "Amount in words", 'y', "Yes", "invoice", 1, "Totals and tax"},
    {"eoe", "E. & O.E", 'y', "Yes", "invoice", 1, ""},
    {"hsn_summary", "HSN / SAC tax summary", 'y', "Yes", "invoice", 1, ""},
    {"tax_words", "Tax amount in words", 'y', "Yes", "invoice", 1, ""},
    {"narr", "Narration (remarks)", 'y', "No", "invoice", 1, ""},
    {"sign_show", "Signature box", 'y', "Yes", "invoice", 1, "Signature and footer"},
    {"sign", "Signature caption", 't', "Authorised Signatory", "invoice", 1, ""},
    {"footer_show", "Footer line", 'y', "Yes", "invoice", 1, ""},
    {"footer", "Footer text", 't', "This is a Computer Generated Invoice", "invoice", 1, ""},
    {"copies", "Number of copies", 'c', "1", "invoice", 1, "Copies"},
    {"copy_label", "Copy name at the top", 'y', "Yes", "invoice", 1, ""},
    {"copy1", "1st copy", 't', "ORIGINAL FOR RECIPIENT", "invoice", 1, ""},
    {"copy2", "2nd copy", 't', "DUPLICATE FOR TRANSPORTER", "invoice", 1, ""},
    {"copy3", "3rd copy", 't', "TRIPLICATE FOR SUPPLIER", "invoice", 1, ""},
    {"bank_show", "Print bank details", 'y', "Yes", "bank", 0, "Company's Bank Details"},
    {"bank_holder", "A/c Holder's Name", 't', "", "bank", 0, ""},
    {"bank_name", "Bank Name", 't', "", "bank", 0, ""},
    {"bank_acno", "A/c No.", 't', "", "bank", 0, ""},
    {"bank_branch", "Branch & IFS Code", 't', "", "bank", 0, ""},
    {"decl_show", "Print declaration", 'y', "Yes", "bank", 0, "Declaration / terms"},
    {"decl1", "Line 1 (blank: standard)", 't', "", "bank", 0, ""},
    {"decl2", "Line 2", 't', "", "bank", 0, ""},
    {"decl3", "Line 3", 't', "", "bank", 0, ""},
    {"decl4", "Line 4", 't', "", "bank", 0, ""},
    {"led_address", "Party phone, address, GSTIN in heading", 'y', "Yes", "ledger", 0, "Ledger Account"},
    {"led_details", "Other ledgers of each voucher (as per details)", 'y', "Yes", "ledger", 0, ""},
    {"led_items", "Stock items under sales / purchase", 'y', "Yes", "ledger", 0, ""},
    {"led_narr", "Narration", 'y', "No", "ledger", 0, ""},
    {"led_pageno", "Page numbers", 'y', "Yes", "ledger", 0, ""},
    {"paper", "Paper size", 'c', "A4", "report", 0, "Page"},
    {"rpt_orient", "Reports: orientation", 'c', "Portrait", "report", 0, ""},
    {"rpt_company", "Reports: company name and address", 'y', "Yes", "report", 0, "Reports"},
    {"rpt_pageno", "Reports: page numbers", 'y', "Yes", "report", 0, ""},
    {"rpt_printed", "Reports: date of printing", 'y', "Yes", "report", 0, ""},
};
// clang-format on

}  // namespace

const std::vector<PrintSetting>& print_settings() {
    // Built once; a function-local static is safe against concurrent first use.
    static const std::vector<PrintSetting> table = [] {
        std::vector<PrintSetting> out;
        out.reserve(std::size(kRows));
        // Filled by position, so the fields here must follow PrintSetting's member order. The
        // texts become std::string, so an absent one must be "" and not null.
        for (const Row& r : kRows) out.push_back({r.key, r.label, r.kind, r.def, r.section, r.column, r.heading});
        return out;
    }();
    // The table lives until the program ends, so callers may hold references to its rows.
    return table;
}

std::vector<std::string> print_setting_choices(const std::string& key) {
    // Each list contains the default from its row ("1", "A4", "Portrait"), so an unset value is
    // still one of the choices.
    if (key == "copies") return {"1", "2", "3"};
    if (key == "paper") return {"A4", "A5", "Letter"};
    if (key == "rpt_orient") return {"Portrait", "Landscape"};
    return {};
}

std::string get_print_setting(Books& books, const std::string& key) {
    std::string def;
    for (const PrintSetting& s : print_settings())
        if (s.key == key) {
            def = s.default_value;
            break;
        }
    std::string v = books.get_meta("prt." + key, def);
    // Stored empty text counts as unset: clearing "sign" brings back "Authorised Signatory", while
    // "title", whose default is empty, stays empty.
    return v.empty() ? def : v;
}

// The match is exact, so "yes", "1" or an unknown key reads as off.
bool print_setting_on(Books& books, const std::string& key) { return get_print_setting(books, key) == "Yes"; }

// Packs three bytes into 24 bits and writes them as four 6-bit indexes into the alphabet: "Man" is
// 0x4D616E, giving 19, 22, 5, 46 and so "TWFu". Empty input gives empty text.
std::string base64_encode(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 3 <= size because size - 3 would wrap around for fewer than three bytes.
    for (; i + 3 <= bytes.size(); i += 3) {
        // char may be signed; without the casts a byte from 0x80 up would spread its sign into its
        // neighbours' bits.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing bits count as zero: "M" gives "TQ==" and "Ma"
        // gives "TWE=".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace prt
