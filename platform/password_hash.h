#pragma once
// Password hashing for the company login: Argon2id through libsodium, stored
// as the self-describing string crypto_pwhash_str makes ("$argon2id$v=19$m=
// ...,t=...,p=...$salt$hash"), so the cost can be raised later and old strings
// still verify. libsodium stays behind this header.
#include <string>
#include <string_view>

namespace plat {

// How much work one hash costs. kModerate is what the program stores;
// kInteractive and kLight only serve tests and tools that make many hashes.
enum class HashCost { kModerate, kInteractive, kLight };

// The hash string of a password (Argon2id, fresh random salt). Throws
// std::runtime_error("Cannot hash the password (out of memory)") when the
// work memory cannot be had. The message never holds the password.
std::string argon2_hash(std::string_view password, HashCost cost = HashCost::kModerate);

// True when the password matches an Argon2id string (any cost). False for a
// wrong password and for a string that is not an Argon2id hash. Constant time
// in the password; never throws.
bool argon2_verify(std::string_view stored, std::string_view password);

// The string is an Argon2id hash of this kind ("$argon2id$").
bool is_argon2id(std::string_view stored);

// The string was made with less work than `cost` asks today.
bool argon2_needs_rehash(std::string_view stored, HashCost cost = HashCost::kModerate);

// Overwrites the bytes of a secret with zeros (in a way the compiler cannot
// leave out) and empties it.
void wipe_secret(std::string& secret);

}  // namespace plat
