#pragma once
// Decoder for raw DEFLATE streams (RFC 1951, no zlib or gzip wrapper).
#include <cstddef>
#include <string>
#include <string_view>

namespace flate {

// Output bound used when the caller names none: 256 MiB.
inline constexpr std::size_t kDefaultMaxOutput = std::size_t{256} << 20;

// Decodes one raw DEFLATE stream into its bytes.
//
// expected_size is only a hint for the first reservation (0: four times the
// input size); the output grows beyond it as needed. max_output bounds the
// output whatever the stream or its container claims.
//
// Strict mode (lenient false): any damage throws std::runtime_error with a
// message beginning "damaged file":
//   "damaged file (deflate data ends early)"  the input ended while more bits were needed
//   "damaged file (bad block)"                block type 3
//   "damaged file"                            stored block cut off, repeat code 16 with no
//                                             previous length, code lengths running too far
//   "damaged file (bad deflate code)"         no symbol matched within 15 bits
//   "damaged file (bad length)"               literal/length symbol 286 or 287
//   "damaged file (bad distance)"             distance symbol 30 or 31
//   "damaged file (distance too far)"         a distance reaching before the output's start
//   "damaged file (data larger than expected)" the output would pass max_output
// Lenient mode: any such failure ends decoding quietly and the bytes decoded
// so far are the result (at most max_output bytes).
// Bytes after the final block are never used.
std::string inflate_raw(std::string_view input, std::size_t expected_size, bool lenient,
                        std::size_t max_output = kDefaultMaxOutput);

}  // namespace flate
