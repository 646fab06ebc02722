#pragma once
// The blocks of text about the company and the other party that printed
// documents open with: the company's print name, the report heading, the
// party box of invoices, GST state codes and print settings read with a
// document's own default.
#include <string>

#include "books/books.h"
#include "print/page/page.h"

namespace prt {

// The mailing name when it is not blank, else the company name.
std::string company_print_name(const Books& books);

// The company heading of report prints: print name (bold 13), address with
// state, GSTIN and phone, each centred between the 36-point margins; advances y.
void report_company_heading(Page& page, const Books& books, double& y);

// One party box of an invoice between left and right, starting at y: label,
// name, the wrapped address, GSTIN and state with its code, then a rule;
// y ends on the rule. show_address and show_gst switch those lines off.
void party_block(Page& page, double left, double right, double& y, bool show_address, bool show_gst,
                 const std::string& label, const std::string& name, const std::string& address,
                 const std::string& gstin, const std::string& state);

// The two-digit GST code of a state or union territory by its name (ASCII
// case ignored, blanks not trimmed); empty when the name is not in the table.
std::string state_code_of(const std::string& state);

// The company's print setting key, or def when it is absent or empty.
std::string print_setting_or(Books& books, const std::string& key, const std::string& def);

}  // namespace prt
