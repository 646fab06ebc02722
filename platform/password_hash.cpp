// Argon2id password hashing on libsodium (crypto_pwhash_str and friends).
// The password buffer libsodium needs is the caller's own bytes; nothing here
// copies, logs or keeps it.
#include "platform/password_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace plat {
namespace {

// The static is set on the first call, thread-safely, and kept, so a failed start stays failed for
// the life of the process. sodium_init answers 1 when the library was already started, hence the
// test for >= 0.
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

void limits(HashCost cost, unsigned long long& ops, size_t& mem) {
    switch (cost) {
    case HashCost::kModerate:
        ops = crypto_pwhash_argon2id_OPSLIMIT_MODERATE;
        mem = crypto_pwhash_argon2id_MEMLIMIT_MODERATE;
        break;
    case HashCost::kInteractive:
        ops = crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
        mem = crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
        break;
    case HashCost::kLight:
        ops = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        mem = 64 * 1024;  // 64 KiB: far below any stored cost, for tests only
        break;
    }
}

}  // namespace

std::string argon2_hash(std::string_view password, HashCost cost) {
    if (!ready()) throw std::runtime_error("Cannot hash the password (no random source)");
    unsigned long long ops = 0;
    size_t mem = 0;
    limits(cost, ops, mem);
    // crypto_pwhash_STRBYTES counts the terminating zero, so building the string from the array
    // stops at the end of the hash.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), ops, mem) != 0)
        throw std::runtime_error("Cannot hash the password (out of memory)");
    return std::string(out);
}

bool argon2_verify(std::string_view stored, std::string_view password) {
    // The strict size test leaves room in buf for a terminator. libsodium wants a C string, and a
    // string_view need not end in a zero; the zero-filled buf supplies it.
    if (!ready() || !is_argon2id(stored) || stored.size() >= crypto_pwhash_STRBYTES) return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    stored.copy(buf, stored.size());
    return crypto_pwhash_argon2id_str_verify(buf, password.data(), password.size()) == 0;
}

// With a start position of 0, rfind can match at the front alone, so this is a prefix test that
// never scans the rest.
bool is_argon2id(std::string_view stored) { return stored.rfind("$argon2id$", 0) == 0; }

bool argon2_needs_rehash(std::string_view stored, HashCost cost) {
    // Whatever cannot be read as an Argon2id string counts as needing a new hash, the opposite
    // default to argon2_verify.
    if (!ready() || !is_argon2id(stored) || stored.size() >= crypto_pwhash_STRBYTES) return true;
    unsigned long long ops = 0;
    size_t mem = 0;
    limits(cost, ops, mem);
    char buf[crypto_pwhash_STRBYTES] = {};
    stored.copy(buf, stored.size());
    // Nonzero covers both a string whose ops or memory differ from those asked and one libsodium
    // cannot parse.
    return crypto_pwhash_argon2id_str_needs_rehash(buf, ops, mem) != 0;
}

void wipe_secret(std::string& secret) {
    // The wipe has to come before clear(), after which size() is 0 and nothing would be
    // overwritten.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace plat
