#pragma once
// Reading the members of a ZIP archive held in memory.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace zip {

// Bounds on what one archive may expand to, whatever its directory claims.
struct Limits {
    std::size_t member = std::size_t{256} << 20;  // one member: 256 MiB
    std::size_t total = std::size_t{512} << 20;   // all members together: 512 MiB
};

// Member name (bytes as stored in the central directory) -> expanded bytes.
using Members = std::map<std::string, std::string>;

// Expands every stored (method 0) and deflated (method 8) member into memory.
// Members with another method, or whose header or data run past the end of
// the file, are left out. A later member of the same name replaces an earlier
// one. Check sums, encryption flags and ZIP64 fields are not read.
// Throws std::runtime_error:
//   "Not an Excel (.xlsx) file"                             shorter than 22 bytes
//   "Not an Excel (.xlsx) file (save it as Excel Workbook)" no end-of-central-directory record
//   "damaged Excel file"        a directory entry is cut off or unsigned, or a member's
//                               sizes disagree (directory, local header, expanded data)
//   "The workbook is too large to read"  a member or the whole passes `limits`
//   "damaged file ..."          a deflated member is broken
Members open_zip(std::string_view file, const Limits& limits = Limits());

}  // namespace zip
