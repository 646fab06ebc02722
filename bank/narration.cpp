// What a statement row's narration says about its counterparty: the UPI and
// transfer patterns, the name offered for a new party, the party key that rules
// and the grouping of rows are keyed on, mobile numbers and the row's kind.
// Pure text operations; patterns and word sets are built once and only read.
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bank/match.h"
#include "bank/match_text.h"
#include "books/text_util.h"
#include "foundation/text.h"

namespace bank {

namespace {

// Turns the free text of a bank row into a party key, a display name, mobile numbers and a kind.
// party_key and narration_party_name lower-case the text once and try the exact UPI and transfer
// patterns first, behind a cheap substring test. After them the key falls back to an "@" id, a
// mobile number and then plain words, while the name falls back to the first usable piece between
// separators. row_kind works apart from these, on upper-cased text and the sign of the amount. The
// character tests are ASCII only, so bytes of other scripts never count as letters or digits.
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Tells a written name from a bare number: a pattern's name field holding "12345" has no letter,
// and narration_party_name then offers no name.
bool has_letter(std::string_view text) {
    for (char c : text)
        if (ascii_letter(c)) return true;
    return false;
}

// Characters of a UTF-8 text (bytes that do not continue a sequence).
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them and
    // they are not counted.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

const std::regex& upi_pattern() {
    // "UPI/DR/4123/ASHA K/YESB/asha.k@ybl" gives "ASHA K", "YESB" and "asha.k@ybl". The last group
    // runs to the next slash or the end of the text, so it may hold blanks.
    static const std::regex re(R"(UPI/(?:CR|DR)/\d+/([^/]+)/([A-Za-z]{4})/([^/]+))",
                               std::regex::ECMAScript | std::regex::icase);
    return re;
}

const std::regex& transfer_pattern() {
    // The groups come as bank, digits, name, which is not the order of NarrationParts. X+ takes a
    // mask of any length, so "XX4321" and "XXXX4321" give the same digits.
    static const std::regex re(R"((?:IMPS|NEFT|RTGS)/\w+/([A-Za-z]{2,6})-X+(\d{2,6})-([^/]+))",
                               std::regex::ECMAScript | std::regex::icase);
    return re;
}

// Words that never form part of a party name.
const std::set<std::string, std::less<>>& name_stop_words() {
    // Entries must be lower case, because name_word lower-cases a word before looking it up.
    static const std::set<std::string, std::less<>> words{
        "upi",      "neft",     "imps",     "rtgs",       "by",      "to",     "transfer", "trf",     "tfr",
        "cr",       "dr",       "dep",      "wdl",        "inb",     "p2a",    "p2m",      "mob",     "payment",
        "from",     "ph",       "paid",     "via",        "sent",    "using",  "the",      "bank",    "ltd",
        "limited",  "pvt",      "ref",      "no",         "utr",     "ach",    "nach",     "ecs",     "debit",
        "credit",   "ezy",      "pay",      "phone",      "ybl",     "axl",    "ibl",      "okaxis",  "oksbi",
        "okicici",  "okhdfcbank", "paytm",  "navi",       "pos",     "mespos", "set",      "self",    "cash",
        "at",       "atm",      "chq",      "of",         "india",   "state",  "baroda",   "punjab",  "national",
        "hdfc",     "icici",    "axis",     "kotak",      "sbi",     "upi/dr", "upi/cr",   "deposit", "withdrawal",
        "charges",  "chg",      "for",      "and",        "paym",    "payme",  "paymen",   "pa",      "withinbank",
        "within",   "bill",     "cmp",      "mandate",    "na",      "nyes",   "airp",     "yesb",    "utib",
        "sbin",     "barb",     "rmgb",     "indb",       "cnrb",    "pymt",   "rev",      "reversal"};
    return words;
}

// Words that never form part of a word key.
const std::set<std::string, std::less<>>& key_stop_words() {
    // Changing this list changes the keys word_key builds, and rules already stored under the old
    // keys would no longer be found. Words such as "hdfc" or "india", barred from names, may stand
    // in a key. std::less<> lets a string_view be looked up without a copy.
    static const std::set<std::string, std::less<>> words{
        "upi",  "neft", "imps",    "rtgs", "by",    "to",    "transfer", "trf",   "tfr",   "cr",  "dr",
        "dep",  "wdl",  "inb",     "p2a",  "p2m",   "mob",   "payment",  "from",  "ph",    "paid", "via",
        "sent", "using", "the",    "and",  "of",    "for",   "bank",     "ltd",   "limited", "pvt", "ref",
        "no",   "utr",  "ach",     "nach", "ecs",   "debit", "credit",   "ezy"};
    return words;
}

// Upper case at the start and after a blank or a full stop, lower case elsewhere.
std::string title_case(std::string_view text) {
    std::string out(text);
    // Looks back at the byte before, so "ASHA K.RAO" becomes "Asha K.Rao". Non-ASCII bytes pass
    // through unchanged.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = (i == 0 || out[i - 1] == ' ' || out[i - 1] == '.') ? ascii_upper(out[i]) : ascii_lower(out[i]);
    return out;
}

// A quick test that the pattern can occur at all, so rows without its marker
// never pay for a regular expression.
bool may_be_upi(std::string_view low) { return low.find("upi/") != std::string_view::npos; }
bool may_be_transfer(std::string_view low) { return contains_any(low, {"imps/", "neft/", "rtgs/"}); }

// The first occurrence of the pattern in the narration (cut first); false when none.
bool search_pattern(std::string_view narration, const std::regex& pattern,
                    std::match_results<std::string_view::const_iterator>& m) {
    const std::string_view text = pattern_text(narration);
    // The matches hold iterators into the caller's narration, not into a copy, so m must be read
    // while that text is still alive.
    return std::regex_search(text.begin(), text.end(), m, pattern);
}

bool parse_upi_low(std::string_view narration, std::string_view low, NarrationParts& out) {
    std::match_results<std::string_view::const_iterator> m;
    if (!may_be_upi(low) || !search_pattern(narration, upi_pattern(), m)) return false;
    out.name = trim(m[1].str());
    out.bank = m[2].str();
    // Lower-cased and cut at the "@", so "Asha.K@ybl" and "asha.k@okaxis" both give "asha.k" and
    // one person paying through two apps keeps one key.
    std::string id = lower(trim(m[3].str()));
    if (const auto at = id.find('@'); at != std::string::npos) id.resize(at);
    out.id = id;
    return true;
}

bool parse_transfer_low(std::string_view narration, std::string_view low, NarrationParts& out) {
    std::match_results<std::string_view::const_iterator> m;
    if (!may_be_transfer(low) || !search_pattern(narration, transfer_pattern(), m)) return false;
    out.name = trim(m[3].str());
    out.bank = m[1].str();
    // The fixed "xx" prefix marks the digits as an account ending, as in "xx4321".
    out.id = "xx" + m[2].str();
    return true;
}

// A word of a party name: letters, "&" and apostrophes, two or more of them,
// and no stop word.
bool name_word(std::string_view word) {
    if (word.size() < 2) return false;
    for (char c : word)
        if (!ascii_letter(c) && c != '&' && c != '\'') return false;
    return name_stop_words().count(lower(std::string(word))) == 0;
}

// The name of one piece of a narration, or empty.
std::string piece_name(std::string_view piece) {
    const std::string t = trim(piece);
    const std::size_t n = char_count(t);
    // Counted in characters, not bytes, so multi-byte text is not turned away early by the upper
    // bound.
    if (n < 4 || n > 160) return {};
    std::vector<std::string_view> collected;
    std::size_t start = 0;
    const std::string_view tv(t);
    // Runs one step past the end so that the last word is closed like the others.
    for (std::size_t i = 0; i <= tv.size(); ++i) {
        if (i < tv.size() && tv[i] != ' ' && tv[i] != '.') continue;
        const std::string_view word = tv.substr(start, i - start);
        start = i + 1;
        if (word.empty()) continue;
        // Words that do not qualify are skipped before the name begins and end it afterwards:
        // "PAYMENT FROM ASHA TRADERS 123" skips two stop words, collects ASHA and TRADERS and
        // stops at 123.
        if (name_word(word))
            collected.push_back(word);
        else if (!collected.empty())
            break;
    }
    // More than five words is taken as running text and gives no name at all, rather than a
    // shortened one.
    if (collected.empty() || collected.size() > 5) return {};
    std::size_t letters = 0;
    for (std::string_view w : collected) letters += w.size();
    // "A K RAO" fails here: the single letters are no name words, and RAO alone has three letters.
    if (letters < 4) return {};
    std::string name;
    for (std::string_view w : collected) {
        if (!name.empty()) name += ' ';
        std::string word = lower(std::string(w));
        word[0] = ascii_upper(word[0]);
        name += word;
    }
    return name.size() > 3 ? name : std::string();
}

// A UPI id found by its "@" in the lower-cased narration, or empty.
std::string at_sign_key(std::string_view low) {
    // Tries each "@" in turn, since an earlier one may lack a usable handle or domain.
    for (std::size_t at = low.find('@'); at != std::string_view::npos; at = low.find('@', at + 1)) {
        std::size_t begin = at;
        while (begin > 0) {
            const char c = low[begin - 1];
            if (!ascii_letter(c) && !ascii_digit(c) && c != '-' && c != '.' && c != '_') break;
            --begin;
        }
        std::size_t end = at + 1;
        while (end < low.size() && ascii_letter(low[end])) ++end;
        std::string handle(low.substr(begin, at - begin));
        const std::string_view domain = low.substr(at, end - at);
        // The domain still includes its "@", so it needs at least two letters after it; the handle
        // needs three characters.
        if (handle.size() <= 2 || domain.size() <= 2) continue;
        // Banks join fields with dashes, so only the last field is kept: "upi-1234-asha@ybl" gives
        // "asha@ybl". A last field of one or two characters is too short alone and keeps the one
        // before it: "upi-asha.k-99@okaxis" gives "asha.k-99@okaxis".
        if (const std::size_t dash = handle.rfind('-'); dash != std::string::npos) {
            if (handle.size() - dash - 1 > 2) {
                handle.erase(0, dash + 1);
            } else if (dash != 0) {
                // dash is not 0 here, so dash - 1 cannot wrap around.
                if (const std::size_t earlier = handle.rfind('-', dash - 1); earlier != std::string::npos)
                    handle.erase(0, earlier + 1);
            }
        }
        const std::size_t first = handle.find_first_not_of('-');
        handle.erase(0, first == std::string::npos ? handle.size() : first);
        // Checked again because the trimming may have shortened the handle; if so the search goes
        // on to the next "@".
        if (handle.size() > 2) return handle + std::string(domain);
    }
    return {};
}

// Up to three words of more than two letters that are no stop words.
std::string word_key(std::string_view low) {
    std::string key;
    int words = 0;
    std::size_t i = 0;
    // Stops at the third kept word: "upi payment to ravi kumar stores pune" gives "ravi kumar
    // stores".
    while (i < low.size() && words < 3) {
        if (!ascii_letter(low[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < low.size() && ascii_letter(low[i])) ++i;
        const std::string_view word = low.substr(begin, i - begin);
        if (word.size() <= 2 || key_stop_words().count(word) != 0) continue;
        if (!key.empty()) key += ' ';
        key += word;
        ++words;
    }
    return key;
}

}  // namespace

bool parse_upi_narration(std::string_view narration, NarrationParts& out) {
    return parse_upi_low(narration, lower(std::string(narration)), out);
}

bool parse_transfer_narration(std::string_view narration, NarrationParts& out) {
    return parse_transfer_low(narration, lower(std::string(narration)), out);
}

std::string narration_party_name(std::string_view narration) {
    const std::string low = lower(std::string(narration));
    // Cash withdrawals and interest have no counterparty, so they leave before their words could
    // be taken for a name.
    if (low.starts_with("atm") || contains_any(low, {"atm cash", "interest", "int.pd"})) return {};
    NarrationParts parts;
    if (parse_upi_low(narration, low, parts) || parse_transfer_low(narration, low, parts)) {
        // A matched pattern is final: a name field without letters gives no name, and the pieces
        // are not tried.
        if (parts.name.empty() || !has_letter(parts.name)) return {};
        return title_case(parts.name);
    }
    // The added slash closes the last piece, which would otherwise never reach piece_name.
    const std::string text = std::string(narration) + "/";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::string_view("*-/:;@|").find(text[i]) == std::string_view::npos) continue;
        std::string name = piece_name(std::string_view(text).substr(start, i - start));
        start = i + 1;
        // The first piece that yields a name wins: in "NEFT-HDFC0001-ASHA TRADERS" the first two
        // give nothing and the third gives "Asha Traders".
        if (!name.empty()) return name;
    }
    return {};
}

// Goes from the most specific evidence to the least. Learned rules are stored under these keys, so
// a change of order or format cuts rows off from the rules saved for them.
std::string party_key(std::string_view narration) {
    const std::string low = lower(std::string(narration));
    NarrationParts parts;
    // An id of three characters or fewer is too weak alone; the row then goes on to at_sign_key,
    // which keeps the domain.
    if (parse_upi_low(narration, low, parts) && parts.id.size() > 3) return parts.id;
    // Gives for example "asha traders xx4321", so namesakes with different account endings stay
    // apart.
    if (parse_transfer_low(narration, low, parts)) return lower(parts.name) + " " + parts.id;
    if (std::string key = at_sign_key(low); !key.empty()) return key;
    if (std::vector<std::string> phones = mobile_numbers(narration); !phones.empty()) return phones.front();
    return word_key(low);
}

std::string narration_upi_id(std::string_view narration) {
    std::string key = party_key(narration);
    // A key from the UPI pattern has lost its domain, so such a row gives empty here even when its
    // narration shows an "@".
    return key.find('@') != std::string::npos ? key : std::string();
}

std::vector<std::string> mobile_numbers(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!ascii_digit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && ascii_digit(text[i])) ++i;
        // Only whole digit runs are judged, so ten digits inside a longer reference number are not
        // mistaken for a mobile number. "919876543210" loses its 91 and gives "9876543210".
        const std::string_view run = text.substr(begin, i - begin);
        if (run.size() == 10 && run[0] >= '6')
            out.emplace_back(run);
        else if (run.size() == 12 && run.starts_with("91") && run[2] >= '6')
            out.emplace_back(run.substr(2));
    }
    return out;
}

bool mentions_upi(std::string_view narration) {
    return contains_any(bk::ascii_upper(narration), {"UPI", "@", "BHIM"});
}

std::string row_kind(const BankTxn& row) {
    const std::string u = bk::ascii_upper(row.narration);
    // A zero amount counts as money in.
    if (row.amount >= 0) {
        if (contains_any(u, {"LOAN DISB", "DISBURS", "LOAN CR", "LOAN A/C", "LN DISB"})) return "loan";
        if (contains_any(u, {"INT.PD", "INT PD", "INTEREST", "SB INT", "INT CR", "INT.CR"})) return "interest";
    } else {
        // Tested before charges, so "EMI BOUNCE CHARGE" is an "emi". The blanks and slashes around
        // EMI keep "PREMIUM" from matching.
        if (contains_any(u, {" EMI", "EMI ", "/EMI", "EMI/", "LOAN", "LN REPAY", "NACH", "ACH D", "ACH/", "ECS",
                             "BAJAJ FIN", "FINANCE", "FINSERV", "HOME FIN", "AUTO DEBIT"}))
            return "emi";
        if (contains_any(u, {"CHG", "CHARGE", "SMS ALERT", "ALRT", "COMMISSION", " FEE", "FEES", "AMC", "MIN BAL",
                             "MINBAL", "NON MAINT", "DEBIT CARD", "DCARD", "ANNUAL", "CHQ BOOK", "CHEQUE BOOK",
                             "GST ON", "IGST ON", "SERVICE TAX", "PENAL", "RETURN CHG", "INSUFF"}))
            return "charges";
    }
    if (contains_any(u, {"ATM WDL", "ATW/", "NWD/", "CASH DEP", "BY CASH", "CASH WDL", "CAM/", "SELF"})) return "cash";
    // CASH alone is not enough: "UPI CASHBACK" has none of the other words and goes on to become
    // "upi".
    if (u.find("CASH") != std::string::npos && contains_any(u, {"ATM", "WDL", "WITHDRAW", "DEP"})) return "cash";
    if (mentions_upi(row.narration)) return "upi";
    return {};
}

}  // namespace bank
