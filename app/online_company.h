#pragma once
// The record of one online company as the shell keeps it for the company in
// force. The online client fills it when an online company is opened; a local
// company keeps an empty record (empty id), and a company login puts its role
// and the role's rights here. The online client lists the account's companies
// in the same record.
#include <cstdint>
#include <set>
#include <string>

#include "foundation/json.h"

namespace cloud {

struct Company {
    std::string id;              // online id; empty for a company kept only on this computer
    int number = 0;              // the company number, and so its data folder name
    std::string name;
    std::string role;            // role key in force for this company
    std::int64_t last_rev = 0;   // highest revision received
    std::set<std::string> rights;  // right keys of the role, ascending (the server's "perms")
    Json info;                     // the company's information as the server keeps it; null when absent
};

}  // namespace cloud
