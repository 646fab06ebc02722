#pragma once
// The state of one open PDF file (`Doc`): its bytes, the cross-reference data, the object cache and
// the security state, through which every object of the file is reached. Index of bodies:
//   xref.cpp      load_xref, read_xref, rebuild_xref, read_object_at, object, resolve, pdf_is_encrypted
//   security.cpp  open_security, decrypt_data, decrypt_object
//   filters.cpp   decode_stream
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/pdf/obj.h"

namespace pdf {

// The failure texts of opening a file.
inline constexpr const char* kNotPdf = "This is not a PDF file";
inline constexpr const char* kDamaged = "This is not a PDF file, or it is damaged";
inline constexpr const char* kCertificate = "This PDF is locked with a certificate - it cannot be read";
inline constexpr const char* kTooLarge = "This PDF is too large to read";

// Largest file the reader takes in (bank statements are far smaller).
inline constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;
// Most bytes of stream bodies one file may copy out of its bytes: a sound file reads each body a
// few times at most (once more when rebuilding), while streams without "endstream" each run to the
// end of the file and would otherwise copy the file once per stream.
inline uint64_t max_stream_bytes(uint64_t file_bytes) { return 8 * file_bytes + (uint64_t{1} << 20); }

// A file that needs a (different) password. wrong: a non-empty password was given and failed.
class NeedPassword : public std::runtime_error {
public:
    explicit NeedPassword(bool wrong_password)
        : std::runtime_error(wrong_password ? "The password is not correct" : "This PDF has a password"),
          wrong(wrong_password) {}
    bool wrong;
};

// One entry of the cross-reference data.
struct XrefEntry {
    int type = 0;         // 0 free (or unknown), 1 at `offset` in the file, 2 inside object stream `stream_num`
    uint64_t offset = 0;  // byte position of the object's header (type 1)
    int stream_num = 0;   // the object stream holding it (type 2)
    int index = 0;        // its index in that stream (type 2); recorded only
};

struct Doc {
    std::string bytes;                  // the whole file; offsets are positions in it
    std::map<int, XrefEntry> xref;      // entry of each object number
    std::map<int, ObjPtr> cache;        // every object looked up so far (null: nothing usable)
    ObjPtr trailer;                     // the trailer in force (or a cross-reference stream's dictionary)
    std::set<int> loading;              // objects being read now (cycle guard)
    bool encrypted = false;             // strings and streams are decrypted on loading
    int v = 0;                          // /V of the encryption dictionary
    int r = 0;                          // /R of the encryption dictionary
    std::string file_key;               // the file encryption key
    bool aes = false;                   // AES-128 with per-object keys
    bool aes256 = false;                // AES-256 with the file key itself
    bool strings_plain = false;         // strings are not encrypted
    bool streams_plain = false;         // stream bodies are not encrypted
    int encrypt_num = -1;               // object number of an indirect encryption dictionary
    uint64_t decoded_bytes = 0;         // bytes decoded from streams so far (the per-file bound)
    uint64_t text_items = 0;            // glyphs read into pages so far (the content interpreter's bound)
    // Set by pdf_open: the password to set up the security handler with as soon as a trailer with
    // /Encrypt is found, before any object is read through it (so no object is cached undecrypted).
    std::optional<std::string> password;
    bool security_ready = false;        // open_security has run for this file
    std::set<int> streams_split;        // object streams already decoded and split into the cache
    std::vector<size_t> endstreams;     // every "endstream" in bytes, found on first need
    uint64_t stream_bytes_read = 0;     // bytes of stream bodies copied out of bytes so far
    bool endstreams_listed = false;     // endstreams has been filled
    // The file was read as a damaged one: its cross-reference had to be rebuilt by scanning its
    // bytes, or it does not end with "%%EOF" (cut short). Pages or rows may be missing.
    bool damaged = false;

    Doc() = default;
    explicit Doc(std::string file) : bytes(std::move(file)) {}
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    // Fills xref and trailer from "startxref", rebuilding by scanning when that fails (and then
    // sets `damaged`). Throws kDamaged when no trailer can be found at all.
    void load_xref();
    // Reads the cross-reference section at an offset and the older ones it names.
    void read_xref(uint64_t offset, std::set<uint64_t>& visited);
    // Empties xref and cache and refills xref by scanning the bytes for object headers.
    void rebuild_xref();
    // The object whose header ("N G obj") is at an offset, with its stream body; null when the header
    // is not there. Stores the header's number and generation when asked.
    ObjPtr read_object_at(uint64_t offset, int* num = nullptr, int* gen = nullptr);
    // The first "endstream" at or after a position, or the end of bytes. One pass over the file
    // lists them all, so that many streams without a usable /Length cost no pass each.
    size_t endstream_from(size_t pos);
    // The object of a number (cached), or null; never throws for a damaged object.
    ObjPtr object(int num);
    // Follows references (at most 32 look-ups); any other object comes back unchanged.
    const Obj* resolve(const Obj* o);
    // Sets up the security handler with `password` once a trailer with /Encrypt is known, and drops
    // what was cached before the key was known.
    void unlock_if_ready();

    // Sets up the standard security handler from the trailer's /Encrypt (nothing when there is none).
    // Throws kCertificate or NeedPassword.
    void open_security(const std::string& password);
    // The plain bytes of one string or stream body of object num, generation gen.
    std::string decrypt_data(const std::string& data, int num, int gen);
    // Decrypts in place every String inside an object (not its stream bytes).
    void decrypt_object(Obj* o, int num, int gen);
};

// Inside a catch block: rethrows the error when it is the refusal of a too large file (kTooLarge),
// which ends the whole file; any other error is left to the caller to drop.
void rethrow_if_too_large();

// The decoded body of a stream object after its filter chain.
std::string decode_stream(Doc& doc, const Obj* stream);

// True when the file's trailer names an /Encrypt dictionary; false for any failure.
bool pdf_is_encrypted(const std::string& file);

}  // namespace pdf
