// The live requests to TallyPrime and the reading of its company list: plain
// functions without state, so the list can be read on a job's thread.
#include "tally/live_request.h"

#include <stdexcept>

#include "app/utf16.h"
#include "tally/xml_read.h"
#include "tally/xml_write.h"

namespace tally {

// Builds the XML export requests sent to a running TallyPrime and reads the company list out of
// its answer. The three request builders all go through tally_export_request, which puts the text
// together as UTF-8 and converts it to UTF-16 once, at the end. tally_company_list sends its
// request through the caller's transport, decodes the answer and passes it to
// parse_tally_companies, which searches for literal tags instead of building an XML tree and takes
// its dates through tag_date.
std::u16string to_utf16(std::string_view utf8) { return to_wide(utf8); }

// The tail lands after the static variables but still inside DESC, which is where the company list
// request puts its inline TDL.
std::u16string tally_export_request(std::string_view type, std::string_view id, std::string_view statics,
                                    std::string_view tail) {
    std::string text = "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>";
    text += type;
    text += "</TYPE><ID>";
    text += id;
    text += "</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>";
    text += statics;
    text += "</STATICVARIABLES>";
    text += tail;
    text += "</DESC></BODY></ENVELOPE>";
    return to_utf16(text);
}

// The company name is escaped here because the envelope builder takes its parts as they are: an
// ampersand in a name would otherwise break the XML.
std::u16string tally_day_book_request(std::string_view company, int from, int to) {
    return tally_export_request("Data", "Day Book",
                                "<SVCURRENTCOMPANY>" + xml_escape(company) + "</SVCURRENTCOMPANY><SVFROMDATE>" +
                                    std::to_string(from) + "</SVFROMDATE><SVTODATE>" + std::to_string(to) +
                                    "</SVTODATE>",
                                "");
}

std::u16string tally_masters_request(std::string_view company) {
    return tally_export_request("Data", "List of Accounts",
                                "<SVCURRENTCOMPANY>" + xml_escape(company) +
                                    "</SVCURRENTCOMPANY><ACCOUNTTYPE>All Masters</ACCOUNTTYPE>",
                                "");
}

// The header's ID and the NAME of the inline collection must stay the same text, since the request
// asks by ID for the collection it defines itself. The fetched fields are the ones
// parse_tally_companies reads.
std::u16string tally_company_list_request() {
    return tally_export_request("Collection", "SZBCompanies", "",
                                "<TDL><TDLMESSAGE><COLLECTION NAME=\"SZBCompanies\"><TYPE>Company</TYPE>"
                                "<FETCH>NAME,STARTINGFROM,BOOKSFROM</FETCH></COLLECTION></TDLMESSAGE></TDL>");
}

std::vector<tally_live::Company> tally_company_list(const LiveTransport& transport) {
    const std::string text = decode_tally_text(transport(tally_company_list_request()));
    // The tag is searched without its closing bracket, so an envelope with attributes passes too.
    // An envelope without companies is no error and gives an empty list.
    if (text.find("<ENVELOPE") == std::string::npos)
        throw std::runtime_error("Tally did not answer with XML. Is this the Tally HTTP port?");
    return parse_tally_companies(text);
}

namespace {

// The raw NAME attribute with the five named entities decoded; every other
// reference (numeric ones too) stays as written.
std::string company_name_text(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // An ampersand with no semicolon after it is no reference and is copied as a plain
        // character.
        const std::size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos) {
            out += raw[i];
            continue;
        }
        // A zero from named_entity means the name is not one of the five; the reference is then
        // copied whole, with its ampersand and semicolon.
        if (const char named = named_entity(raw.substr(i + 1, semi - i - 1))) out += named;
        else out += raw.substr(i, semi - i + 1);
        i = semi;
    }
    return out;
}

}  // namespace

std::vector<tally_live::Company> parse_tally_companies(std::string_view text) {
    static constexpr std::string_view kMarker = "<COMPANY NAME=\"";
    std::vector<tally_live::Company> out;
    for (std::size_t at = text.find(kMarker); at != std::string_view::npos; at = text.find(kMarker, at)) {
        const std::size_t start = at + kMarker.size();
        const std::size_t quote = text.find('"', start);
        if (quote == std::string_view::npos) break;
        const std::size_t close = text.find("</COMPANY>", quote);
        if (close == std::string_view::npos) break;
        tally_live::Company c;
        c.name = company_name_text(text.substr(start, quote - start));
        // The slice ends at this company's closing tag, so a date missing here is not picked up
        // from the next company.
        const std::string_view body = text.substr(quote, close - quote);
        c.starting_from = tag_date(body, "STARTINGFROM");
        c.books_from = tag_date(body, "BOOKSFROM");
        if (c.books_from == 0) c.books_from = c.starting_from;
        if (!c.name.empty()) out.push_back(std::move(c));
        // Searching on from the closing tag moves past the marker just read, so the loop always
        // advances.
        at = close;
    }
    return out;
}

int tag_date(std::string_view text, std::string_view tag) {
    const std::size_t open = text.find("<" + std::string(tag));
    if (open == std::string_view::npos) return 0;
    const std::size_t gt = text.find('>', open);
    if (gt == std::string_view::npos) return 0;
    const std::size_t lt = text.find('<', gt);
    if (lt == std::string_view::npos) return 0;
    int value = 0, digits = 0;
    for (char ch : text.substr(gt + 1, lt - gt - 1)) {
        if (ch < '0' || ch > '9') continue;
        // Stopping at the ninth digit keeps the value within an int. Other characters are passed
        // over: "2026-04-01" gives 20260401, while "1-Apr-2026" has only five digits and gives 0.
        if (++digits > 8) return 0;
        value = value * 10 + (ch - '0');
    }
    return digits == 8 ? value : 0;
}

}  // namespace tally
