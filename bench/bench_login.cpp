// bench-links: books platform
// One login to a company (login_user: the row read, the password check, the
// last-login stamp) with each stored password form: Argon2id at the cost the
// program stores (libsodium's moderate limits), the older PBKDF2-HMAC-SHA-256
// (20,000 iterations) kept verifying after the upgrade was switched off, and
// a name that does not exist (checked against a stored hash all the same).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "books/users.h"
#include "foundation/db.h"
#include "platform/password_hash.h"

namespace {

struct Company {
    std::string path;
    db::Database db;
    explicit Company(bool legacy) {
        path = (std::filesystem::temp_directory_path() / ("kp_bench_login_" + std::to_string(legacy) + ".db")).string();
        std::filesystem::remove(path);
        users::set_password_hasher({[](std::string_view pw) { return plat::argon2_hash(pw); },
                                    [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
                                    [](std::string_view s) { return plat::argon2_needs_rehash(s); }});
        db.open(path);
        users::store_user(db, "", {"Asha", "admin", true, ""}, "secret1");
        if (legacy) {
            const std::string salt = new_salt();
            db::Statement(db, "UPDATE app_users SET salt=?, hash=?")
                .bind_text(salt).bind_text(hash_password("secret1", salt)).run();
            // Keep the older form: no modern hasher, so no upgrade at login.
            users::set_password_hasher({});
        }
    }
    ~Company() {
        db.close();
        std::filesystem::remove(path);
    }
};

void BM_LoginArgon2id(benchmark::State& state) {
    Company c(false);
    for (auto _ : state) benchmark::DoNotOptimize(login_user(c.db, "asha", "secret1"));
}
BENCHMARK(BM_LoginArgon2id)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginArgon2idNoSuchUser(benchmark::State& state) {
    Company c(false);
    for (auto _ : state) benchmark::DoNotOptimize(login_user(c.db, "nobody", "secret1"));
}
BENCHMARK(BM_LoginArgon2idNoSuchUser)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginPbkdf2Legacy(benchmark::State& state) {
    Company c(true);
    for (auto _ : state) benchmark::DoNotOptimize(login_user(c.db, "asha", "secret1"));
}
BENCHMARK(BM_LoginPbkdf2Legacy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
