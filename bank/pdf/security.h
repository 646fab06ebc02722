#pragma once
// The standard password security handler of the PDF reader: the values of a file's encryption
// dictionary, the file keys of revisions 2 to 6 from a password tried as user and then as owner
// password, and the per-object decryption. Doc::open_security, Doc::decrypt_data and
// Doc::decrypt_object (doc.h) are built on these.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

// The values of an encryption dictionary that the key derivation uses.
struct SecurityValues {
    int r = 2;                      // revision (/R)
    std::string o;                  // /O: owner password check (and key for revisions 2 to 4)
    std::string u;                  // /U: user password check
    std::string oe;                 // /OE: the file key under the owner password (revisions 5, 6)
    std::string ue;                 // /UE: the file key under the user password (revisions 5, 6)
    bool has_oe = false;            // /OE was given
    bool has_ue = false;            // /UE was given
    int32_t p = 0;                  // /P, the permission bits
    int n = 5;                      // key length in bytes (revisions 2 to 4)
    std::string id0;                // first element of the trailer's /ID
    bool encrypt_metadata = true;   // /EncryptMetadata

    // Bytes of a derived key: n when 0 <= n <= 16, else 16.
    int key_bytes() const { return n >= 0 && n <= 16 ? n : 16; }
};

// /P as a signed 32-bit value. Files write it signed (the usual -3904) or unsigned (4294963392);
// both, and anything further out, are taken modulo 2^32.
int32_t permissions_value(double p);

// The file key of revisions 2 to 4 computed from a password (its first 32 bytes count).
std::string compute_file_key(const SecurityValues& sv, std::string_view password);
// True when a file key of revisions 2 to 4 reproduces /U.
bool user_key_matches(const SecurityValues& sv, std::string_view key);
// The 32-byte password hash of revisions 5 (one SHA-256) and 6 (the rounds of AES and SHA-2).
std::string aes256_password_hash(std::string_view password, std::string_view salt, std::string_view udata, int r);

// The file key that `password` opens, tried as the user password and then as the owner
// password; empty when it opens neither.
std::string file_key_for_password(const SecurityValues& sv, std::string_view password);

// The plain bytes of one string or stream body of object num, generation gen.
std::string decrypt_bytes(std::string_view file_key, bool aes, bool aes256, std::string_view data, int num, int gen);

}  // namespace pdf
