#pragma once
// Business groups: the data folder the program works in, a company's group
// name and sharing switches (kept in its meta table), the businesses of the
// open company's group and every group of a data folder. Membership is read
// afresh from the companies' files at every call; nothing is cached.
#include <map>
#include <string>
#include <vector>

#include "books/records.h"

class Books;

namespace bgroup {

// One business of a group, as seen from the open company.
struct Member {
    std::string path;   // its books.db, exactly as the company list gives it
    std::string name;   // the company name
    std::string gstin;  // empty when none
    bool self = false;  // the open company itself
};

// The data folder that holds every company folder (empty until first set).
void set_data_path(const std::string& path);
const std::string& data_path();

// meta mb_group of the company, trimmed (empty: in no group).
std::string group_name(Books& books);
// Stores the name trimmed; an empty result takes the company out of its group.
void set_group_name(Books& books, const std::string& name);
// meta mb_common_parties / mb_common_items: on when absent or exactly "1".
bool common_parties_on(Books& books);
bool common_items_on(Books& books);

// The businesses of the open company's group: the open company first, then
// the others of the data folder in the company list's order. Empty when the
// open company is in no group.
std::vector<Member> members(const std::string& data_folder, Books& books);

// Every group of the data folder with its companies in list order, keyed by
// the name as the first company met writes it (byte order of the keys).
std::map<std::string, std::vector<CompanyInfo>> list_groups(const std::string& data_folder);

}  // namespace bgroup
