#pragma once
// A small JSON model: a plain tree value, a reader over UTF-8 text and a compact writer.
//
// Numbers are never converted: the reader keeps a number's text exactly as it stood in
// the input and the writer puts it back unchanged, so identifiers, amounts and revision
// counters of any length pass through without loss. Callers convert when they need to.
//
// Reader failures throw std::runtime_error with a message starting "JSON: ".
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct Json {
    // Values of `type`.
    static constexpr int Null = 0;
    static constexpr int Bool = 1;
    static constexpr int Number = 2;
    static constexpr int String = 3;
    static constexpr int Array = 4;
    static constexpr int Object = 5;

    int type = Null;
    bool flag = false;  // the value of a bool
    std::string text;   // a number's text as read, or a string's decoded bytes (may hold zero bytes)
    std::vector<Json> items;                              // array elements, in order
    std::vector<std::pair<std::string, Json>> members;    // object members, in order; duplicates kept

    Json() = default;
    Json(const Json& o) = default;
    Json(Json&& o) noexcept;  // leaves `o` with an empty text and empty lists
    Json& operator=(const Json& o);
    Json& operator=(Json&& o) noexcept;
    ~Json() = default;

    // The value of the first member whose key equals `key` byte for byte; a shared
    // null value when there is none (always so for values other than objects).
    const Json& get(std::string_view key) const;

    // A number's or a string's text; "true"/"false" for a bool; `def` for null,
    // arrays and objects.
    std::string as_text(std::string_view def = {}) const;
};

// Parses UTF-8 text in [pos, end). Does not own the text.
struct JsonReader {
    // Arrays and objects nested deeper than this fail with "JSON: nesting too deep", so
    // that outside input cannot exhaust the stack while reading, copying or destroying.
    static constexpr int max_depth = 512;

    const char* pos;
    const char* end;
    int depth = 0;  // arrays and objects currently open

    JsonReader(const char* begin, const char* finish) : pos(begin), end(finish) {}
    explicit JsonReader(std::string_view text) : pos(text.data()), end(text.data() + text.size()) {}
    // The text must outlive the reader: reading a temporary string is refused.
    template <class S>
        requires std::is_same_v<S, std::string>
    JsonReader(S&&) = delete;

    // Moves past spaces, tabs, line feeds and carriage returns; returns the new position.
    const char* skip_ws();
    // Skips white space and parses one value; the position ends just after it.
    Json value();
    // Parses a quoted string at the position (no white space skipped); returns its bytes.
    std::string string();

private:
    void read_value(Json& out);
    void read_string(std::string& out);
    void read_array(Json& out);
    void read_object(Json& out);
};

// Parses a whole text as one value; bytes other than white space after it fail with
// "JSON: trailing data".
Json json_parse(std::string_view text);

// Appends the value's compact JSON text (no spaces, no line breaks).
void json_write(std::string& out, const Json& value);

// Appends `text` as a quoted JSON string.
void json_write_string(std::string& out, std::string_view text);

// Throws std::runtime_error("JSON: " + message).
[[noreturn]] void json_fail(const std::string& message);
