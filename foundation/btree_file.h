#pragma once
// Reading the b-trees of a closed SQLite file straight from its pages (the
// file format of sqlite.org/fileformat.html), for the check of a backup
// copy: each entry's record bytes in key order, without the SQL layer.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace db {

// The file, read a page at a time (pread, never mapped: a backup folder may
// be on a drive where a failed read of a mapped page ends the program).
class PageFile {
public:
    // page_size and reserved (the bytes at the end of each page that no
    // b-tree uses) as the file's header gives them.
    PageFile(const std::string& path, std::uint32_t page_size, std::uint32_t reserved, std::uint32_t page_count);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    bool ok() const { return fd_ >= 0 || ready_; }
    // A file still being written (and perhaps not yet made): each read
    // first waits with ready(page), and fails when it returns false.
    void follow(std::function<bool(std::uint32_t)> ready) { ready_ = std::move(ready); }
    bool read(std::uint32_t page, unsigned char* into) const;
    std::uint32_t page_size() const { return page_size_; }
    std::uint32_t usable() const { return usable_; }
    std::uint32_t page_count() const { return page_count_; }

private:
    std::string path_;
    mutable int fd_ = -1;
    std::uint32_t page_size_, usable_, page_count_;
    std::function<bool(std::uint32_t)> ready_;
};

// One entry of a b-tree: a table row (its rowid and record) or an index
// entry (its record). data stays valid until the walk moves on.
struct TreeEntry {
    std::int64_t rowid = 0;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// A value of a record: its storage class (SQLITE_INTEGER, SQLITE_FLOAT,
// SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL) and its value; text and blobs
// point into the record.
struct RecordValue {
    int type = 5;  // SQLITE_NULL
    std::int64_t i = 0;
    double d = 0;
    std::string_view s;
};

// Decodes the first `most` values of a record into out (fewer when the
// record holds fewer). False when the record is malformed; with whole set,
// also when any later part of its header is, or its values do not fill it
// exactly (as SQLite finds when it reads the record's last column).
bool decode_record(const unsigned char* data, std::size_t size, std::size_t most, std::vector<RecordValue>& out,
                   bool whole = false);

// Walks one b-tree in key order: every row of a table b-tree, every entry
// (on interior pages too) of an index b-tree. Each page met (the tree's own
// and its overflow pages) is added to `pages`. A page met twice, a page
// number past the file, a page of the wrong kind or a cell that runs off
// its page ends the walk with a finding; so does a set `stop`
// ("interrupted").
class TreeWalk {
public:
    TreeWalk(const PageFile& file, std::vector<std::uint32_t>& pages, const std::atomic<bool>& stop);

    // visit(const TreeEntry&) returns "" to go on, or a finding that ends
    // the walk. Returns the finding, or "" when the whole tree was visited.
    template <class Visit>
    std::string walk(std::uint32_t root, bool table, Visit&& visit) {
        table_ = table;
        using Target = std::remove_reference_t<Visit>;
        visit_ = [](void* v, const TreeEntry& e) -> std::string { return (*static_cast<Target*>(v))(e); };
        target_ = const_cast<void*>(static_cast<const void*>(&visit));
        any_leaf_ = any_key_ = false;
        return walk_page(root, 0);
    }

    // Lists the pages of a b-tree of either kind (as its root page says).
    std::string list_pages(std::uint32_t root);

    // From now on each page is also checked as SQLite's check of a b-tree
    // does: its cells and free blocks each inside the page and apart, the
    // fragmented bytes its header counts, a table's rowids in order (each
    // key of an interior page at least those to its left and below those to
    // its right), and every leaf at the same depth.
    void check_pages() { check_ = true; }

private:
    std::string walk_page(std::uint32_t page, std::size_t depth);
    std::string page_finding(const unsigned char* buf, std::uint32_t page, std::size_t header, bool leaf,
                             std::size_t cells);
    std::string cell_entry(const unsigned char* cell, const unsigned char* end, std::uint32_t page, TreeEntry& entry);
    std::string take(std::uint32_t page);

    const PageFile& file_;
    std::vector<std::uint32_t>& pages_;
    const std::atomic<bool>& stop_;
    std::vector<bool> seen_;                          // pages met in this walk
    std::vector<std::vector<unsigned char>> levels_;  // a page buffer for each depth
    std::vector<unsigned char> spill_, overflow_;     // a record past its page, and one page of it
    bool table_ = false;
    bool check_ = false;
    std::vector<std::uint64_t> spans_;  // of the page checked: each cell and free block, first << 32 | last byte
    std::vector<std::uint64_t> used_;   // of the page checked: a bit for each byte of a cell or free block
    std::size_t leaf_depth_ = 0;        // of the leaves met, once one is
    bool any_leaf_ = false, any_key_ = false;
    std::int64_t last_key_ = 0;  // of a table: the last rowid or interior key met
    std::string (*visit_)(void*, const TreeEntry&) = nullptr;
    void* target_ = nullptr;
};

}  // namespace db
