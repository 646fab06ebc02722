// Company print name, company lines, report heading and page start, the
// invoice party box, the GST state code table of printed documents, the logo
// picture and print settings with a caller's default.
#include "print/layouts/company_blocks.h"

#include "foundation/text.h"
#include "print/layouts/text.h"
#include "print/settings/print_settings.h"

namespace prt {

namespace {

// Supplies the company, party and setting texts that printed documents open with, and draws the
// report heading and the party box. The drawing functions take y by reference, move it down past
// what they drew and leave it where the caller goes on. report_page_start uses
// report_company_heading for the first page, which in turn takes its name from company_print_name.
// company_lines and party_block look up the code after a state's name through state_code_of, in
// the table below. The logo is kept as Base64 text in the company's settings and decoded on each
// call.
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

// A mailing name of blanks alone counts as missing; any other is returned as stored, with its
// outer blanks.
std::string company_print_name(const Books& books) {
    const CompanyInfo& c = books.company;
    return trim(c.mailing).empty() ? c.name : c.mailing;
}

std::vector<CompanyLine> company_lines(Books& books) {
    const CompanyInfo& c = books.company;
    std::vector<CompanyLine> out;
    out.push_back({c.mailing.empty() ? c.name : c.mailing, true});
    // City and pin hang on the address: with an empty address neither is printed, even when filled
    // in.
    if (print_setting_on(books, "co_addr") && !c.address.empty()) {
        std::string line = c.address;
        if (!c.city.empty()) line += ", " + c.city;
        if (!c.pin.empty()) line += ", " + c.pin;
        out.push_back({line, false});
    }
    // GSTIN and state have no print setting of their own; they appear whenever they are filled in.
    if (!c.gstin.empty()) out.push_back({"GSTIN/UIN: " + c.gstin, false});
    if (!c.state.empty()) {
        std::string line = "State Name : " + c.state;
        if (std::string code = state_code_of(c.state); !code.empty()) line += ", Code : " + code;
        out.push_back({line, false});
    }
    if (print_setting_on(books, "co_contact")) {
        if (!c.phone.empty()) out.push_back({"Contact : " + c.phone, false});
        if (!c.email.empty()) out.push_back({"E-Mail : " + c.email, false});
    }
    return out;
}

// Each line moves y only when it is printed, so missing details leave no gap. From y = 46 the name
// takes it to 60, the address line to 71 and the GSTIN and phone line to 82.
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

void report_page_start(Page& page, const Books& books, bool first, int& page_count, double& y,
                       bool company_heading, const std::string& title,
                       const std::string& subtitle) {
    // The page has to begin before anything is drawn on it. Whatever y the caller held is dropped
    // for 46. With all three heading lines and a subtitle it runs 82, 86, 99, 111 and ends at 115.
    page.begin_page();
    ++page_count;
    y = 46;
    if (first && company_heading) {
        report_company_heading(page, books, y);
        y += 4;
    }
    const double x = 36, w = page.width - 72;
    text_in_box(page, x, y, w, title, true, 11.5, kAlignCentre);
    y += 13;
    if (!subtitle.empty()) {
        text_in_box(page, x, y, w, subtitle, false, 8.5, kAlignCentre);
        y += 12;
    }
    y += 4;
}

void party_block(Page& page, double left, double right, double& y, bool show_address, bool show_gst,
                 const std::string& label, const std::string& name, const std::string& address,
                 const std::string& gstin, const std::string& state) {
    // Switched-off details become empty strings, which the checks below already leave out. The
    // references keep the temporaries alive to the end of the function.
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

// The whole name must match: "delhi" gives 07, but "Delhi " with a blank at the end gives nothing,
// so callers trim where the input may carry blanks.
std::string state_code_of(const std::string& state) {
    const std::string key = lower(state);
    for (const StateCode& s : kPrintStateCodes)
        if (lower(s.name) == key) return s.code;
    return {};
}

std::string base64_decode(const std::string& text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else continue;
        // Each character adds six bits and a byte leaves as soon as eight are waiting. For "TWFu",
        // T (19) and W (22) make 1238 with 12 bits; shifted right by 4 that is 77, the letter M,
        // and 4 bits stay for the next byte. Bits left over at the end are dropped.
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

std::string logo_bytes(Books& books) {
    if (!print_setting_on(books, "logo_show")) return {};
    return base64_decode(books.get_meta("prt.logo", ""));
}

// The second test is for a key stored with an empty value, for which get_meta need not fall back
// to def.
std::string print_setting_or(Books& books, const std::string& key, const std::string& def) {
    std::string v = books.get_meta("prt." + key, def);
    return v.empty() ? def : v;
}

}  // namespace prt
