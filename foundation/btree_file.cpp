// Pages, cells and records of a closed SQLite file read by hand (see
// btree_file.h): every length and page number taken from the file is
// checked against the page it sits on before it is used.
#include "foundation/btree_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace db {

namespace {

std::uint32_t get16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

std::uint32_t get32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// SQLite's variable-length integer at p: how many bytes it takes (at most
// nine), or 0 when it runs past end.
std::size_t get_varint(const unsigned char* p, const unsigned char* end, std::uint64_t& value) {
    std::uint64_t v = 0;
    for (std::size_t n = 0; n < 9; ++n) {
        if (p + n >= end) return 0;
        if (n == 8) {
            value = (v << 8) | p[n];
            return 9;
        }
        v = (v << 7) | (p[n] & 0x7f);
        if (!(p[n] & 0x80)) {
            value = v;
            return n + 1;
        }
    }
    return 0;
}

// Page types, as the first byte of a b-tree page's header gives them.
constexpr unsigned char kIndexInterior = 2, kTableInterior = 5, kIndexLeaf = 10, kTableLeaf = 13;

// A b-tree deeper than this is a loop in a damaged file.
constexpr std::size_t kMostDepth = 64;

}  // namespace

PageFile::PageFile(const std::string& path, std::uint32_t page_size, std::uint32_t reserved, std::uint32_t page_count)
    : path_(path), page_size_(page_size), usable_(page_size - reserved), page_count_(page_count) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

PageFile::~PageFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool PageFile::read(std::uint32_t page, unsigned char* into) const {
    if (ready_ && !ready_(page)) return false;
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    const auto at = static_cast<off_t>(page - 1) * page_size_;
    std::size_t done = 0;
    while (done < page_size_) {
        const ssize_t n = ::pread(fd_, into + done, page_size_ - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool decode_record(const unsigned char* data, std::size_t size, std::size_t most, std::vector<RecordValue>& out,
                   bool whole) {
    out.clear();
    if (size == 0) return false;
    const unsigned char* end = data + size;
    std::uint64_t header = data[0];
    std::size_t at = 1;
    if (header >= 0x80) {
        at = get_varint(data, end, header);
        if (at == 0) return false;
    }
    if (header > size || header < at) return false;
    std::uint64_t body = header;
    // The size of the values of each serial type below 12 (10 and 11 are
    // not used).
    static constexpr unsigned char kLengths[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    while (at < header && out.size() < most) {
        std::uint64_t serial = data[at];
        if (serial < 0x80) {
            ++at;
        } else {
            const std::size_t n = get_varint(data + at, data + header, serial);
            if (n == 0) return false;
            at += n;
        }
        RecordValue& v = out.emplace_back();
        if (serial >= 12) {
            const std::uint64_t length = (serial - 12) / 2;
            if (length > size - body) return false;
            v.type = serial & 1 ? SQLITE_TEXT : SQLITE_BLOB;
            v.s = std::string_view(reinterpret_cast<const char*>(data + body), static_cast<std::size_t>(length));
            body += length;
            continue;
        }
        if (serial == 10 || serial == 11) return false;
        const std::uint64_t length = kLengths[serial];
        if (length > size - body) return false;
        const unsigned char* p = data + body;
        body += length;
        if (serial == 0) continue;  // NULL, as made
        if (serial == 8 || serial == 9) {
            v.type = SQLITE_INTEGER;
            v.i = static_cast<std::int64_t>(serial - 8);
            continue;
        }
        // Big-endian, two's complement for integers; IEEE 754 for a real.
        std::uint64_t bits = (p[0] & 0x80) && serial != 7 ? ~std::uint64_t{0} : 0;
        for (std::uint64_t k = 0; k < length; ++k) bits = (bits << 8) | p[k];
        if (serial == 7) {
            v.type = SQLITE_FLOAT;
            std::memcpy(&v.d, &bits, sizeof v.d);
        } else {
            v.type = SQLITE_INTEGER;
            v.i = static_cast<std::int64_t>(bits);
        }
    }
    if (!whole) return true;
    while (at < header) {
        std::uint64_t serial = 0;
        const std::size_t n = get_varint(data + at, data + header, serial);
        if (n == 0 || serial == 10 || serial == 11) return false;
        at += n;
        const std::uint64_t length = serial >= 12 ? (serial - 12) / 2 : kLengths[serial];
        if (length > size - body) return false;
        body += length;
    }
    return body == size;
}

TreeWalk::TreeWalk(const PageFile& file, std::vector<std::uint32_t>& pages, const std::atomic<bool>& stop)
    : file_(file), pages_(pages), stop_(stop), seen_(file.page_count() + std::size_t{1}, false),
      overflow_(file.page_size()) {}

// Marks a page met; a finding when it cannot be.
std::string TreeWalk::take(std::uint32_t page) {
    if (page < 1 || page > file_.page_count()) return "invalid page number " + std::to_string(page);
    if (seen_[page]) return "2nd reference to page " + std::to_string(page);
    seen_[page] = true;
    pages_.push_back(page);
    return {};
}

// The entry of the cell at `cell` on a leaf page (or, of an index, any
// page past its child pointer), its record put together from its overflow
// pages when it does not fit on the page.
std::string TreeWalk::cell_entry(const unsigned char* cell, const unsigned char* end, std::uint32_t page,
                                 TreeEntry& entry) {
    auto malformed = [page] { return "malformed cell on page " + std::to_string(page); };
    std::uint64_t size = 0;
    std::size_t n = get_varint(cell, end, size);
    if (n == 0) return malformed();
    cell += n;
    if (table_) {
        std::uint64_t rowid = 0;
        n = get_varint(cell, end, rowid);
        if (n == 0) return malformed();
        cell += n;
        entry.rowid = static_cast<std::int64_t>(rowid);
    }
    const std::uint64_t usable = file_.usable();
    const std::uint64_t most_local = table_ ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const std::uint64_t least_local = (usable - 12) * 32 / 255 - 23;
    if (size <= most_local) {
        if (size > static_cast<std::uint64_t>(end - cell)) return malformed();
        entry.data = cell;
        entry.size = static_cast<std::size_t>(size);
        return {};
    }
    if (size > 0x7fffffff) return malformed();
    std::uint64_t local = least_local + (size - least_local) % (usable - 4);
    if (local > most_local) local = least_local;
    if (local + 4 > static_cast<std::uint64_t>(end - cell)) return malformed();
    spill_.assign(cell, cell + local);
    std::uint32_t next = get32(cell + local);
    while (spill_.size() < size) {
        if (std::string found = take(next); !found.empty()) return found;
        if (!file_.read(next, overflow_.data())) return "cannot read page " + std::to_string(next);
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size - spill_.size(), usable - 4));
        spill_.insert(spill_.end(), overflow_.begin() + 4, overflow_.begin() + 4 + static_cast<std::ptrdiff_t>(part));
        next = get32(overflow_.data());
    }
    if (next != 0) return "overflow list too long on page " + std::to_string(page);
    entry.data = spill_.data();
    entry.size = spill_.size();
    return {};
}

std::string TreeWalk::list_pages(std::uint32_t root) {
    if (root >= 1 && root <= file_.page_count() && file_.read(root, overflow_.data())) {
        const unsigned char type = overflow_[root == 1 ? 100 : 0];
        table_ = type == kTableLeaf || type == kTableInterior;
    }
    return walk(root, table_, [](const TreeEntry&) { return std::string(); });
}

// The cells and free blocks of a page, each inside the page's cell area
// and apart, and the bytes between them as many as its header counts.
std::string TreeWalk::page_finding(const unsigned char* buf, std::uint32_t page, std::size_t header, bool leaf,
                                   std::size_t cells) {
    const std::string on_page = " on page " + std::to_string(page);
    const std::uint32_t usable = file_.usable();
    std::uint32_t content = get16(buf + header + 5);
    if (content == 0) content = 65536;
    const std::size_t pointers = header + (leaf ? 8 : 12);
    if (content < pointers + 2 * cells || content > usable) return "malformed page header" + on_page;
    const std::uint64_t most_local = table_ && leaf ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const std::uint64_t least_local = (usable - 12) * 32 / 255 - 23;
    const unsigned char* end = buf + usable;
    spans_.clear();
    for (std::size_t c = 0; c < cells; ++c) {
        const std::uint32_t at = get16(buf + pointers + 2 * c);
        if (at < content || at > usable - 4) return "Offset " + std::to_string(at) + " out of range" + on_page;
        // The cell's bytes: its child page, its lengths, and its record as far
        // as it is kept on the page (with the first overflow page's number).
        const unsigned char* p = buf + at + (leaf ? 0 : 4);
        std::uint64_t size = 0, key = 0;
        std::size_t n = 0;
        if (!(table_ && !leaf)) {
            n = get_varint(p, end, size);
            if (n == 0) return "Extends off end of page" + on_page;
            p += n;
        }
        if (table_) {
            n = get_varint(p, end, key);
            if (n == 0) return "Extends off end of page" + on_page;
            p += n;
        }
        std::uint64_t length = static_cast<std::uint64_t>(p - (buf + at));
        if (!(table_ && !leaf)) {
            if (size <= most_local) {
                length = std::max<std::uint64_t>(length + size, 4);
            } else {
                std::uint64_t local = least_local + (size - least_local) % (usable - 4);
                if (local > most_local) local = least_local;
                length += local + 4;
            }
        }
        if (at + length > usable) return "Extends off end of page" + on_page;
        spans_.push_back(std::uint64_t{at} << 32 | (at + length - 1));
    }
    std::uint32_t block = get16(buf + header + 1);
    while (block != 0) {
        if (block > usable - 4) return "Freeblock offset " + std::to_string(block) + " out of range" + on_page;
        const std::uint32_t size = get16(buf + block + 2);
        if (size < 4 || block + size > usable) return "Freeblock extends off end of page" + on_page;
        spans_.push_back(std::uint64_t{block} << 32 | (block + size - 1));
        const std::uint32_t next = get16(buf + block);
        if (next != 0 && next <= block + size) return "Freeblocks out of order" + on_page;
        block = next;
    }
    // Each byte of the cell area used once at most, marked in a bitmap of
    // the page; the bytes left over are the fragments.
    used_.assign((usable + 63) / 64, 0);
    std::uint64_t taken = 0;
    bool apart = true;
    for (const std::uint64_t span : spans_) {
        const std::uint64_t first = span >> 32, last = span & 0xffffffffu;
        if (first < content) {
            apart = false;
            break;
        }
        for (std::uint64_t word = first / 64; word <= last / 64; ++word) {
            const std::uint64_t from = word == first / 64 ? first % 64 : 0, to = word == last / 64 ? last % 64 : 63;
            const std::uint64_t bits = (to == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1) &
                                       ~((std::uint64_t{1} << from) - 1);
            if (used_[word] & bits) apart = false;
            used_[word] |= bits;
        }
        if (!apart) break;
        taken += last - first + 1;
    }
    if (apart) {
        const std::uint64_t fragments = usable - content - taken;
        if (fragments == buf[header + 7]) return {};
        return "Fragmentation of " + std::to_string(fragments) + " bytes reported as " +
               std::to_string(buf[header + 7]) + on_page;
    }
    // Bytes used twice: the spans in order tell the first of them. The
    // cells mostly lie from the end of the page backwards, the free blocks
    // in order (as checked above): sorted at little cost.
    const auto blocks = spans_.begin() + static_cast<std::ptrdiff_t>(cells);
    if (!std::is_sorted(spans_.begin(), blocks)) {
        std::reverse(spans_.begin(), blocks);
        if (!std::is_sorted(spans_.begin(), blocks)) std::sort(spans_.begin(), blocks);
    }
    std::inplace_merge(spans_.begin(), blocks, spans_.end());
    std::uint64_t last = content - 1, fragments = 0;
    for (const std::uint64_t span : spans_) {
        const std::uint64_t first = span >> 32;
        if (first <= last) return "Multiple uses for byte " + std::to_string(first) + " of page " + std::to_string(page);
        fragments += first - last - 1;
        last = span & 0xffffffffu;
    }
    fragments += usable - last - 1;
    if (fragments != buf[header + 7])
        return "Fragmentation of " + std::to_string(fragments) + " bytes reported as " +
               std::to_string(buf[header + 7]) + on_page;
    return {};
}

std::string TreeWalk::walk_page(std::uint32_t page, std::size_t depth) {
    if (stop_.load(std::memory_order_relaxed)) return "interrupted";
    if (depth > kMostDepth) return "b-tree too deep at page " + std::to_string(page);
    if (std::string found = take(page); !found.empty()) return found;
    if (levels_.size() <= depth) levels_.emplace_back(file_.page_size());
    // The level's buffer stays put while the pages below it are read.
    unsigned char* buf = levels_[depth].data();
    if (!file_.read(page, buf)) return "cannot read page " + std::to_string(page);
    const std::size_t header = page == 1 ? 100 : 0;
    const unsigned char type = buf[header];
    const bool leaf = type == kTableLeaf || type == kIndexLeaf;
    if (table_ ? type != kTableLeaf && type != kTableInterior : type != kIndexLeaf && type != kIndexInterior)
        return "wrong kind of page " + std::to_string(page);
    const std::size_t cells = get16(buf + header + 3);
    const std::size_t pointers = header + (leaf ? 8 : 12);
    const unsigned char* end = buf + file_.usable();
    if (pointers + 2 * cells > file_.usable()) return "malformed page " + std::to_string(page);
    if (check_) {
        if (std::string found = page_finding(buf, page, header, leaf, cells); !found.empty()) return found;
        if (leaf && any_leaf_ && depth != leaf_depth_) return "Child page depth differs on page " + std::to_string(page);
        if (leaf) leaf_depth_ = depth;
        any_leaf_ = any_leaf_ || leaf;
    }
    // A table's keys in order: a rowid above every key before it, an
    // interior page's key at least every rowid to its left.
    auto in_order = [&](std::int64_t key, bool rowid) -> std::string {
        if (any_key_ && (rowid ? key <= last_key_ : key < last_key_))
            return "Rowid " + std::to_string(key) + " out of order on page " + std::to_string(page);
        any_key_ = true;
        last_key_ = key;
        return {};
    };
    TreeEntry entry;
    for (std::size_t c = 0; c < cells; ++c) {
        const std::size_t at = get16(buf + pointers + 2 * c);
        if (at < pointers + 2 * cells || at + 4 > file_.usable())
            return "malformed cell pointer on page " + std::to_string(page);
        const unsigned char* cell = buf + at;
        if (!leaf) {
            if (std::string found = walk_page(get32(cell), depth + 1); !found.empty()) return found;
            if (table_) {
                if (check_) {
                    std::uint64_t key = 0;
                    if (get_varint(cell + 4, end, key) == 0) return "malformed cell on page " + std::to_string(page);
                    if (std::string found = in_order(static_cast<std::int64_t>(key), false); !found.empty())
                        return found;
                }
                continue;
            }
            cell += 4;
        }
        if (std::string found = cell_entry(cell, end, page, entry); !found.empty()) return found;
        if (check_ && table_)
            if (std::string found = in_order(entry.rowid, true); !found.empty()) return found;
        if (std::string found = visit_(target_, entry); !found.empty()) return found;
    }
    if (!leaf) return walk_page(get32(buf + header + 8), depth + 1);
    return {};
}

}  // namespace db
