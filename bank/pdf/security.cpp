// The standard security handler: reading the encryption dictionary (Doc::open_security), deriving
// the file key of revisions 2 to 6 from the password the user typed, and decrypting every string
// and stream body that the document loads afterwards (Doc::decrypt_data, Doc::decrypt_object).
#include "bank/pdf/security.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bank/pdf/crypto.h"
#include "bank/pdf/doc.h"

namespace pdf {

namespace {

// The 32-byte padding that stretches passwords of revisions 2 to 4.
const unsigned char kPasswordPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string_view password_pad() { return {reinterpret_cast<const char*>(kPasswordPad), sizeof kPasswordPad}; }

// The first 32 bytes of a password followed by as much of the padding as makes 32 bytes.
std::string padded_password(std::string_view password) {
    // A 5-byte password is followed by the first 27 bytes of the padding; an empty one becomes the
    // whole padding.
    std::string out(password.substr(0, 32));
    out.append(password_pad().substr(0, 32 - out.size()));
    return out;
}

std::string xored(std::string_view key, unsigned char x) {
    std::string out(key);
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ x);
    return out;
}

// Bytes [a, b) of s, as far as s reaches.
std::string_view cut(std::string_view s, std::size_t a, std::size_t b) {
    // Without this check substr would throw when a lies past the end; a b past the end needs no
    // check, since substr stops there itself.
    if (a >= s.size()) return {};
    return s.substr(a, b - a);
}

// Revisions 2 to 4: the password as user password, then as owner password (the owner password
// decrypts /O into the user password).
std::string file_key_rc4_revisions(const SecurityValues& sv, std::string_view password) {
    std::string key = compute_file_key(sv, password);
    if (user_key_matches(sv, key)) return key;
    // The key that locks /O comes from the owner password alone, without /P or the file's ID. The
    // extra rounds rehash the full 16-byte digest, whereas compute_file_key trims it to the key
    // length each time.
    std::string h = md5(padded_password(password));
    if (sv.r > 2)
        for (int i = 0; i < 50; ++i) h = md5(h);
    const std::string rc4_key = h.substr(0, static_cast<std::size_t>(sv.key_bytes()));
    std::string x = sv.o.substr(0, 32);
    if (sv.r <= 2) {
        x = rc4(rc4_key, x);
    } else {
        // RC4 only xors a key stream onto the data, so running the same twenty passes again undoes
        // them; the pass with i = 0 uses the key unchanged.
        for (int i = 19; i >= 0; --i) x = rc4(xored(rc4_key, static_cast<unsigned char>(i)), x);
    }
    // What /O gave is the user password, already padded to 32 bytes. It goes through the same
    // derivation and /U check as a typed one, so a wrong owner password ends as an empty key.
    key = compute_file_key(sv, x);
    return user_key_matches(sv, key) ? key : std::string();
}

// Revisions 5 and 6: the hash of the password with the validation salt is compared with /U (or
// /O), and the hash with the key salt unlocks /UE (or /OE).
std::string file_key_aes256_revisions(const SecurityValues& sv, std::string_view password) {
    // /U and /O are laid out as a 32-byte hash, an 8-byte validation salt and an 8-byte key salt;
    // this guard keeps the substr calls below in range.
    if (sv.u.size() < 48 || sv.o.size() < 48) return {};
    const std::string_view pw = password.substr(0, 127);
    const std::string zero_iv(16, '\0');
    const std::string_view u = sv.u, o = sv.o;
    // The two salts keep the hashes apart: the one that matches /U only proves the password, and
    // the one that unlocks /UE cannot be read from the file.
    if (sv.has_ue && aes256_password_hash(pw, u.substr(32, 8), {}, sv.r) == u.substr(0, 32))
        return aes_cbc_decrypt(aes256_password_hash(pw, u.substr(40, 8), {}, sv.r), zero_iv, cut(sv.ue, 0, 32), false);
    // The owner hashes also take in the 48 bytes of /U, so they hold only together with that user
    // entry.
    const std::string_view udata = u.substr(0, 48);
    if (sv.has_oe && aes256_password_hash(pw, o.substr(32, 8), udata, sv.r) == o.substr(0, 32))
        return aes_cbc_decrypt(aes256_password_hash(pw, o.substr(40, 8), udata, sv.r), zero_iv, cut(sv.oe, 0, 32),
                               false);
    return {};
}

// A string's bytes, or nothing for any other kind.
std::string string_bytes(const Obj* o) { return o && o->kind == String ? o->str : std::string(); }

}  // namespace

int32_t permissions_value(double p) {
    if (!std::isfinite(p)) return 0;
    // Reducing before the cast keeps the value within int64_t. For example 4294967292 stays as it
    // is here, and its 32 bits read as signed give -4.
    const double wrapped = std::fmod(std::trunc(p), 4294967296.0);  // within (-2^32, 2^32)
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

// The order of the hashed parts is fixed by the format: padded password, /O, /P, ID, then the
// metadata marker. Any change of order or length gives another key, and the /U check then fails.
std::string compute_file_key(const SecurityValues& sv, std::string_view password) {
    std::string data = padded_password(password);
    data.append(sv.o.substr(0, 32));
    const uint32_t p = static_cast<uint32_t>(sv.p);
    // The low byte goes first whatever the machine's byte order: -4 is added as FC FF FF FF.
    for (int i = 0; i < 4; ++i) data += static_cast<char>(p >> (8 * i));
    data.append(sv.id0);
    if (sv.r > 3 && !sv.encrypt_metadata) data.append(4, '\xFF');
    const std::size_t m = static_cast<std::size_t>(sv.key_bytes());
    std::string h = md5(data);
    // Each extra round hashes only the first m bytes of the digest, so a 5-byte key feeds 5 bytes
    // into every round, not 16.
    if (sv.r > 2)
        for (int i = 0; i < 50; ++i) h = md5(std::string_view(h).substr(0, m));
    return h.substr(0, m);
}

bool user_key_matches(const SecurityValues& sv, std::string_view key) {
    // Revision 2 (and the malformed ones below it) compare the padding under the key.
    if (sv.r <= 2) return sv.u.size() >= 32 && rc4(key, password_pad()) == std::string_view(sv.u).substr(0, 32);
    // From revision 3 on only the first 16 bytes of /U carry the check, so a shorter /U cannot
    // match and the bytes after them are ignored.
    if (sv.u.size() < 16) return false;
    std::string x = rc4(key, md5(std::string(password_pad()) + sv.id0));
    for (int i = 1; i <= 19; ++i) x = rc4(xored(key, static_cast<unsigned char>(i)), x);
    return std::string_view(x).substr(0, 16) == std::string_view(sv.u).substr(0, 16);
}

std::string aes256_password_hash(std::string_view password, std::string_view salt, std::string_view udata, int r) {
    std::string k = sha256(std::string(password) + std::string(salt) + std::string(udata));
    if (r <= 5) return k;
    std::string round_input;
    for (int i = 0;; ++i) {
        round_input.clear();
        // The 64 repetitions make the input a multiple of 16 bytes for any password length, so AES
        // needs no padding.
        for (int rep = 0; rep < 64; ++rep) {
            round_input.append(password);
            round_input.append(k);
            round_input.append(udata);
        }
        // k is 32, 48 or 64 bytes long, so there is always enough for a 16-byte key and a 16-byte
        // IV.
        const std::string e = aes_cbc_encrypt(std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16),
                                              round_input);
        // The format takes the first 16 bytes as one big number modulo 3. Since 256 leaves
        // remainder 1, the sum of the bytes has the same remainder: 01 02 is 258 and sums to 3,
        // both 0 modulo 3.
        unsigned sum = 0;
        for (int j = 0; j < 16; ++j) sum += static_cast<unsigned char>(e[j]);
        switch (sum % 3) {
            case 0: k = sha256(e); break;
            case 1: k = sha384(e); break;
            default: k = sha512(e); break;
        }
        // At least 64 rounds run. At i = 63 the loop stops if the last byte is 32 or less, and
        // each further round allows one more, so it ends by i = 286 at the latest.
        if (i >= 63 && static_cast<unsigned char>(e.back()) < i - 30) break;
    }
    return k.substr(0, 32);
}

std::string file_key_for_password(const SecurityValues& sv, std::string_view password) {
    return sv.r > 4 ? file_key_aes256_revisions(sv, password) : file_key_rc4_revisions(sv, password);
}

std::string decrypt_bytes(std::string_view file_key, bool aes, bool aes256, std::string_view data, int num, int gen) {
    std::string key;
    if (aes256) {
        key = file_key;
    } else {
        std::string material(file_key);
        // Low bytes first, three of the number and two of the generation: object 300 adds 2C 01
        // 00.
        for (int i = 0; i < 3; ++i) material += static_cast<char>(static_cast<uint32_t>(num) >> (8 * i));
        for (int i = 0; i < 2; ++i) material += static_cast<char>(static_cast<uint32_t>(gen) >> (8 * i));
        if (aes) material += "sAlT";
        // The object key is five bytes longer than the file key but at most 16: a 5-byte file key
        // gives 10 bytes, a 16-byte one stays at 16.
        key = md5(material).substr(0, std::min<std::size_t>(file_key.size() + 5, 16));
    }
    if (aes || aes256) {
        // The first 16 bytes are the IV, and at least one cipher block must follow; anything
        // shorter yields an empty result.
        if (data.size() < 32) return {};
        return aes_cbc_decrypt(key, data.substr(0, 16), data.substr(16), true);
    }
    return rc4(key, data);
}

// ---------------------------------------------------------------------------------------------
// The document's side

void Doc::open_security(const std::string& password) {
    const Obj* raw = trailer ? trailer->find("Encrypt") : nullptr;
    if (!raw) return;
    // Doc::object leaves this object undecrypted, because its strings are what the key is derived
    // from.
    if (raw->kind == Ref) encrypt_num = raw->ref_num;
    const Obj* enc = resolve(raw);
    if (!enc || enc->kind != Dict) return;
    if (dict_text(*this, enc, "Filter") != "Standard") throw std::runtime_error(kCertificate);

    encrypted = true;
    SecurityValues sv;
    const double vnum = dict_number(*this, enc, "V", 0);
    const double rnum = dict_number(*this, enc, "R", 2);
    // The range is checked first because converting a double that does not fit an int is
    // undefined.
    v = std::isfinite(vnum) && std::fabs(vnum) < 1e9 ? static_cast<int>(vnum) : 0;
    r = std::isfinite(rnum) && std::fabs(rnum) < 1e9 ? static_cast<int>(rnum) : 0;
    sv.r = r;
    sv.o = string_bytes(dict_get(*this, enc, "O"));
    sv.u = string_bytes(dict_get(*this, enc, "U"));
    sv.p = permissions_value(dict_number(*this, enc, "P", 0));
    const double length = dict_number(*this, enc, "Length", 40);
    // /Length counts bits: 128 gives 16 bytes, and the default of 40 gives 5.
    sv.n = std::isfinite(length) && std::fabs(length) < 1e9 ? static_cast<int>(length) / 8 : 5;
    if (v == 1) sv.n = 5;
    if (const Obj* id = dict_get(*this, trailer.get(), "ID"); id && id->kind == Array && !id->items.empty())
        if (const Obj* first = resolve(id->items[0].get())) sv.id0 = first->str;
    if (const Obj* em = dict_get(*this, enc, "EncryptMetadata"); em && em->kind == Bool && em->num == 0)
        sv.encrypt_metadata = false;

    if (v > 3) {
        const std::string strf = dict_text(*this, enc, "StrF");
        const std::string stmf = dict_text(*this, enc, "StmF");
        strings_plain = strf == "Identity";
        streams_plain = stmf == "Identity";
        const Obj* filter = nullptr;
        if (const Obj* cf = dict_get(*this, enc, "CF")) {
            // /StmF may be Identity, which is normally not listed in /CF; StdCF then still
            // supplies the cipher.
            filter = dict_get(*this, cf, stmf.empty() ? "StdCF" : stmf);
            if (!filter) filter = dict_get(*this, cf, "StdCF");
        }
        if (filter) {
            const std::string cfm = dict_text(*this, filter, "CFM");
            aes = cfm == "AESV2";
            aes256 = cfm == "AESV3";
            if (const Obj* len = dict_get(*this, filter, "Length")) {
                const int w = len->kind == Number && std::fabs(len->num) < 1e9 ? static_cast<int>(len->num) : 16;
                // Files give this length in bytes or in bits, so values up to 32 count as bytes:
                // 16 and 128 both come to 16.
                sv.n = w <= 32 ? w : w / 8;
            }
        }
        if (!aes && !aes256 && sv.n <= 4) sv.n = 16;
    }
    if (r > 4) {
        aes256 = true;
        if (sv.u.size() >= 48 && sv.o.size() >= 48) {
            const Obj* ue = dict_get(*this, enc, "UE");
            const Obj* oe = dict_get(*this, enc, "OE");
            sv.has_ue = ue != nullptr;
            sv.has_oe = oe != nullptr;
            sv.ue = string_bytes(ue);
            sv.oe = string_bytes(oe);
        }
    }
    file_key = file_key_for_password(sv, password);
    // An empty password is tried like any other, so a file that opens without one never gets here;
    // the flag tells a wrong password from one not yet given.
    if (file_key.empty()) throw NeedPassword(!password.empty());
}

std::string Doc::decrypt_data(const std::string& data, int num, int gen) {
    return decrypt_bytes(file_key, aes, aes256, data, num, gen);
}

// References are not followed: the object they point to is decrypted under its own number when it
// is loaded.
void Doc::decrypt_object(Obj* o, int num, int gen) {
    if (!o || strings_plain) return;
    if (o->kind == String) {
        o->str = decrypt_data(o->str, num, gen);
    } else if (o->kind == Array) {
        for (const ObjPtr& item : o->items) decrypt_object(item.get(), num, gen);
    } else if (o->kind == Dict) {
        for (auto& entry : o->entries) decrypt_object(entry.second.get(), num, gen);
    }
}

}  // namespace pdf
