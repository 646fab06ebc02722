#pragma once
// Company-wide operations of the shell that menus, keys and screens call:
// the company, data and import menus, backup and restore, the data folder,
// the voucher type a function key stands for and the title of a role.
//
//   app_menus.cpp   company_menu, data_menu, import_menu, voucher_type_for_key, role_title
//   backup.cpp      backup_company, auto_backup_settings, backup_company_part, backup_file_name
//   restore.cpp     restore_company, restore_file
//   data_folder.cpp change_data_path
//   sidebar.cpp     section_visible, in_section_family, sidebar_rows (and draw_sidebar, open_section of joins.h)
#include <memory>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "app/joins.h"
#include "foundation/db.h"

class App;
struct Key;
namespace db {
class Database;
}

// ---- side bar -----------------------------------------------------------------
// The heights of the side bar's rows: a section row, and a row under an
// unfolded Sale or Purchase. The tallest (section rows 24 to 38 high) whose
// `tops` section rows and `subs` sub-rows together fit `room` pixels, so the
// last row, Settings, is always drawn.
struct SidebarRows {
    int top = 0;
    int sub = 0;
};
inline constexpr int kSidebarRowMax = 38;
inline constexpr int kSidebarRowMin = 24;
SidebarRows sidebar_rows(int room, int tops, int subs);

// ---- menus --------------------------------------------------------------------
// The rows of each menu for the App's present state (built afresh each time).
MenuRows company_menu_rows(App& app);
MenuRows data_menu_rows(App& app);
// Builds and pushes the menu.
void company_menu(App& app);
void data_menu(App& app);
// Checks the import right and pushes the import menu; nothing without a company.
void import_menu(App& app);
// The voucher type a function key opens, given the type in use; empty: none.
std::string voucher_type_for_key(App& app, const Key& k, const std::string& current);
// The display title of a role key ("owner" -> "Office Administrator", ...).
std::string role_title(const std::string& role);

// Ends every step run on the stack as if its user had stopped it, so that a
// job holding a savepoint rolls it back before the company database closes.
void stop_step_runs(App& app);

// The local time as strftime text ("%Y%m%d", "%Y%m%d-%H%M%S").
std::string local_time_text(const char* format);

// ---- backup and restore ---------------------------------------------------------
// The company part of a backup name: the name with every byte that is not an
// ASCII letter or digit turned into "_", "-", the company's folder name.
std::string backup_company_part(const std::string& name, const std::string& db_path);
// company part + "-" + stamp ("%Y%m%d-%H%M%S") + ".db".
std::string backup_file_name(const std::string& name, const std::string& db_path, const std::string& stamp);
// Copies the database open on `database` to `target` with SQLite's online
// backup (db::backup_to), written under target + ".part", checked as `check`
// asks, and linked into place once on the disk. Throws SQLite's message
// ("output file already exists" when the target is there; "The backup was not
// kept: ..." when the copy fails its check), db::Stopped on Esc; then no file
// is left.
void copy_company_file(db::Database& database, const std::string& target,
                       db::CopyCheck check = db::CopyCheck::full);
// The same copy made a step at a time, for a progress screen: each step
// copies a slice of pages or waits briefly for the check of the copy, which
// runs on a thread of its own; the last step flushes the copy and links it
// into place. Destroying an unfinished copy (Esc, a failed step) stops it and
// removes the part file and whatever SQLite kept beside it.
class CompanyCopy {
public:
    CompanyCopy(db::Database& from, std::string target, db::CopyCheck check);
    ~CompanyCopy();
    CompanyCopy(const CompanyCopy&) = delete;
    CompanyCopy& operator=(const CompanyCopy&) = delete;
    // True while more remains; the state counts pages and says what is done.
    bool step(StepState& st);
    // The part file, made empty and held locked while the copy is written.
    class PartLock;

private:
    std::string target_, part_;
    std::unique_ptr<PartLock> held_;
    std::unique_ptr<db::BackupRun> run_;
    bool kept_ = false;
};
// The Backup form.
void backup_company(App& app);
// The manual backup of the company whose label is `choice` into folder `dest`;
// returns the file written. Throws "Select a company", a refused right, ...
std::string backup_to(App& app, const std::string& choice, const std::string& dest);
// The Automatic Backup form.
void auto_backup_settings(App& app);
// The Restore form.
void restore_company(App& app);
// Restores one backup file as a new company; never throws. Returns the new
// company's number, 0 when the restore failed.
int restore_file(App& app, const std::string& path);

// ---- data folder ------------------------------------------------------------------
// The Specify Path form.
void change_data_path(App& app);
// The form's accept action: makes `folder` the data folder (for good when save).
void use_data_path(App& app, const std::string& folder, bool save);

// ---- side bar ------------------------------------------------------------------------
struct SectionEntry {
    const char* key;
    const char* caption;
    char32_t icon;      // 0: a sub-entry without icon
    const char* group;  // heading the sub-entry belongs to; "" for a top-level row
};
// The side bar's section table, in drawing order.
const std::vector<SectionEntry>& section_table();
bool section_visible(App& app, const SectionEntry& e);
bool in_section_family(const std::string& current, const std::string& family);
