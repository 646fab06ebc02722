#pragma once
// Company login users and roles: the tables app_users and app_roles in the
// company's own database, the 15 permission keys, the four built-in roles,
// custom roles, password hashing and the login check, with the rules that keep
// a company from locking itself out (the first user is an Administrator; the
// last active Administrator cannot be demoted, switched off or deleted while
// other users exist).
//
// Passwords: new and changed passwords are stored as a self-describing
// Argon2id string ("$argon2id$v=19$m=...,t=...,p=...$salt$hash", salt column
// empty). Argon2id lives in platform/ (libsodium), which sits above this
// module, so the program hands its hasher in once at start-up with
// users::set_password_hasher; without one no password can be set and every
// login is refused. The older form (PBKDF2-HMAC-SHA-256, 20,000 iterations,
// 64 hex characters over a 32-hex-character salt) still verifies and is
// replaced by the new form at the next successful login.
//
// Every failure is a std::runtime_error carrying the user's message. UI thread
// only.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Books;

namespace db {
class Database;
}

namespace users {

// ---- permission keys and built-in roles -------------------------------------
inline constexpr const char* kSales = "sales";
inline constexpr const char* kPurchase = "purchase";
inline constexpr const char* kPayments = "payments";
inline constexpr const char* kExpenses = "expenses";
inline constexpr const char* kService = "service";
inline constexpr const char* kEnterVouchers = "enter_vouchers";
inline constexpr const char* kAlterVouchers = "alter_vouchers";
inline constexpr const char* kDeleteVouchers = "delete_vouchers";
inline constexpr const char* kManageMasters = "manage_masters";
inline constexpr const char* kViewReports = "view_reports";
inline constexpr const char* kImportData = "import_data";
inline constexpr const char* kBackupData = "backup_data";
inline constexpr const char* kRestoreData = "restore_data";
inline constexpr const char* kAlterCompany = "alter_company";
inline constexpr const char* kManageUsers = "manage_users";

inline constexpr const char* kAdmin = "admin";
inline constexpr const char* kAccountant = "accountant";
inline constexpr const char* kDataEntry = "data_entry";
inline constexpr const char* kViewer = "viewer";

// One login user as the lists hand it out; salt and hash never leave the database.
struct User {
    std::string name;        // login name as stored
    std::string role;        // role key: a built-in key or a custom role's name
    bool active = true;      // may log in ("Can log in")
    std::string last_login;  // local date-time text of the last login; empty when never
};

// A role: built-in (titled) or custom (stored in app_roles).
struct Role {
    std::string name;             // built-in: its title; custom: its stored name
    std::set<std::string> perms;  // permission keys, ascending byte order
    bool builtin = false;
};

// The 15 (key, caption) pairs in display order.
const std::vector<std::pair<std::string, std::string>>& permission_list();
// admin, accountant, data_entry, viewer.
const std::vector<std::string>& builtin_roles();
// Built-in key -> its title; any other text comes back unchanged.
std::string role_title(std::string_view key);
// Built-in key or title (exact) -> the key; anything else -> the text trimmed.
std::string role_key(std::string_view text);
// Two user or custom role names are the same: equal ignoring ASCII letter case.
bool same_name(std::string_view a, std::string_view b);
// The fixed set of an exact built-in key; empty otherwise.
std::set<std::string> builtin_permissions(std::string_view key);

// ---- store --------------------------------------------------------------------
void ensure_user_table(db::Database& db);
void ensure_role_table(db::Database& db);
// Permissions of a built-in key or a custom role (name ignoring case); empty
// when there is no such role.
std::set<std::string> role_permissions(db::Database& db, const std::string& role);
// Built-in roles, then custom roles by name.
std::vector<Role> list_roles(db::Database& db);
// Creates (old_name empty), alters or renames a custom role, in one savepoint.
void save_role(db::Database& db, const std::string& old_name, const Role& role);
// Deletes a custom role nobody holds.
void delete_role(db::Database& db, const std::string& name);
// The same two through the open company's books: the books' rights check is
// asked for manage_users first, so a logged-in role without it changes nothing.
void save_role(Books& books, const std::string& old_name, const Role& role);
void delete_role(Books& books, const std::string& name);
// All users, administrators first, then by name ignoring case.
std::vector<User> list_users(db::Database& db);
// Creates (old_name empty or gone) or alters a user; an empty password keeps
// the old one when altering.
void store_user(db::Database& db, const std::string& old_name, const User& user,
                const std::string& password);
// Deletes a user (the last active Administrator only when no other user is left).
void delete_user(db::Database& db, const std::string& name);
// Active admin users other than the named one (the table must exist).
long long other_active_admins(db::Database& db, const std::string& name);
// True when at least one user may log in: the company then asks for a login.
bool count_active_users(db::Database& db);

// ---- password hashing ------------------------------------------------------------
// The modern hasher the program hands in: hash makes a self-describing string
// of a password; verify checks a password against such a string (false for a
// string it does not know), in constant time in the password; needs_rehash
// (optional) tells a string made with less work than hash makes today, which
// a successful login then replaces.
struct PasswordHasher {
    std::function<std::string(std::string_view password)> hash;
    std::function<bool(std::string_view stored, std::string_view password)> verify;
    std::function<bool(std::string_view stored)> needs_rehash;
};
void set_password_hasher(PasswordHasher hasher);
// True once a hasher has been handed in.
bool has_password_hasher();
// The stored hash is in the older PBKDF2 form (64 hex characters).
bool is_legacy_hash(std::string_view stored);

}  // namespace users

// 32 lowercase hex characters of fresh randomness (the older form's salt).
std::string new_salt();
// The older form: PBKDF2-HMAC-SHA-256 over the salt's characters, 20,000
// iterations, 32 bytes as 64 lowercase hex characters.
std::string hash_password(std::string_view password, std::string_view salt);
// The user's role key, or "" when refused (no such name, switched off, wrong
// password: all alike, and all costing one full hash). A successful login with
// an older-form hash stores the password again in the modern form.
std::string login_user(db::Database& db, const std::string& name, const std::string& password);
