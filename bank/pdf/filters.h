#pragma once
// The PDF reader's stream filters: Flate (through the foundation's DEFLATE decoder), LZW, ASCII85,
// ASCIIHex and the PNG predictors, chained by `decode_stream` (declared in doc.h). Damaged data
// gives what could be decoded; an unsupported filter gives nothing; a stream or a file that would
// decode to more than the bounds below is refused with kTooLarge.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/pdf/doc.h"

namespace pdf {

// Most bytes one stream may decode to (after every filter of its chain), and most bytes all the
// streams of one file may decode to together. Bank statements stay far below both; a Flate or LZW
// bomb reaches them after a few milliseconds and is refused instead of filling memory.
inline constexpr std::size_t kMaxStreamDecoded = std::size_t{32} << 20;
inline constexpr uint64_t kMaxFileDecoded = uint64_t{256} << 20;

// Undoes a PNG predictor (Predictor 10 and above) as the parameters dictionary asks; any other
// parameters give the data back unchanged. Parameters that make the row length negative or larger
// than the data give an empty result.
std::string apply_predictor(std::string_view data, const Obj* params);

// The LZW string table: entry k is the string of code k, kept as its last byte, its first byte,
// its length and the code of the string without its last byte (so adding an entry costs the same
// whatever its length). Codes 256 (clear) and 257 (end) are empty placeholders.
struct LzwEntry {
    int prefix = -1;          // code of the string less its last byte, -1 for a single byte
    unsigned char last = 0;   // the string's last byte
    unsigned char first = 0;  // the string's first byte
    uint32_t length = 0;      // bytes in the string (0 for the placeholders)
};
using LzwTable = std::vector<LzwEntry>;

// Most entries the LZW table takes; codes are at most 12 bits wide, so later strings could not be
// named anyway, and the table stops growing there.
inline constexpr std::size_t kLzwMaxEntries = 4096;

// Refills the table with the 256 single bytes and the two placeholders.
void lzw_reset(LzwTable& table);

// The single filters. max_output bounds the result: a stream that would decode to more throws
// std::runtime_error(kTooLarge).
std::string flate_decode(std::string_view data, std::size_t max_output);
std::string lzw_decode(std::string_view data, int early_change, std::size_t max_output);
std::string ascii85_decode(std::string_view data);
std::string ascii_hex_decode(const std::string& data);

}  // namespace pdf
