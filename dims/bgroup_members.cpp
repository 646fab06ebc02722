// Business group membership: the kept data folder, the group settings in a
// company's meta table, and the groups of a data folder read through the
// company list.
#include "dims/bgroup_members.h"

#include "books/books.h"
#include "books/company_create.h"
#include "books/text_util.h"
#include "dims/bgroup_intent.h"

namespace bgroup {

namespace {

// A program that reads a group reads files that sharing gave two tables of
// its own: the company-file check knows them wherever this file is linked,
// before any company is listed (not only after the module's install).
const bool intent_tables_known = [] {
    know_intent_tables();
    return true;
}();

std::string& kept_path() {
    static std::string path;
    return path;
}

}  // namespace

void set_data_path(const std::string& path) {
    kept_path() = path;
}

const std::string& data_path() {
    return kept_path();
}

std::string group_name(Books& books) {
    return std::string(bk::trim_ws(books.get_meta("mb_group")));
}

void set_group_name(Books& books, const std::string& name) {
    books.set_meta("mb_group", std::string(bk::trim_ws(name)));
}

bool common_parties_on(Books& books) {
    return books.get_meta("mb_common_parties", "1") == "1";
}

bool common_items_on(Books& books) {
    return books.get_meta("mb_common_items", "1") == "1";
}

std::vector<Member> members(const std::string& data_folder, Books& books) {
    std::vector<Member> out;
    const std::string key = bk::ascii_lower(group_name(books));
    if (key.empty()) return out;
    out.push_back(Member{books.db_path, books.company.name, books.company.gstin, true});
    for (const CompanyInfo& c : list_companies(data_folder)) {
        if (c.db_path == books.db_path) continue;
        if (bk::ascii_lower(c.mb_group) != key) continue;
        out.push_back(Member{c.db_path, c.name, c.gstin, false});
    }
    return out;
}

std::map<std::string, std::vector<CompanyInfo>> list_groups(const std::string& data_folder) {
    std::map<std::string, std::vector<CompanyInfo>> out;
    std::map<std::string, std::string> first_writing;  // lower-cased name -> the name as first met
    for (const CompanyInfo& c : list_companies(data_folder)) {
        if (c.mb_group.empty()) continue;
        auto met = first_writing.emplace(bk::ascii_lower(c.mb_group), c.mb_group).first;
        out[met->second].push_back(c);
    }
    return out;
}

}  // namespace bgroup
