/*
 * Turns the bytes of a ZIP archive into a map of expanded members, working from the directory at
 * the end of the file rather than from the front. The end record gives the directory's offset and
 * entry count; each entry then leads to a local header, whose sizes are compared before the data
 * is copied or inflated. One running total of expanded bytes spans the loop, so the limits hold
 * for the archive as a whole.
 */
#include "foundation/zip.h"

#include <cstdint>
#include <stdexcept>

#include "foundation/inflate.h"

namespace zip {
namespace {

// Little-endian fields; the caller has checked that they lie inside the data.
uint32_t u16(std::string_view d, uint64_t at) {
    // The casts stop a byte of 0x80 or more from sign-extending over the other half; bytes 34 12
    // give 0x1234.
    return static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t u32(std::string_view d, uint64_t at) {
    return u16(d, at) | (u16(d, at + 2) << 16);
}

bool has_signature(std::string_view d, uint64_t at, char kind_a, char kind_b) {
    return d[at] == 'P' && d[at + 1] == 'K' && d[at + 2] == kind_a && d[at + 3] == kind_b;
}

[[noreturn]] void damaged() { throw std::runtime_error("damaged Excel file"); }
[[noreturn]] void too_large() { throw std::runtime_error("The workbook is too large to read"); }

constexpr uint32_t kZip64Marker = 0xffffffffu;

}  // namespace

Members open_zip(std::string_view f, const Limits& limits) {
    const uint64_t size = f.size();
    if (size < 22) throw std::runtime_error("Not an Excel (.xlsx) file");

    // End-of-central-directory record: searched backwards, leaving room for
    // the longest archive comment.
    const uint64_t lowest = size > 65557 ? size - 65557 : 0;
    uint64_t eocd = size;
    // The first position tried is size - 22, the last where a whole record fits, so the fixed
    // fields read below stay inside the file.
    for (uint64_t at = size - 22 + 1; at-- > lowest;) {
        if (has_signature(f, at, 5, 6)) {
            eocd = at;
            break;
        }
    }
    if (eocd == size) throw std::runtime_error("Not an Excel (.xlsx) file (save it as Excel Workbook)");

    const uint32_t entries = u16(f, eocd + 10);
    // Held in 64 bits so that adding lengths to a 32-bit offset cannot wrap past the bounds
    // checks.
    uint64_t at = u32(f, eocd + 16);
    Members members;
    uint64_t expanded = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (at + 46 > size || !has_signature(f, at, 1, 2)) damaged();
        const uint32_t method = u16(f, at + 10);
        const uint64_t csize = u32(f, at + 20);
        const uint64_t usize = u32(f, at + 24);
        const uint64_t name_len = u16(f, at + 28);
        const uint64_t extra_len = u16(f, at + 30);
        const uint64_t comment_len = u16(f, at + 32);
        const uint64_t local = u32(f, at + 42);
        std::string name(f.substr(at + 46, std::min(name_len, size - (at + 46))));
        // Moved on before any skip below, so a member left out does not stall the walk.
        at += 46 + name_len + extra_len + comment_len;

        if (local + 30 > size || (method != 0 && method != 8)) continue;
        // The local header's own name and extra lengths are used, as they may differ from the
        // directory's.
        const uint64_t data = local + 30 + u16(f, local + 26) + u16(f, local + 28);
        if (data + csize > size) continue;

        // The local header repeats the sizes unless they follow the data
        // (flag bit 3: zeros here) or live in a ZIP64 field.
        const uint32_t local_flags = u16(f, local + 6);
        const uint32_t local_csize = u32(f, local + 18);
        const uint32_t local_usize = u32(f, local + 22);
        const bool deferred = (local_flags & 8) != 0 && local_csize == 0 && local_usize == 0;
        const bool zip64 = local_csize == kZip64Marker && local_usize == kZip64Marker;
        if (!deferred && !zip64 && (local_csize != csize || local_usize != usize)) damaged();

        // Checked before expanding: with the default limits, three members of 200 MiB stop at the
        // third, since 600 passes 512.
        if (usize > limits.member || expanded + usize > limits.total) too_large();
        std::string_view raw = f.substr(data, csize);
        std::string bytes;
        if (method == 0) {
            if (csize != usize) damaged();
            bytes.assign(raw);
        } else {
            // The directory's size is both the reservation and the bound.
            bytes = flate::inflate_raw(raw, usize, false, usize);
            if (bytes.size() != usize) damaged();
        }
        // Counts a member even when a later one of the same name replaces it.
        expanded += usize;
        members[std::move(name)] = std::move(bytes);
    }
    return members;
}

}  // namespace zip
