#pragma once
// The companies of a data folder and making a new one.
//
// A data folder holds one sub-folder per company, named by the company's
// number, each with the company database books.db. New companies take the
// first free number from 10000 upward.
#include <string>
#include <vector>

#include "books/records.h"

// A sub-folder of the data folder that holds something named books.db
// which the company list leaves out, and why.
struct Unlisted {
    enum Why {
        listed,       // (not left out: a company)
        not_file,     // books.db is a folder, FIFO, socket, device or a broken link
        not_company,  // a file that is not a company database, or cannot be read as one
    };
    std::string folder;  // the sub-folder's name
    Why why = not_company;
};

// The companies found in the data folder, sorted by name (ASCII case
// ignored). Reads each company's settings, data version and last voucher
// date. Only reads: no company file is ever written, locked for writing or
// given a file beside it, and a books.db that is not a regular file is never
// opened. Never throws: a missing folder gives an empty list and a sub-folder
// without a readable company database is left out; with `unlisted` given,
// the sub-folders that hold a books.db left out are added to it, by name.
std::vector<CompanyInfo> list_companies(const std::string& data_folder, std::vector<Unlisted>* unlisted = nullptr);

// Makes a new company in the data folder under the given number (0: the
// first free one from 10000 up) with the standard masters and the settings of
// info (saved with its db_path set to the new books.db path). Returns that path.
// Throws std::runtime_error: "Company name cannot be blank", "Data folder N is
// already in use" (also for a folder that holds other files), or the error of
// a failing step; a failed creation leaves no company folder behind.
std::string new_company(const std::string& data_folder, const CompanyInfo& info, int number);
