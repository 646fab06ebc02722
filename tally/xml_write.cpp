// The shared texts of the Tally export documents: escaping, amounts, numbers,
// quantities, the envelope, the message wrapper and the GST rate block.
#include "tally/xml_write.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "books/books.h"

namespace tally {

// For callers that need a string of their own; append_escaped saves the copy when a buffer already
// exists.
std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

// With both kinds of quotes replaced, the result fits attribute values as well as element text.
// Other bytes pass unchanged, so UTF-8 stays intact. Text that is already escaped gets escaped a
// second time, so call it once per value.
void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

// The value is not escaped: pass fixed text, numbers, or text escaped before.
std::string xml_element(std::string_view tag, std::string_view value) {
    std::string out;
    // Five more characters for the two pairs of angle brackets and the slash.
    out.reserve(tag.size() * 2 + value.size() + 5);
    append_element(out, tag, value, false);
    return out;
}

void append_element(std::string& out, std::string_view tag, std::string_view value, bool escape) {
    out += '<';
    out += tag;
    out += '>';
    if (escape)
        append_escaped(out, value);
    else
        out += value;
    out += "</";
    out += tag;
    out += '>';
}

// Turns the sign: the books' 12345 paise become "-123.45" and -5 becomes "0.05". Zero has no sign
// and gives "0.00".
std::string tally_amount(std::int64_t paise) {
    // The magnitude as unsigned, so the lowest int64 has one too.
    const std::uint64_t a = paise < 0 ? 0 - static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", paise > 0 ? "-" : "", static_cast<unsigned long long>(a / 100),
                  static_cast<unsigned long long>(a % 100));
    return buf;
}

std::string tally_number(double value) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%.4f", value);
    // A value too large for the buffer is cut where the buffer ends, as the
    // fixed-size text always was.
    std::string s(buf, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
    // Zeros are removed only while the text has a point: "12.5000" becomes "12.5", and "100.0000"
    // loses zeros and point but keeps "100". Without this condition the zeros of whole numbers
    // would go too.
    while (s.find('.') != std::string::npos) {
        const char last = s.back();
        if (last == '0') {
            s.pop_back();
            continue;
        }
        if (last == '.') s.pop_back();
        break;
    }
    return s;
}

namespace {

// An unknown item or unit gives an empty symbol, so the quantity is still written.
std::string unit_symbol_of(const Books& books, std::int64_t item_id) {
    const StockItem* item = books.item_by_id(item_id);
    if (!item) return {};
    const Unit* unit = books.unit_by_id(item->unit);
    return unit ? unit->symbol : std::string();
}

}  // namespace

// Looks up and escapes the symbol on each call. VoucherWriter has the symbol at hand and calls
// tally_quantity_text directly.
std::string tally_quantity(const Books& books, std::int64_t item_id, double qty) {
    return tally_quantity_text(qty, xml_escape(unit_symbol_of(books, item_id)));
}

// Gives " 10 Nos" with the leading blank, which read_tally_qty reads back as 10. The symbol must
// come escaped, since the result goes into an element as it is.
std::string tally_quantity_text(double qty, std::string_view escaped_symbol) {
    std::string out = " " + tally_number(qty) + " ";
    out += escaped_symbol;
    return out;
}

// Only the company name is escaped here. The body must be finished XML messages, and the report
// name is copied as given.
std::string tally_import_envelope(std::string_view report_name, std::string_view company_name, std::string_view body) {
    std::string out;
    out.reserve(body.size() + 400);
    out += "<ENVELOPE>\n<HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>\n<BODY><IMPORTDATA>\n"
           "<REQUESTDESC><REPORTNAME>";
    out += report_name;
    out += "</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>";
    out += xml_escape(company_name);
    out += "</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>\n<REQUESTDATA>\n";
    out += body;
    out += "</REQUESTDATA>\n</IMPORTDATA></BODY>\n</ENVELOPE>\n";
    return out;
}

// The element must be complete, escaped XML. VoucherWriter writes the same wrapper straight into
// its buffer, which spares a copy of each voucher.
std::string tally_message(std::string_view element) {
    std::string out;
    out.reserve(element.size() + 64);
    out += "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n";
    out += element;
    out += "\n</TALLYMESSAGE>\n";
    return out;
}

std::string tally_gst_details(double rate, int applicable_from) {
    std::string out = "<GSTDETAILS.LIST>";
    out += xml_element("APPLICABLEFROM", std::to_string(applicable_from));
    out += xml_element("CALCULATIONTYPE", "On Value");
    out += xml_element("TAXABILITY", "Taxable");
    out += "<STATEWISEDETAILS.LIST>";
    // xml_element leaves the reference "&#4;" as it stands; escaping would turn it into
    // "&amp;#4;", which is plain text.
    out += xml_element("STATENAME", "&#4; Any");
    // The central and state heads each take half of the rate and IGST the whole: a rate of 18
    // gives 9, 9 and 18.
    const std::pair<const char*, double> heads[] = {{"CGST", rate * 0.5}, {"SGST/UTGST", rate * 0.5}, {"IGST", rate}};
    for (const auto& [head, r] : heads) {
        out += "<RATEDETAILS.LIST>";
        out += xml_element("GSTRATEDUTYHEAD", head);
        out += xml_element("GSTRATEVALUATIONTYPE", "Based on Value");
        out += xml_element("GSTRATE", tally_number(r));
        out += "</RATEDETAILS.LIST>";
    }
    out += "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>";
    return out;
}

// Works byte by byte, so "A & B Ltd." becomes "A___B_Ltd_", and a character of three UTF-8 bytes
// becomes three underscores. Different company names can therefore give the same stem, and an
// empty name stays empty.
std::string tally_file_stem(std::string_view company_name) {
    std::string stem(company_name);
    for (char& c : stem) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) c = '_';
    }
    return stem;
}

}  // namespace tally
