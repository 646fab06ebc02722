#pragma once
// The PDF reader's object model and tokenizer: `Obj` (one parsed object), the `Lexer` cursor,
// `next_token` that reads one object or keyword from a byte buffer, and the small accessors through
// which the rest of the reader reads dictionaries. The tokenizer never throws on malformed input.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pdf {

struct Doc;

// Kinds of `Obj::kind`.
enum Kind : int32_t {
    Null = 0,
    Bool = 1,
    Number = 2,
    String = 3,
    Name = 4,
    Array = 5,
    Dict = 6,
    Ref = 7,
    Keyword = 8,
};

struct Obj;
using ObjPtr = std::shared_ptr<Obj>;

// One parsed object. Containers own their elements; lookups hand out plain pointers that stay valid
// as long as the document (or the container) lives.
struct Obj {
    int32_t kind = Null;                    // one of Kind
    double num = 0;                         // a Number's value; a Bool's 1 or 0
    std::string str;                        // a String's raw bytes, a Name's decoded text, a Keyword's text
    std::vector<ObjPtr> items;              // an Array's elements, in order
    std::map<std::string, ObjPtr> entries;  // a Dict's entries, ordered by the key's bytes
    int32_t ref_num = 0;                    // a Ref's object number
    int32_t ref_gen = 0;                    // a Ref's generation
    bool is_stream = false;                 // a Dict followed by a stream body
    std::string stream;                     // that body, before any filter

    // The raw value under a key (a Ref stays a Ref), or null. Only for a Dict.
    const Obj* find(const std::string& key) const;
};

// An object with every field empty (kind Null), made with one allocation.
ObjPtr make_obj();

// The tokenizer's cursor: a byte buffer and an index into it.
struct Lexer {
    const std::string* data = nullptr;
    size_t pos = 0;

    Lexer() = default;
    Lexer(const std::string& buffer, size_t at = 0) : data(&buffer), pos(at) {}
    bool at_end() const { return pos >= data->size(); }
};

// Deepest nesting of arrays and dictionaries the tokenizer reads: an array or dictionary opened
// deeper than this ends the read as if the data had ended there.
inline constexpr int kMaxNesting = 256;

inline bool is_space(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
inline bool is_delimiter(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Moves over white space and comments (a comment runs from % to the next CR or LF).
void skip_space(Lexer& lx);
// Moves over the run of regular bytes at the index and returns it (empty when there is none).
std::string read_regular(Lexer& lx);
// Reads a hex string; the index is just past the opening <. Ends one byte past the > (or at the end).
ObjPtr read_hex_string(Lexer& lx);
// Reads one object or keyword; null only when the data ends before a token starts.
ObjPtr next_token(Lexer& lx);

// Dictionary look-ups through the document's references. Null, "" or the default when the object
// is not a Dict, the key is absent or the value has another kind.
const Obj* dict_get(Doc& doc, const Obj* dict, const std::string& key);
std::string dict_text(Doc& doc, const Obj* dict, const std::string& key);
double dict_number(Doc& doc, const Obj* dict, const std::string& key, double fallback);
// The number at an operand index, or 0 when it is missing or not a Number.
double num_at(const std::vector<ObjPtr>& operands, size_t index);

}  // namespace pdf
