// Company print name and report heading, the invoice party box, the GST state
// code table of printed documents and print settings with a caller's default.
#include "print/layouts/company_blocks.h"

#include "foundation/text.h"
#include "print/layouts/text.h"

namespace prt {

namespace {

struct StateCode {
    const char* code;
    const char* name;
};

// The codes printed after a state's name; 25 and 28 are no longer in use.
const StateCode kPrintStateCodes[36] = {
    {"01", "Jammu & Kashmir"},   {"02", "Himachal Pradesh"},  {"03", "Punjab"},
    {"04", "Chandigarh"},        {"05", "Uttarakhand"},       {"06", "Haryana"},
    {"07", "Delhi"},             {"08", "Rajasthan"},         {"09", "Uttar Pradesh"},
    {"10", "Bihar"},             {"11", "Sikkim"},            {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},          {"14", "Manipur"},           {"15", "Mizoram"},
    {"16", "Tripura"},           {"17", "Meghalaya"},         {"18", "Assam"},
    {"19", "West Bengal"},       {"20", "Jharkhand"},         {"21", "Odisha"},
    {"22", "Chhattisgarh"},      {"23", "Madhya Pradesh"},    {"24", "Gujarat"},
    {"26", "Dadra & Nagar Haveli and Daman & Diu"},           {"27", "Maharashtra"},
    {"29", "Karnataka"},         {"30", "Goa"},               {"31", "Lakshadweep"},
    {"32", "Kerala"},            {"33", "Tamil Nadu"},        {"34", "Puducherry"},
    {"35", "Andaman & Nicobar Islands"},                      {"36", "Telangana"},
    {"37", "Andhra Pradesh"},    {"38", "Ladakh"},
};

}  // namespace

std::string company_print_name(const Books& books) {
    const CompanyInfo& c = books.company;
    return trim(c.mailing).empty() ? c.name : c.mailing;
}

void report_company_heading(Page& page, const Books& books, double& y) {
    const CompanyInfo& c = books.company;
    const double x = 36, w = page.width - 72;
    text_in_box(page, x, y, w, company_print_name(books), true, 13, kAlignCentre);
    y += 14;
    std::string second = c.address;
    if (!c.state.empty()) second += (second.empty() ? "" : ", ") + c.state;
    if (!second.empty()) {
        text_in_box(page, x, y, w, second, false, 8.5, kAlignCentre);
        y += 11;
    }
    std::string third;
    if (!c.gstin.empty()) third = "GSTIN: " + c.gstin;
    if (!c.phone.empty()) third += (third.empty() ? "Ph: " : "   Ph: ") + c.phone;
    if (!third.empty()) {
        text_in_box(page, x, y, w, third, false, 8.5, kAlignCentre);
        y += 11;
    }
}

void party_block(Page& page, double left, double right, double& y, bool show_address, bool show_gst,
                 const std::string& label, const std::string& name, const std::string& address,
                 const std::string& gstin, const std::string& state) {
    const std::string& addr = show_address ? address : std::string();
    const std::string& gst = show_gst ? gstin : std::string();
    const std::string& st = show_gst ? state : std::string();
    page.text(left + 4, y + 9, label, false, 7.4);
    page.text(left + 4, y + 20, name, true, 9);
    double line = y + 30.5;
    for (const std::string& l : wrap_text(page, addr, right - left - 10, false, 7.8)) {
        page.text(left + 4, line, l, false, 7.8);
        line += 9.6;
    }
    if (!gst.empty()) {
        page.text(left + 4, line, "GSTIN/UIN", false, 7.8);
        page.text(left + 70, line, ": " + gst, false, 7.8);
        line += 9.6;
    }
    if (!st.empty()) {
        std::string text = ": " + st;
        if (std::string code = state_code_of(st); !code.empty()) text += ", Code : " + code;
        page.text(left + 4, line, "State Name", false, 7.8);
        page.text(left + 70, line, text, false, 7.8);
        line += 9.6;
    }
    y = line + 2;
    page.line(left, y, right, y, 0.4);
}

std::string state_code_of(const std::string& state) {
    const std::string key = lower(state);
    for (const StateCode& s : kPrintStateCodes)
        if (lower(s.name) == key) return s.code;
    return {};
}

std::string print_setting_or(Books& books, const std::string& key, const std::string& def) {
    std::string v = books.get_meta("prt." + key, def);
    return v.empty() ? def : v;
}

}  // namespace prt
