#pragma once
// The request side of the live link to a running TallyPrime: the three export
// requests the program sends to its HTTP XML port (the companies it has open,
// all masters of one company, the vouchers of one company for a date range),
// as UTF-16 text, and the reading of the company list from its answer.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tally_live {

// One company that TallyPrime reports as open.
struct Company {
    std::string name;       // the NAME attribute, entities decoded
    int starting_from = 0;  // STARTINGFROM (start of its financial year), yyyymmdd; 0 when absent
    int books_from = 0;     // BOOKSFROM, else starting_from; 0 when both are missing
};

}  // namespace tally_live

namespace tally {

// Sends one request to TallyPrime and gives its answer's raw bytes; throws
// std::runtime_error with the user's message when no usable answer came.
using LiveTransport = std::function<std::string(const std::u16string& request)>;

// Well-formed UTF-8 as UTF-16 code units (a character above U+FFFF as a pair).
std::u16string to_utf16(std::string_view utf8);

// The export envelope: type and id in the header, SVEXPORTFORMAT first among
// the static variables, then `statics` and `tail` as given (not escaped).
std::u16string tally_export_request(std::string_view type, std::string_view id, std::string_view statics,
                                    std::string_view tail);
// The vouchers of the company from `from` to `to` (yyyymmdd, both included).
std::u16string tally_day_book_request(std::string_view company, int from, int to);
// All masters of the company.
std::u16string tally_masters_request(std::string_view company);
// The companies open in TallyPrime (an inline collection of NAME,
// STARTINGFROM and BOOKSFROM).
std::u16string tally_company_list_request();

// Asks TallyPrime for its open companies through the transport. Throws the
// transport's own error, or "Tally did not answer with XML. Is this the Tally
// HTTP port?" when the answer holds no envelope.
std::vector<tally_live::Company> tally_company_list(const LiveTransport& transport);
// The COMPANY elements of a decoded answer, in order; a nameless one is
// skipped and one cut short ends the list.
std::vector<tally_live::Company> parse_tally_companies(std::string_view text);
// The eight digits inside the first element of the tag, as yyyymmdd; 0 when
// the element is missing or holds another number of digits.
int tag_date(std::string_view text, std::string_view tag);

}  // namespace tally
