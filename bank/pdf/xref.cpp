// The file structure of a PDF: finding the cross-reference data through "startxref" (classic tables,
// cross-reference streams, hybrid files, /Prev chains), rebuilding it by scanning for object headers
// when it is broken, and looking objects up by number from the cache, the file or an object stream.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "bank/pdf/doc.h"

namespace pdf {

namespace {

// Bounds a chain of references. Two objects that refer to each other end it with a Ref still in
// hand, so callers of resolve check the kind they need.
constexpr int kMaxLookups = 32;

int to_int(double v) {
    // NaN is the one value that differs from itself; it becomes 0, and values out of range stop at
    // the limits, because casting either would be undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

uint64_t to_offset(double v) {
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(v);
}

bool starts_at(const std::string& s, size_t pos, const char* word) {
    const size_t n = std::strlen(word);
    // The position is compared first so that the unsigned subtraction cannot wrap.
    return pos <= s.size() && s.size() - pos >= n && s.compare(pos, n, word) == 0;
}

bool is_number(const Obj* o) { return o && o->kind == Number; }

bool has_encrypt(const ObjPtr& trailer) { return trailer && trailer->find("Encrypt"); }

}  // namespace

// The result is borrowed: an object reached through a reference is kept alive by the cache, so
// clearing the cache can end the pointer.
const Obj* Doc::resolve(const Obj* o) {
    for (int i = 0; i < kMaxLookups && o && o->kind == Ref; ++i) o = object(o->ref_num).get();
    return o;
}

// Returns the object as stored, still encrypted; Doc::object does the decrypting. A wrong offset
// shows itself by the lack of "num gen obj" and gives null.
ObjPtr Doc::read_object_at(uint64_t offset, int* num, int* gen) {
    if (offset >= bytes.size()) return nullptr;
    Lexer lx(bytes, static_cast<size_t>(offset));
    ObjPtr n = next_token(lx);
    if (!n || n->kind != Number) return nullptr;
    ObjPtr g = next_token(lx);
    if (!g) return nullptr;
    ObjPtr kw = next_token(lx);
    if (!kw || kw->kind != Keyword || kw->str != "obj") return nullptr;
    if (num) *num = to_int(n->num);
    if (gen) *gen = to_int(g->num);
    ObjPtr o = next_token(lx);
    if (!o || o->kind != Dict) return o;

    const size_t after_dict = lx.pos;
    skip_space(lx);
    if (!starts_at(bytes, lx.pos, "stream")) {
        lx.pos = after_dict;
        return o;
    }
    // The body starts after the word and one line end, which may be CR LF, LF or CR alone; further
    // bytes of that kind belong to the data.
    size_t start = lx.pos + 6;
    if (start < bytes.size() && bytes[start] == '\r') ++start;
    if (start < bytes.size() && bytes[start] == '\n') ++start;

    long long length = -1;
    if (const Obj* len = o->find("Length")) {
        if (len->kind == Number) {
            // A /Length held in an object that is just being loaded stays unknown, and the search
            // for "endstream" settles the end instead.
            length = to_int(len->num);
        } else if (len->kind == Ref && !loading.count(len->ref_num)) {
            const Obj* v = resolve(len);
            if (is_number(v)) length = to_int(v->num);
        }
    }
    size_t end = std::string::npos;
    // The length is compared with what is left of the file, not added to start, so a huge value
    // cannot overflow.
    if (length >= 0 && static_cast<unsigned long long>(length) <= bytes.size() - start) {
        size_t p = start + static_cast<size_t>(length);
        while (p < bytes.size() && is_space(static_cast<unsigned char>(bytes[p]))) ++p;
        // The stated length is believed only if "endstream" follows it, with white space allowed
        // between.
        if (starts_at(bytes, p, "endstream")) end = start + static_cast<size_t>(length);
    }
    if (end == std::string::npos) {
        end = endstream_from(start);
        // The line end before "endstream" is not part of the data; one LF, CR LF or CR is taken
        // off.
        if (end > start && bytes[end - 1] == '\n') {
            --end;
            if (end > start && bytes[end - 1] == '\r') --end;
        } else if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
    }
    // The total runs over the whole document and is checked before the copy, so the limit stops
    // the read that would pass it.
    stream_bytes_read += end - start;
    if (stream_bytes_read > max_stream_bytes(bytes.size())) throw std::runtime_error(kTooLarge);
    o->is_stream = true;
    o->stream.assign(bytes, start, end - start);
    return o;
}

size_t Doc::endstream_from(size_t pos) {
    if (!endstreams_listed) {
        // The positions are collected once, in ascending order as lower_bound needs, so many
        // streams with bad lengths do not each scan the file. With no match the stream runs to the
        // end of the file.
        endstreams_listed = true;
        for (size_t at = bytes.find("endstream"); at != std::string::npos; at = bytes.find("endstream", at + 9))
            endstreams.push_back(at);
    }
    const auto it = std::lower_bound(endstreams.begin(), endstreams.end(), pos);
    return it == endstreams.end() ? bytes.size() : *it;
}

namespace {

// Reads one classic table (the index is at "xref"); returns the offsets of the older sections it
// names, in the order they are read.
std::vector<uint64_t> read_xref_table(Doc& doc, Lexer& lx) {
    std::vector<uint64_t> older;
    const std::string& b = doc.bytes;
    lx.pos += 4;
    for (;;) {
        skip_space(lx);
        if (starts_at(b, lx.pos, "trailer")) break;
        ObjPtr first = next_token(lx);
        ObjPtr count = next_token(lx);
        if (!is_number(first.get()) || !is_number(count.get())) return older;
        skip_space(lx);
        const long long base = to_int(first->num);
        const long long n = to_int(count->num);
        for (long long j = 0; j < n; ++j) {
            ObjPtr off = next_token(lx);
            ObjPtr gen = off ? next_token(lx) : nullptr;
            ObjPtr kw = gen ? next_token(lx) : nullptr;
            // A count far beyond the real rows ends here when the tokens run out; the rows read so
            // far stay.
            if (!kw) return older;
            const long long number = base + j;
            if (number > INT_MAX || number < INT_MIN) continue;
            // Sections are read from newest to oldest, so the first entry for a number wins.
            if (doc.xref.count(static_cast<int>(number))) continue;
            XrefEntry e;
            const double offset = off->kind == Number ? off->num : 0;
            if (kw->kind == Keyword && kw->str == "n" && offset > 0) {
                e.type = 1;
                e.offset = to_offset(offset);
            }
            // Free rows are stored too; otherwise an older section could bring a deleted object
            // back.
            doc.xref[static_cast<int>(number)] = e;
        }
    }
    lx.pos += 7;
    ObjPtr t = next_token(lx);
    if (!t || t->kind != Dict) return older;
    if (!doc.trailer) doc.trailer = t;
    // The hybrid stream is listed before /Prev so that its entries win over those of older
    // sections.
    if (const Obj* s = t->find("XRefStm"); is_number(s)) older.push_back(to_offset(s->num));
    if (const Obj* p = t->find("Prev"); is_number(p)) older.push_back(to_offset(p->num));
    return older;
}

uint64_t read_field(const std::string& data, size_t at, int width) {
    uint64_t v = 0;
    // The high byte comes first: 01 2C gives 300. A width of 0 reads nothing and gives 0.
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
    return v;
}

// Reads one cross-reference stream at the index; returns the offset of the older section it names.
std::vector<uint64_t> read_xref_stream(Doc& doc, Lexer& lx) {
    std::vector<uint64_t> older;
    // The stream is read directly and not through Doc::object, because the table that would locate
    // it is still being built and its body is never encrypted.
    ObjPtr s = doc.read_object_at(lx.pos);
    if (!s || !s->is_stream) return older;
    if (!doc.trailer) doc.trailer = s;
    const std::string data = decode_stream(doc, s.get());
    const Obj* w = s->find("W");
    if (!w || w->kind != Array || w->items.size() < 3) return older;
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        const Obj* item = w->items[static_cast<size_t>(i)].get();
        widths[i] = is_number(item) ? to_int(item->num) : 0;
        // A field wider than eight bytes or negative cannot hold an offset: the section is unusable.
        if (widths[i] < 0 || widths[i] > 8) return older;
    }
    const size_t row = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
    // Rows of no bytes would never use up the data, leaving the loop below bounded only by the
    // count in the file.
    if (row == 0) return older;

    std::vector<std::pair<long long, long long>> subsections;
    const Obj* index = s->find("Index");
    if (index && index->kind == Array) {
        // The array holds pairs of first number and count: [0 3 10 2] covers objects 0 to 2 and 10
        // to 11.
        for (size_t i = 0; i + 1 < index->items.size(); i += 2)
            subsections.emplace_back(to_int(index->items[i]->num), to_int(index->items[i + 1]->num));
    } else {
        subsections.emplace_back(0, to_int(dict_number(doc, s.get(), "Size", 0)));
    }
    size_t at = 0;
    for (const auto& [first, count] : subsections) {
        for (long long j = 0; j < count; ++j) {
            if (data.size() - at < row) break;
            // A type field of width 0 means type 1. With widths 1, 2, 1 the row 01 01 2C 00 is
            // type 1 at offset 300.
            const uint64_t type = widths[0] == 0 ? 1 : read_field(data, at, widths[0]);
            const uint64_t f2 = read_field(data, at + static_cast<size_t>(widths[0]), widths[1]);
            const uint64_t f3 = read_field(data, at + static_cast<size_t>(widths[0] + widths[1]), widths[2]);
            at += row;
            const long long number = first + j;
            if (number > INT_MAX || number < INT_MIN || doc.xref.count(static_cast<int>(number))) continue;
            XrefEntry e;
            if (type == 1) {
                e.type = 1;
                e.offset = f2;
            } else if (type == 2) {
                e.type = 2;
                // For type 2 the second field is the number of the object stream holding the
                // object, and the third its place in there.
                e.stream_num = f2 > INT_MAX ? INT_MAX : static_cast<int>(f2);
                e.index = f3 > INT_MAX ? INT_MAX : static_cast<int>(f3);
            }
            doc.xref[static_cast<int>(number)] = e;
        }
    }
    if (const Obj* p = s->find("Prev"); is_number(p)) older.push_back(to_offset(p->num));
    return older;
}

}  // namespace

void Doc::read_xref(uint64_t offset, std::set<uint64_t>& visited) {
    // The chain is walked with a stack of its own rather than by recursion, so a file of a great many
    // sections cannot exhaust the call stack; the order is that of a depth-first walk (a hybrid
    // file's stream and its own older sections before the table's /Prev).
    std::vector<uint64_t> pending{offset};
    while (!pending.empty()) {
        const uint64_t at = pending.back();
        pending.pop_back();
        // Skipping offsets already seen ends /Prev loops.
        if (at >= bytes.size() || !visited.insert(at).second) continue;
        Lexer lx(bytes, static_cast<size_t>(at));
        skip_space(lx);
        std::vector<uint64_t> older =
            starts_at(bytes, lx.pos, "xref") ? read_xref_table(*this, lx) : read_xref_stream(*this, lx);
        // Pushed in reverse so that the first section named is popped next.
        pending.insert(pending.end(), older.rbegin(), older.rend());
    }
}

void Doc::load_xref() {
    // Updates are appended to a file, so the last "startxref" is the current one.
    const size_t sx = bytes.rfind("startxref");
    if (sx != std::string::npos) {
        Lexer lx(bytes, sx + 9);
        ObjPtr off = next_token(lx);
        if (is_number(off.get())) {
            std::set<uint64_t> visited;
            try {
                read_xref(to_offset(off->num), visited);
            } catch (...) {
                // What was read until the failure stays; the checks below decide.
            }
        }
    }
    // The key must be ready before the catalog is looked up, since the catalog may sit in an
    // encrypted object stream. This call is outside the try, so a request for a password reaches
    // the caller and is not taken for damage.
    unlock_if_ready();
    const Obj* root = trailer ? trailer->find("Root") : nullptr;
    const Obj* catalog = root && !xref.empty() ? resolve(root) : nullptr;
    if (catalog && catalog->kind == Dict) return;
    // The old trailer is dropped because rebuild_xref keeps one that has a /Root, even if that
    // root led nowhere.
    trailer = nullptr;
    damaged = true;
    rebuild_xref();
    if (!trailer) throw std::runtime_error(kDamaged);
    unlock_if_ready();
}

void Doc::unlock_if_ready() {
    if (!password || security_ready || !has_encrypt(trailer)) return;
    const Obj* enc = resolve(trailer->find("Encrypt"));
    if (!enc || enc->kind != Dict) return;
    security_ready = true;
    open_security(*password);
    // Anything read before the key was known was read without it.
    cache.clear();
    // This goes together with the cache: a stream still marked as split would not be split again,
    // and its members would be lost.
    streams_split.clear();
}

void Doc::rebuild_xref() {
    xref.clear();
    cache.clear();
    streams_split.clear();
    const auto digit = [this](size_t i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
    for (size_t hit = bytes.find(" obj"); hit != std::string::npos; hit = bytes.find(" obj", hit + 4)) {
        // Walks back from the space before "obj". For "12 0 obj" at offset 100, hit is 104, p
        // stops at 103 on the generation and q at 100, which becomes the object's offset.
        size_t p = hit;
        while (p > 0 && digit(p - 1)) --p;
        if (p == hit || p < 2 || bytes[p - 1] != ' ' || !digit(p - 2)) continue;
        size_t q = p - 1;
        while (q > 0 && digit(q - 1)) --q;
        const size_t digits = p - 1 - q;
        long long number = 0;
        // Stops once the number passes INT_MAX, so a long run of digits cannot overflow.
        for (size_t i = q; i < p - 1 && number <= INT_MAX; ++i) number = number * 10 + (bytes[i] - '0');
        if (digits == 0 || number > INT_MAX) continue;
        XrefEntry e;
        e.type = 1;
        e.offset = q;
        // A later header replaces an earlier one, since the newest copy of an object stands last
        // in an updated file.
        xref[static_cast<int>(number)] = e;
    }
    const size_t t = bytes.rfind("trailer");
    if (t != std::string::npos) {
        Lexer lx(bytes, t + 7);
        ObjPtr d = next_token(lx);
        if (d && d->kind == Dict && d->find("Root")) trailer = d;
    }
    if (trailer && trailer->find("Root")) return;
    int catalog = -1;
    for (const auto& [num, e] : xref) {
        ObjPtr o = read_object_at(e.offset);
        if (!o || o->kind != Dict) continue;
        // The dictionary of a cross-reference stream carries /Root and so can serve as the
        // trailer.
        if (o->find("Root")) trailer = o;
        const Obj* type = o->find("Type");
        if (type && type->kind == Name && type->str == "Catalog") catalog = num;
    }
    // A file cut off before its trailer still has its catalog: a trailer naming it stands in.
    if (!trailer && catalog >= 0) {
        trailer = make_obj();
        trailer->kind = Dict;
        ObjPtr root = make_obj();
        root->kind = Ref;
        root->ref_num = catalog;
        trailer->entries["Root"] = root;
    }
}

ObjPtr Doc::object(int num) {
    // A null entry counts as found, so an object that failed once is not read again.
    if (auto it = cache.find(num); it != cache.end()) return it->second;
    const auto entry = xref.find(num);
    // An object that needs itself while loading gets null instead of endless recursion; this null
    // is not cached, so the outer load can still succeed.
    if (entry == xref.end() || loading.count(num)) return nullptr;
    loading.insert(num);
    ObjPtr result;
    try {
        const XrefEntry e = entry->second;
        if (e.type == 1) {
            int gen = 0;
            result = read_object_at(e.offset, nullptr, &gen);
            const bool is_xref_stream = result && result->kind == Dict && result->find("Type") &&
                                        result->find("Type")->kind == Name && result->find("Type")->str == "XRef";
            if (result && encrypted && num != encrypt_num && !is_xref_stream) {
                decrypt_object(result.get(), num, gen);
                // decrypt_object handles only the strings in the dictionary; the body has its own
                // flag and is decrypted here.
                if (result->is_stream && !streams_plain) result->stream = decrypt_data(result->stream, num, gen);
            }
        } else if (e.type == 2 && !streams_split.count(e.stream_num)) {
            // The holder comes back already decrypted, so the strings of its members must not be
            // decrypted again.
            ObjPtr holder = object(e.stream_num);
            if (holder && holder->is_stream) {
                streams_split.insert(e.stream_num);
                const std::string body = decode_stream(*this, holder.get());
                const int n = to_int(dict_number(*this, holder.get(), "N", 0));
                const double first = dict_number(*this, holder.get(), "First", 0);
                std::vector<std::pair<int, int>> members;
                Lexer lx(body);
                for (int i = 0; i < n; ++i) {
                    ObjPtr a = next_token(lx);
                    ObjPtr b = a ? next_token(lx) : nullptr;
                    if (!b) break;
                    // The header lists pairs of number and offset, the offset counted from /First:
                    // with "11 0 12 25" and /First 10, object 12 starts at byte 35.
                    members.emplace_back(to_int(a->num), to_int(b->num));
                }
                for (const auto& [member, offset] : members) {
                    if (cache.count(member)) continue;
                    const auto me = xref.find(member);
                    // An object stream may still hold a superseded copy, so a member is taken only
                    // if the table places it in this very stream.
                    if (me == xref.end() || me->second.type != 2 || me->second.stream_num != e.stream_num) continue;
                    const double at = first + offset;
                    if (!(at >= 0) || at >= static_cast<double>(body.size())) continue;
                    Lexer ml(body, static_cast<size_t>(at));
                    if (ObjPtr o = next_token(ml)) cache[member] = std::move(o);
                }
            }
            if (auto it = cache.find(num); it != cache.end()) result = it->second;
        }
    } catch (...) {
        // A damaged object is a missing one; a refused bomb is the whole file's failure.
        loading.erase(num);
        // The number leaves the loading set before this call, which may exit by throwing.
        rethrow_if_too_large();
        result = nullptr;
    }
    loading.erase(num);
    cache[num] = result;
    return result;
}

// Must be called from within a catch block: a bare throw with no exception in flight ends the
// program. Exceptions other than kTooLarge are swallowed here.
void rethrow_if_too_large() {
    try {
        throw;
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), kTooLarge) == 0) throw;
    } catch (...) {
    }
}

bool pdf_is_encrypted(const std::string& file) {
    try {
        Doc doc(file);
        doc.load_xref();
        const Obj* enc = doc.trailer ? doc.trailer->find("Encrypt") : nullptr;
        // A reference counts as encryption without being resolved; a file that cannot be read at
        // all is reported as not encrypted.
        return enc && enc->kind != Null;
    } catch (...) {
        return false;
    }
}

}  // namespace pdf
