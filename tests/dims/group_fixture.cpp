// The business-group test folder: four companies written through the
// program's own company maker and saves, one of them spoilt afterwards.
#include "tests/dims/group_fixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <stdlib.h>

#include "books/books.h"
#include "books/company_create.h"
#include "books/users.h"
#include "platform/password_hash.h"

namespace dgfix {

namespace {

// Writes the test companies to disk and gives back the paths of their books. make_member makes one
// company and puts it in a group, and make_group_folder and make_delta build on it and add users,
// parties and items. MadeOnce makes the group folder once in a temporary place and hands out
// copies, so a test may change its own copy freely. A company's books are closed before its file
// is copied or spoilt, which the inner scopes see to.
std::string make_member(const std::string& folder, const char* name, const char* gstin, const char* group,
                        int year) {
    CompanyInfo info;
    info.name = name;
    info.gstin = gstin;
    // A GSTIN beginning with 27 gives Maharashtra; one with 08, or none, gives Rajasthan.
    info.state = std::string(gstin).rfind("27", 0) == 0 ? "Maharashtra" : "Rajasthan";
    // Builds the date as yyyymmdd: 2026 * 10000 + 401 is 20260401, the first of April.
    info.fy_from = year * 10000 + 401;
    info.books_from = info.fy_from;
    const std::string path = new_company(folder, info, 0);
    Books b;
    b.open_company(path);
    b.set_meta("mb_group", group);
    return path;
}

}  // namespace

GroupFolder make_group_folder(const std::string& folder, int year) {
    std::filesystem::create_directories(folder);
    GroupFolder g;
    g.folder = folder;
    g.asha = make_member(folder, "Asha Traders", "08AABCM1234A1Z7", "Mehta Group", year);
    g.bharat = make_member(folder, "Bharat Stores", "", "MEHTA GROUP", year);
    g.chetan = make_member(folder, "Chetan Agencies", "27AABCM9012C1ZV", "mehta group", year);
    // The hasher holds for the whole process, so one that is already set is kept. The light cost
    // keeps the making of users quick.
    if (!users::has_password_hasher())
        users::set_password_hasher(
            {[](std::string_view pw) { return plat::argon2_hash(pw, plat::HashCost::kLight); },
             [](std::string_view s, std::string_view pw) { return plat::argon2_verify(s, pw); },
             {}});
    {
        Books b;
        b.open_company(g.chetan);
        users::ensure_user_table(b.db);
        users::store_user(b.db, "", users::User{"admin", users::kAdmin, true, ""}, kFixturePassword);
        users::store_user(b.db, "", users::User{kFixtureAccountant, users::kAccountant, true, ""},
                          kFixturePassword);
        users::store_user(b.db, "", users::User{kFixtureViewer, users::kViewer, true, ""}, kFixturePassword);
    }
    g.broken = make_member(folder, "Dhruv Mart", "", "Mehta Group", year);
    // Spoil the header and the first pages: the file is no SQLite database any more.
    std::error_code ec;
    // SQLite could bring back good pages from a write-ahead log left beside the file. The error
    // code is ignored because these files may not be there.
    std::filesystem::remove(g.broken + "-wal", ec);
    std::filesystem::remove(g.broken + "-shm", ec);
    // Opening for both reading and writing keeps the file's contents, so only the first 8192 bytes
    // are replaced and the rest stays.
    std::fstream f(g.broken, std::ios::in | std::ios::out | std::ios::binary);
    const std::string junk(8192, 'x');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    return g;
}

std::string make_delta(const std::string& folder, int year) {
    const std::string path = make_member(folder, "Delta Supplies", "08AADCD5678B1Z2", "", year);
    Books b;
    b.open_company(path);
    for (int i = 1; i <= 8; ++i) {
        Ledger l;
        l.name = "Delta Party " + std::to_string(i);
        l.grp = b.group_id_by_name(i <= 4 ? "Sundry Debtors" : "Sundry Creditors");
        l.state = "Rajasthan";
        l.phone = "0141-55500" + std::to_string(i);
        b.save_ledger(l);
    }
    std::int64_t unit = 0;
    if (const Unit* made = b.unit_by_symbol("Nos")) {  // a new company may have it already
        unit = made->id;
    } else {
        Unit nos;
        nos.symbol = "Nos";
        nos.formal = "Numbers";
        unit = b.save_unit(nos);
    }
    StockGroup tools;
    tools.name = "Hand Tools";
    const std::int64_t grp = b.save_stock_group(tools);
    int rate = 0;
    for (const char* name : {"Chisel", "Hammer", "Spanner"}) {
        StockItem it;
        it.name = name;
        it.grp = grp;
        it.unit = unit;
        // The rate grows with each item: 15000, 30000 and 45000.
        it.std_rate = (rate += 15000);
        b.save_item(it);
    }
    return path;
}

MadeOnce::MadeOnce(int year) {
    // mkdtemp writes the final name over the six X in this string, so it must be a buffer that can
    // be changed.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kp_group_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = tmpl;
    made_ = make_group_folder(root_ + "/data", year);
}

MadeOnce::~MadeOnce() {
    // With an error code remove_all reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

GroupFolder MadeOnce::copy_to(const std::string& folder) const {
    namespace fs = std::filesystem;
    fs::copy(made_.folder, folder, fs::copy_options::recursive);
    // Turns a path in the made folder into the same path in the copy by keeping the part below the
    // data folder.
    auto moved = [&](const std::string& path) {
        return (fs::path(folder) / fs::path(path).lexically_relative(made_.folder)).string();
    };
    return GroupFolder{folder, moved(made_.asha), moved(made_.bharat), moved(made_.chetan),
                       moved(made_.broken)};
}

}  // namespace dgfix
