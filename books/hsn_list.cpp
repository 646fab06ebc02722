// The in-memory HSN/SAC code list: one table in line order and a hash index
// from code to the first entry carrying it, filled from its text when first
// used.
#include "books/hsn_list.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "foundation/text.h"

namespace hsn {

namespace {

// Owns the entries. The index and the headings hold positions in this vector rather than pointers,
// so they stay right while it grows, but all three must be cleared and filled together.
std::vector<HsnEntry>& table() {
    static std::vector<HsnEntry> t;
    return t;
}

std::unordered_map<std::string, std::size_t>& index() {
    static std::unordered_map<std::string, std::size_t> i;
    return i;
}

// The 4- and 6-digit headings of the listed longer codes. The list we ship
// holds only full 8-digit HSN and 6-digit SAC codes, while invoices commonly
// carry the 4- or 6-digit heading, which is a valid code.
std::unordered_map<std::string, std::size_t>& headings() {
    static std::unordered_map<std::string, std::size_t> h;
    return h;
}

bool all_digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The reader not yet called (set_hsn_list_reader), under its lock; `unread`
// lets the look-ups skip the lock once the list is in.
std::mutex& reader_lock() {
    static std::mutex m;
    return m;
}
std::function<std::string()>& pending_reader() {
    static std::function<std::string()> r;
    return r;
}
std::atomic<bool> unread{false};

void fill_hsn_table(const std::string& text) {
    auto& t = table();
    auto& ix = index();
    auto& heads = headings();
    t.clear();
    ix.clear();
    heads.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Text with Windows line ends would otherwise leave a carriage return at the end of each
        // description.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t t1 = line.find('\t');
        if (t1 == std::string::npos) continue;
        const std::size_t t2 = line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        HsnEntry e;
        e.kind = line[0] == 'S' ? 'S' : 'H';
        e.code = line.substr(t1 + 1, t2 - t1 - 1);
        if (e.code.empty()) continue;
        e.description = line.substr(t2 + 1);
        // The position is taken before the entry is pushed, so it is the one the entry will get.
        // emplace keeps an existing key, so the first of several equal codes is the one found.
        ix.emplace(e.code, t.size());
        // The code 84713010 adds the headings 8471 and 847130; a 4-digit code adds none.
        for (std::size_t n = 4; n < e.code.size(); n += 2) heads.emplace(e.code.substr(0, n), t.size());
        t.push_back(std::move(e));
    }
}

// Reads the list if a reader waits; every look-up starts here.
void read_pending_list() {
    // Once the list is in, this acquire load is the whole cost of a look-up. It pairs with the
    // release store below, so a thread that sees false also sees the filled table.
    if (!unread.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(reader_lock());
    // Another thread may have read the list while this one waited for the lock.
    if (!unread.load(std::memory_order_relaxed)) return;
    std::function<std::string()> read = std::move(pending_reader());
    pending_reader() = nullptr;
    std::string text;
    try {
        text = read();
    } catch (...) {
        text.clear();  // the program runs with an empty list
    }
    fill_hsn_table(text);
    unread.store(false, std::memory_order_release);
}

std::string ascii_lower_text(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

void load_hsn_list(const std::string& text) {
    std::lock_guard<std::mutex> lock(reader_lock());
    pending_reader() = nullptr;
    unread.store(false, std::memory_order_release);
    fill_hsn_table(text);
}

void set_hsn_list_reader(std::function<std::string()> read) {
    std::lock_guard<std::mutex> lock(reader_lock());
    // This replaces a reader not yet called. Entries already loaded stay in place until the next
    // look-up runs the new reader.
    pending_reader() = std::move(read);
    unread.store(true, std::memory_order_release);
}

bool hsn_list_loaded() {
    read_pending_list();
    return !table().empty();
}

// The pointer leads into the table and is good only until the list is next replaced; the same
// holds for the results of search_hsn.
const HsnEntry* find_hsn(const std::string& code) {
    read_pending_list();
    auto it = index().find(code);
    return it == index().end() ? nullptr : &table()[it->second];
}

std::string check_hsn(const std::string& code, bool service) {
    if (code.empty()) return "HSN/SAC not given";
    if (!all_digits(code)) return "HSN/SAC has letters or spaces (" + code + ")";
    if (code.size() < 4) return "HSN/SAC needs at least 4 digits (" + code + ")";
    if (code.size() % 2) return "HSN/SAC has 4, 6 or 8 digits (" + code + ")";
    // The length test above guarantees the two characters compared here. Codes starting 99 are
    // services and all others goods.
    const bool sac = code.compare(0, 2, "99") == 0;
    if (sac && !service) return "Goods need an HSN code, not SAC " + code;
    if (!sac && service) return "A service needs a SAC code (starting 99), not HSN " + code;
    // Headings count as known, so 8471 passes when only 84713010 is listed. The call to
    // hsn_list_loaded comes first because it also triggers the pending read that fills the
    // headings.
    if (hsn_list_loaded() && !find_hsn(code) && !headings().count(code)) return code + " is not in the GST portal's HSN/SAC list";
    return {};
}

std::vector<const HsnEntry*> search_hsn(const std::string& query, std::size_t limit) {
    read_pending_list();
    std::vector<const HsnEntry*> out;
    const std::string q = ascii_lower_text(query);
    // all_digits is true for an empty text, so emptiness is tested separately; an empty query
    // takes every entry up to the limit.
    const bool code_query = !q.empty() && all_digits(q);
    for (const HsnEntry& e : table()) {
        if (out.size() >= limit) break;
        bool take = q.empty();
        if (!take && code_query)
            take = e.code.size() >= q.size() && e.code.compare(0, q.size(), q) == 0;
        else if (!take)
            take = ascii_lower_text(e.description).find(q) != std::string::npos;
        if (take) out.push_back(&e);
    }
    return out;
}

std::vector<double> hsn_usual_rates(const std::string& code) {
    if (code.size() < 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return {};
    // The chapter is a number from 0 to 99: 8471 gives 8 * 10 + 4 = 84, which no case below names,
    // so it falls to the last line and answers 18 and 5.
    const int ch = (code[0] - '0') * 10 + (code[1] - '0');
    if (ch <= 12 || ch == 14 || ch == 23) return {5, 0};
    if ((ch >= 15 && ch <= 20) || (ch >= 50 && ch <= 64)) return {5, 18};
    if (ch == 21) return {5, 18, 40};
    if (ch == 22 || ch == 27 || ch == 87 || ch == 88 || ch == 89) return {18, 5, 40};
    if (ch == 24) return {40, 18, 5};
    if (ch == 30 || ch == 31) return {5, 0, 18};
    if (ch == 48 || ch == 96) return {18, 5, 0};
    if (ch == 49) return {0, 5, 18};
    if (ch == 71) return {3, 0.25, 5, 18};
    if (ch == 93) return {18, 40};
    if (ch == 99) return {18, 5, 0, 40};
    return {18, 5};
}

std::string hsn_description(const std::string& raw) {
    const std::string code = trim(raw);
    if (code.empty() || !hsn_list_loaded()) return {};
    if (const HsnEntry* e = find_hsn(code)) return e->description;
    const char* none = "Not in the GST HSN/SAC list";
    if (code.size() < 4) return none;
    // Two characters are dropped at a time, so 84719999 is tried in full, then as 847199, then as
    // 8471. The loop stops at 2 or 3, so the unsigned length cannot wrap.
    for (std::size_t n = code.size(); n >= 4; n -= 2) {
        const std::string prefix = code.substr(0, n);
        if (const HsnEntry* e = find_hsn(prefix)) return e->description + "  (" + prefix + ")";
    }
    return none;
}

}  // namespace hsn
