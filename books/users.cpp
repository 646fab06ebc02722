// Company login users and roles: the store behind the login form and the
// Users and Passwords screens, the older PBKDF2 password form and the login
// check (see users.h for the password forms).
#include "books/users.h"

#include <sqlite3.h>

#include <cstring>
#include <random>
#include <stdexcept>

#include "books/books.h"
#include "books/schema.h"
#include "foundation/db.h"
#include "foundation/sha256.h"
#include "foundation/text.h"

namespace users {

// The hasher handed in by set_password_hasher (also read by login_user below).
PasswordHasher& hasher() {
    // One hasher serves the whole program, made with empty functions at the first call. The
    // returned reference lets set_password_hasher replace it in place, and later hashing and
    // logins then use the new one.
    static PasswordHasher h;
    return h;
}

namespace {

// NOCASE on name makes "Clerk" and "clerk" the same key, so a plain WHERE name=? ignores ASCII
// case. The role column has no such collation, so queries that match a custom role add COLLATE
// NOCASE themselves.
const char* const kUserTable =
    "CREATE TABLE IF NOT EXISTS app_users(name TEXT PRIMARY KEY COLLATE NOCASE, role TEXT NOT NULL, "
    "salt TEXT NOT NULL, hash TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, "
    "created TEXT DEFAULT (datetime('now','localtime')), last_login TEXT DEFAULT '')";
// perms holds the permission keys joined by commas, written by save_role and split again by
// list_roles, so a key must not contain a comma.
const char* const kRoleTable =
    "CREATE TABLE IF NOT EXISTS app_roles(name TEXT PRIMARY KEY COLLATE NOCASE, perms TEXT NOT NULL DEFAULT '')";

// The query must have one placeholder, for the name, and give the count as its first column.
long long count_of(db::Database& db, const std::string& sql, const std::string& name) {
    db::Statement st(db, sql);
    st.bind_text(name);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// The modern hash of a password; refuses when the program handed in no hasher.
std::string modern_hash(std::string_view password) {
    if (!hasher().hash) throw std::runtime_error("Password hashing is not available in this build yet");
    return hasher().hash(password);
}

}  // namespace

// ---- permission keys and built-in roles -------------------------------------------

const std::vector<std::pair<std::string, std::string>>& permission_list() {
    // builtin_permissions builds the Administrator and Accountant sets from this list, so a key
    // added here reaches both roles unless it is also erased there for the Accountant.
    static const std::vector<std::pair<std::string, std::string>> list = {
        {kSales, "Sale invoices and sale returns"},
        {kPurchase, "Purchase bills and returns"},
        {kPayments, "Payment-In / Payment-Out, transfers"},
        {kExpenses, "Expenses and fixed assets"},
        {kService, "Service jobs"},
        {kEnterVouchers, "Enter vouchers (Tally mode too)"},
        {kAlterVouchers, "Change saved entries"},
        {kDeleteVouchers, "Delete entries"},
        {kManageMasters, "Create / alter parties, items, ledgers"},
        {kViewReports, "Reports"},
        {kImportData, "Import from Excel"},
        {kBackupData, "Backup"},
        {kRestoreData, "Restore"},
        {kAlterCompany, "Company details and settings"},
        {kManageUsers, "Users, roles and security"},
    };
    return list;
}

const std::vector<std::string>& builtin_roles() {
    // list_roles puts the built-in roles in this order. The keys must stay lower case, because
    // save_role compares them with a lowered name.
    static const std::vector<std::string> keys = {kAdmin, kAccountant, kDataEntry, kViewer};
    return keys;
}

// Folds ASCII letters alone, as SQLite's NOCASE does, so this test and the name comparisons in the
// queries agree. Accented letters that differ in case count as different.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string role_title(std::string_view key) {
    if (key == kAdmin) return "Administrator";
    if (key == kAccountant) return "Accountant";
    if (key == kDataEntry) return "Data Entry";
    if (key == kViewer) return "Viewer (reports only)";
    return std::string(key);
}

// Both comparisons are exact: "Data Entry" gives "data_entry", while "data entry" matches neither
// and comes back as if it were a custom role's name.
std::string role_key(std::string_view text) {
    for (const std::string& k : builtin_roles())
        if (text == k || text == role_title(k)) return k;
    return trim(text);
}

std::set<std::string> builtin_permissions(std::string_view key) {
    std::set<std::string> all;
    for (const auto& [k, caption] : permission_list()) all.insert(k);
    if (key == kAdmin) return all;
    if (key == kAccountant) {
        // Twelve of the 15 keys remain after these three are taken out.
        all.erase(kRestoreData);
        all.erase(kAlterCompany);
        all.erase(kManageUsers);
        return all;
    }
    // This role may enter vouchers but not alter or delete saved ones: those two keys are absent
    // from the set.
    if (key == kDataEntry)
        return {kViewReports, kEnterVouchers, kManageMasters, kSales, kPurchase, kPayments, kExpenses, kService};
    if (key == kViewer) return {kViewReports};
    // An empty set tells role_permissions that the key is not built in, so a built-in role must
    // have at least one permission.
    return {};
}

// ---- store ------------------------------------------------------------------------------

// A file open for reading only (a read-only company) gets no table: nothing
// may be written to it, and a missing table reads as no users or roles.
static bool read_only_file(db::Database& db) { return sqlite3_db_readonly(db.handle(), "main") == 1; }
void ensure_user_table(db::Database& db) {
    if (!read_only_file(db)) db::exec_sql(db, kUserTable);
}
void ensure_role_table(db::Database& db) {
    if (!read_only_file(db)) db::exec_sql(db, kRoleTable);
}

std::vector<Role> list_roles(db::Database& db) {
    ensure_role_table(db);
    std::vector<Role> out;
    // Built-in roles come from the code, not the table, and carry their title as the name, not
    // their key.
    for (const std::string& k : builtin_roles()) out.push_back({role_title(k), builtin_permissions(k), true});
    db::Statement st(db, "SELECT name, perms FROM app_roles ORDER BY name COLLATE NOCASE");
    while (st.step()) {
        Role r;
        r.name = db::column_text(st, 0);
        const std::string perms = db::column_text(st, 1);
        size_t start = 0;
        // Splits the comma-joined text. For "sales,service" the first comma is at 5, which gives
        // "sales"; the next piece runs from 6 to the end at 13, and start becomes 14, which ends
        // the loop. Empty pieces are skipped, so an empty text gives an empty set.
        while (start <= perms.size()) {
            size_t comma = perms.find(',', start);
            if (comma == std::string::npos) comma = perms.size();
            if (comma > start) r.perms.insert(perms.substr(start, comma - start));
            start = comma + 1;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::set<std::string> role_permissions(db::Database& db, const std::string& role) {
    // A built-in key is answered without touching the database; custom roles are looked up
    // afterwards.
    std::set<std::string> fixed = builtin_permissions(role);
    if (!fixed.empty()) return fixed;
    // Built-in roles are passed over because their name here is a title: otherwise the text
    // "Administrator" would be given the rights of the key "admin".
    for (const Role& r : list_roles(db))
        if (!r.builtin && same_name(r.name, role)) return r.perms;
    return {};
}

void save_role(db::Database& db, const std::string& old_name, const Role& role) {
    ensure_role_table(db);
    const std::string name = trim(role.name);
    if (name.empty()) throw std::runtime_error("Give the role a name");
    // Both key and title are refused, in any letter case. A custom role stored as "admin" could
    // not take effect, since role_permissions tries the built-in keys first.
    for (const std::string& k : builtin_roles())
        if (lower(name) == lower(role_title(k)) || lower(name) == k)
            throw std::runtime_error(name + " is a built-in role - choose another name");
    // An empty set is how role_permissions reports an unknown role, so a role saved without
    // permissions could not be given to a user.
    if (role.perms.empty()) throw std::runtime_error("Give the role at least one permission");
    std::string joined;
    // The set is sorted, so the same permissions give the same text: backup_data and sales become
    // "backup_data,sales".
    for (const std::string& p : role.perms) joined += (joined.empty() ? "" : ",") + p;
    // Delete, insert and the users' rename stand or fall together: a failure
    // keeps the old role and its users' rights.
    db::Transaction tx(db);
    if (!old_name.empty()) db::Statement(db, "DELETE FROM app_roles WHERE name=?").bind_text(old_name).run();
    db::Statement(db, "INSERT OR REPLACE INTO app_roles(name, perms) VALUES(?,?)").bind_text(name).bind_text(joined).run();
    // Users hold a custom role by its name, not by an id, so a rename has to be carried into
    // app_users or they would lose their rights. A change of letter case alone needs no update,
    // because roles are matched ignoring case.
    if (!old_name.empty() && !same_name(old_name, name)) {
        ensure_user_table(db);
        db::Statement(db, "UPDATE app_users SET role=? WHERE role=? COLLATE NOCASE").bind_text(name).bind_text(old_name).run();
    }
    tx.commit();
}

void delete_role(db::Database& db, const std::string& name) {
    ensure_role_table(db);
    ensure_user_table(db);
    // Switched-off users count as well, since they keep their role and may be switched on again.
    if (count_of(db, "SELECT COUNT(*) FROM app_users WHERE role=? COLLATE NOCASE", name) > 0)
        throw std::runtime_error("Users have this role - give them another role first");
    db::Statement(db, "DELETE FROM app_roles WHERE name=?").bind_text(name).run();
}

void save_role(Books& books, const std::string& old_name, const Role& role) {
    // The check's result is not used, so it must throw to stop the change. Books without a rights
    // check go straight to the save.
    if (books.rights_check) books.rights_check(kManageUsers);
    save_role(books.db, old_name, role);
}

void delete_role(Books& books, const std::string& name) {
    // Asked before the delete for the same reason as in save_role above.
    if (books.rights_check) books.rights_check(kManageUsers);
    delete_role(books.db, name);
}

std::vector<User> list_users(db::Database& db) {
    ensure_user_table(db);
    std::vector<User> out;
    db::Statement st(db,
                     "SELECT name, role, active, COALESCE(last_login,'') FROM app_users ORDER BY CASE role WHEN "
                     "'admin' THEN 0 ELSE 1 END, name COLLATE NOCASE");
    while (st.step())
        out.push_back({db::column_text(st, 0), db::column_text(st, 1), sqlite3_column_int64(st, 2) != 0,
                       db::column_text(st, 3)});
    return out;
}

// Zero means that the named user, if an active Administrator, is the last one; store_user and
// delete_user ask this before they take that standing away.
long long other_active_admins(db::Database& db, const std::string& name) {
    return count_of(db, "SELECT COUNT(*) FROM app_users WHERE role='admin' AND active=1 AND name<>? COLLATE NOCASE",
                    name);
}

bool count_active_users(db::Database& db) {
    // A read-only file cannot be given the table, so the schema is asked first; counting in a
    // missing table would fail.
    if (read_only_file(db) && !schema_holds(db, "table", "app_users")) return false;
    ensure_user_table(db);
    return db::query_int(db, "SELECT COUNT(*) FROM app_users WHERE active=1") > 0;
}

void store_user(db::Database& db, const std::string& old_name, const User& user, const std::string& password) {
    ensure_user_table(db);
    const std::string name = trim(user.name);
    if (name.empty()) throw std::runtime_error("User name cannot be blank");
    // The role must be a built-in key or an existing custom role's name. A built-in title such as
    // "Administrator" has no permissions under that name and is refused.
    if (role_permissions(db, user.role).empty()) throw std::runtime_error("Choose a role");
    db::Transaction tx(db);
    // False also when the old user has been deleted meanwhile; the save then goes on as for a new
    // user and needs a password.
    const bool old_exists =
        !old_name.empty() && count_of(db, "SELECT COUNT(*) FROM app_users WHERE name=?", old_name) > 0;
    if (db::query_int(db, "SELECT COUNT(*) FROM app_users") == 0 && user.role != kAdmin)
        throw std::runtime_error("The first user must be an Administrator (who manages the other users)");
    // The clash test is left out when the name stays the same apart from letter case, so "clerk"
    // can become "Clerk" without clashing with its own row.
    if (!(!old_name.empty() && same_name(old_name, name)) &&
        count_of(db, "SELECT COUNT(*) FROM app_users WHERE name=?", name) > 0)
        throw std::runtime_error("A user named " + name + " already exists");
    if (old_exists) {
        // A user who ends up as an active Administrator cannot leave the company without one, so
        // the check is needed just for a demotion or a switch-off.
        if (!(user.role == kAdmin && user.active)) {
            db::Statement st(db, "SELECT role, active FROM app_users WHERE name=?");
            st.bind_text(old_name);
            // step() must come first: the columns may be read only when a row was found.
            const bool was_active_admin =
                st.step() && db::column_text(st, 0) == kAdmin && sqlite3_column_int64(st, 1) != 0;
            if (was_active_admin && other_active_admins(db, old_name) == 0)
                throw std::runtime_error("This is the only Administrator: make another Administrator first");
        }
        // With no password typed, salt and hash are left out of the update and the old password
        // stays valid.
        if (password.empty()) {
            db::Statement(db, "UPDATE app_users SET name=?, role=?, active=? WHERE name=?")
                .bind_text(name).bind_text(user.role).bind_int(user.active ? 1 : 0).bind_text(old_name).run();
        } else if (password.size() >= 4) {
            // Hashed before the update is prepared, so a failing hasher leaves the row as it was.
            // The salt column is emptied because the new string carries its own salt.
            const std::string hash = modern_hash(password);
            db::Statement(db, "UPDATE app_users SET name=?, role=?, active=?, salt=?, hash=? WHERE name=?")
                .bind_text(name).bind_text(user.role).bind_int(user.active ? 1 : 0).bind_text("")
                .bind_text(hash).bind_text(old_name).run();
        } else {
            throw std::runtime_error("The password needs at least 4 characters");
        }
    } else {
        // A new row has no earlier hash to fall back on, so a blank password cannot mean "keep the
        // old one" here.
        if (password.empty()) throw std::runtime_error("Give the new user a password");
        if (password.size() < 4) throw std::runtime_error("The password needs at least 4 characters");
        const std::string hash = modern_hash(password);
        db::Statement(db, "INSERT INTO app_users(name, role, salt, hash, active) VALUES(?,?,?,?,?)")
            .bind_text(name).bind_text(user.role).bind_text("").bind_text(hash).bind_int(user.active ? 1 : 0).run();
    }
    tx.commit();
}

void delete_user(db::Database& db, const std::string& name) {
    ensure_user_table(db);
    db::Transaction tx(db);
    bool active_admin = false;
    {
        // The inner block ends this reading statement before the row is deleted.
        db::Statement st(db, "SELECT role, active FROM app_users WHERE name=?");
        st.bind_text(name);
        if (!st.step()) throw std::runtime_error("No user named " + name);
        active_admin = db::column_text(st, 0) == kAdmin && sqlite3_column_int64(st, 1) != 0;
    }
    const long long total = db::query_int(db, "SELECT COUNT(*) FROM app_users");
    // With one Administrator and one viewer the total is 2 and the delete is refused. When the
    // Administrator is the sole user the total is 1 and the delete goes through, after which the
    // company asks for no login.
    if (active_admin && other_active_admins(db, name) == 0 && total > 1)
        throw std::runtime_error(
            "This is the only Administrator: remove the other users first, or make another Administrator");
    db::Statement(db, "DELETE FROM app_users WHERE name=?").bind_text(name).run();
    tx.commit();
}

// ---- password hashing ---------------------------------------------------------------------

void set_password_hasher(PasswordHasher h) { hasher() = std::move(h); }
// Both functions are required; needs_rehash is optional and is tested separately in login_user.
bool has_password_hasher() { return hasher().hash && hasher().verify; }

// Capitals are refused because to_hex writes small letters. A modern string begins with "$", so it
// cannot be taken for this form.
bool is_legacy_hash(std::string_view stored) {
    if (stored.size() != 64) return false;
    for (char c : stored)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace users

namespace {

const char kHexDigits[] = "0123456789abcdef";

std::string to_hex(const unsigned char* bytes, size_t n) {
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High half first: the byte 0x3a becomes "3a".
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 15];
    }
    return out;
}

// Constant-time comparison: the XOR of the lengths ORed with the XOR of every
// byte pair over the shorter length.
bool same_text(std::string_view a, std::string_view b) {
    unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    // volatile makes the program carry out each read and write of acc, so the loop cannot be
    // shortened to stop at the first difference.
    volatile unsigned char acc = 0;
    for (size_t i = 0; i < n; ++i) acc = acc | static_cast<unsigned char>(a[i] ^ b[i]);
    return (diff | acc) == 0;
}

}  // namespace

std::string new_salt() {
    std::random_device rd;
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd() & 0xFF);
    return to_hex(bytes, sizeof bytes);
}

std::string hash_password(std::string_view password, std::string_view salt) {
    // HMAC with the key's inner and outer pads hashed once and copied per use.
    unsigned char key[64] = {};
    // HMAC works with a key of one 64-byte block: a longer password is replaced by its 32-byte
    // digest, a shorter one is copied, and the rest of the block stays zero.
    if (password.size() > 64) {
        Sha256 k;
        k.update(password);
        k.finish(key);
    } else {
        std::memcpy(key, password.data(), password.size());
    }
    unsigned char pad[64];
    Sha256 inner, outer;
    for (int i = 0; i < 64; ++i) pad[i] = key[i] ^ 0x36;
    inner.update(pad, 64);
    for (int i = 0; i < 64; ++i) pad[i] = key[i] ^ 0x5c;
    outer.update(pad, 64);
    // The message is read in full before out is written, so both may be the same buffer, as in the
    // loop below.
    auto hmac = [&](const unsigned char* msg, size_t n, unsigned char* out) {
        Sha256 in = inner;
        in.update(msg, n);
        unsigned char mid[32];
        in.finish(mid);
        Sha256 o = outer;
        o.update(mid, 32);
        o.finish(out);
    };
    std::string first(salt);
    // The block number 1 as four big-endian bytes. The explicit length is needed because the text
    // would otherwise end at its first zero byte. One block is enough, since the 32 bytes wanted
    // are exactly one SHA-256 output.
    first += std::string("\0\0\0\1", 4);
    unsigned char u[32], block[32];
    hmac(reinterpret_cast<const unsigned char*>(first.data()), first.size(), u);
    std::memcpy(block, u, 32);
    // Starts at 1 because the first round is already in block: 1 + 19,999 makes the 20,000
    // iterations. Changing the count would make the stored older hashes fail.
    for (int j = 1; j < 20000; ++j) {
        hmac(u, 32, u);
        for (int i = 0; i < 32; ++i) block[i] ^= u[i];
    }
    return to_hex(block, 32);
}

std::string login_user(db::Database& db, const std::string& name, const std::string& password) {
    users::ensure_user_table(db);
    std::string role, salt, stored, stored_name;
    bool found = false;
    {
        // A switched-off user gives no row and so takes the same path as an unknown name.
        db::Statement st(db, "SELECT role, salt, hash, name FROM app_users WHERE name=? AND active=1");
        st.bind_text(trim(name));
        if (st.step()) {
            found = true;
            role = db::column_text(st, 0);
            salt = db::column_text(st, 1);
            stored = db::column_text(st, 2);
            stored_name = db::column_text(st, 3);
        }
    }
    const users::PasswordHasher& h = users::hasher();
    const bool modern = users::has_password_hasher();
    bool ok = false;
    if (found && users::is_legacy_hash(stored)) {
        // The older form is checked by this module's own code and needs no hasher.
        ok = same_text(hash_password(password, salt), stored);
    } else if (found && modern) {
        ok = h.verify(stored, password);  // false for a form it does not know
    } else {
        // No such active user: one full check all the same, against a stored
        // hash of the same cost as the users' own (its outcome is dropped), so
        // the time taken does not tell whether the name exists.
        std::string other;
        {
            // The comparison gives 1 for a modern hash and 0 otherwise, so descending order
            // prefers a modern one. With no users at all, other stays empty and the older hash is
            // computed instead.
            db::Statement st(db, "SELECT hash FROM app_users ORDER BY substr(hash,1,10)='$argon2id$' DESC LIMIT 1");
            if (st.step()) other = db::column_text(st, 0);
        }
        if (modern && !users::is_legacy_hash(other) && !other.empty())
            (void)h.verify(other, password);
        else
            (void)hash_password(password, "0");
    }
    if (!ok) return "";
    db::Statement(db, "UPDATE app_users SET last_login=datetime('now','localtime') WHERE name=?")
        .bind_text(stored_name).run();
    // An older or cheaper hash is stored anew now that the password is known.
    // When that fails (no memory for the work) the old hash stays and the
    // login stands.
    const bool weak = users::is_legacy_hash(stored) || (h.needs_rehash && h.needs_rehash(stored));
    if (weak && modern) {
        std::string fresh;
        try {
            fresh = h.hash(password);
        } catch (const std::exception&) {
            return role;
        }
        // Salt and hash change in one statement, so the row cannot hold a new hash beside an old
        // salt. At the next login the hash is no longer in the older form.
        db::Statement(db, "UPDATE app_users SET salt='', hash=? WHERE name=?").bind_text(fresh).bind_text(stored_name).run();
    }
    return role;
}
