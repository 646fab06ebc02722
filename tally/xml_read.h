#pragma once
// Reading Tally XML: bytes of a Tally file or answer (UTF-16LE, UTF-8 or 8-bit
// text) turned into UTF-8, character and entity references decoded, a light
// element tree, and the readers of Tally's value texts (amounts, quantities,
// rates, dates, Yes/No and the "Any"/"Not Applicable" placeholders).
// Hostile input is refused with a clear message before anything is read
// into the books: more than 1 GiB, a lone UTF-16 surrogate, a document type or
// entity declaration, nesting deeper than 256 elements.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// The most bytes a Tally file may have, and the deepest nesting of elements.
inline constexpr std::size_t kMaxTallyBytes = std::size_t{1} << 30;
inline constexpr int kMaxTallyDepth = 256;

// One element: its tag as written, the character data directly inside it
// (entity-decoded, pieces between children joined), its attributes and its
// child elements in document order.
struct XNode {
    std::string tag;
    std::string text;
    std::map<std::string, std::string> attrs;
    std::vector<std::unique_ptr<XNode>> nodes;

    // The child elements with exactly this tag, in order.
    std::vector<const XNode*> children(std::string_view tag) const;
    // The trimmed text of the first child with exactly this tag, or "".
    std::string child_text(std::string_view tag) const;
    // A Tally object's name: the NAME attribute, else the first NAME of the
    // first NAME.LIST, else the NAME child's text (all trimmed).
    std::string name() const;
};

// The bytes as UTF-8 without control characters other than tab, LF and CR.
// UTF-16LE is recognised by its mark or by two ASCII characters; 8-bit text
// that is not valid UTF-8 is read as Windows-1252. Throws for more than
// kMaxTallyBytes and for a lone surrogate (naming its byte offset).
std::string decode_tally_text(std::string_view bytes);
// decode_tally_text of the whole file; "Cannot open " + path when it cannot be read.
std::string read_tally_file(const std::string& path);
// The character of one of the five named entities (its name without "&" and
// ";"), or 0 for any other name.
char named_entity(std::string_view name);
// The text with &amp; &lt; &gt; &quot; &apos; and numeric references replaced,
// in one pass; unknown names stay as written.
std::string decode_entities(std::string_view text);
// Throws when the text holds a document type or entity declaration anywhere
// (before the root element, between messages, inside one, even in a comment:
// Tally writes none): the import reads only parts of a file as trees, so the
// whole text is looked at once before anything is read into the books.
void refuse_declarations(std::string_view text);
// Appends the elements found in text[pos, end) to the parent; pos ends after
// the parent's closing tag. Throws for a document type or entity declaration
// and for elements nested deeper than kMaxTallyDepth.
void parse_xml(std::string_view text, std::size_t& pos, std::size_t end, XNode& parent, int depth = 0);
// The whole text parsed under a nameless root element.
std::unique_ptr<XNode> parse_tally_xml(std::string_view text);

double read_tally_number(std::string_view text);
std::int64_t read_tally_paise(std::string_view text);
double read_tally_rate(std::string_view text);
double read_tally_qty(std::string_view text);
int read_tally_date(std::string_view text);
bool read_tally_yes(std::string_view text);
std::string read_tally_optional(std::string_view text);

}  // namespace tally
