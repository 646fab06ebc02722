#pragma once
// The blocks of text about the company and the other party that printed
// documents open with: the company's print name, the company lines of invoices
// and vouchers, the report heading and page start, the party box of invoices,
// GST state codes, the logo picture and print settings read with a
// document's own default.
#include <string>
#include <vector>

#include "books/books.h"
#include "print/page/page.h"

namespace prt {

// The mailing name when it is not blank, else the company name.
std::string company_print_name(const Books& books);

// One line of the company block of invoices and vouchers.
struct CompanyLine {
    std::string text;   // the line as printed
    bool bold = false;  // only the first line, the company's name, is bold
};

// The company block of invoices and vouchers, built fresh for every document:
// the name (bold), then, by the print settings, the address with city and pin,
// "GSTIN/UIN: ", "State Name : " with its code, "Contact : " and "E-Mail : ".
std::vector<CompanyLine> company_lines(Books& books);

// The company heading of report prints: print name (bold 13), address with
// state, GSTIN and phone, each centred between the 36-point margins; advances y.
void report_company_heading(Page& page, const Books& books, double& y);

// Starts a page of a report print: begins the page, counts it, and draws from
// y = 46 the company heading (first page only, when company_heading is set),
// the title (bold 11.5) and the subtitle (8.5) centred; y ends under them.
void report_page_start(Page& page, const Books& books, bool first, int& page_count, double& y,
                       bool company_heading, const std::string& title,
                       const std::string& subtitle);

// One party box of an invoice between left and right, starting at y: label,
// name, the wrapped address, GSTIN and state with its code, then a rule;
// y ends on the rule. show_address and show_gst switch those lines off.
void party_block(Page& page, double left, double right, double& y, bool show_address, bool show_gst,
                 const std::string& label, const std::string& name, const std::string& address,
                 const std::string& gstin, const std::string& state);

// The two-digit GST code of a state or union territory by its name (ASCII
// case ignored, blanks not trimmed); empty when the name is not in the table.
std::string state_code_of(const std::string& state);

// The logo picture to print (the stored file's bytes), or empty when the
// logo is switched off or none is stored.
std::string logo_bytes(Books& books);

// The bytes of Base64 text in the standard alphabet; any other character
// (padding, line breaks, blanks) is skipped.
std::string base64_decode(const std::string& text);

// The company's print setting key, or def when it is absent or empty.
std::string print_setting_or(Books& books, const std::string& key, const std::string& def);

}  // namespace prt
