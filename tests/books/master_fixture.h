#pragma once
// A company made the way the program makes one (new_company, then
// open_company) in a temporary data folder, with short ways to add masters
// through the real save operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "books/books.h"
#include "books/company_create.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace mt {

// GSTINs whose check character is right (two of them public examples).
inline constexpr const char* kGstinMaharashtra = "27AAPFU0939F1ZV";
inline constexpr const char* kGstinKarnataka = "29AAGCB7383J1Z4";
inline constexpr const char* kGstinRajasthan = "08ABCDE1234F1Z0";

// One company made by new_company for the whole test program; each test
// works on a copy of its database file.
inline const std::string& template_company() {
    static testsupport::TempDir dir;
    static const std::string path = [] {
        CompanyInfo info;
        info.name = "Om Traders";
        info.state = "Rajasthan";
        return new_company(dir.str("Data"), info, 0);
    }();
    return path;
}

class NewCompany : public ::testing::Test {
public:
    testsupport::TempDir dir;
    std::string data;
    std::string path;
    Books b;

    void SetUp() override {
        data = dir.str("Data");
        std::filesystem::create_directories(std::filesystem::path(data) / "10000");
        path = (std::filesystem::path(data) / "10000" / "books.db").string();
        std::filesystem::copy_file(template_company(), path);
        b.open_company(path);
    }

    std::string rows(const std::string& sql) { return bt::rows(b.db, sql); }
    std::int64_t count(const std::string& sql) { return db::query_int(b.db, sql); }
    std::int64_t group(const std::string& name) { return b.group_id_by_name(name); }

    std::int64_t ledger(const std::string& name, const std::string& under) {
        Ledger l;
        l.name = name;
        l.grp = group(under);
        return b.save_ledger(l);
    }

    std::int64_t item(const std::string& name, double rate = 0) {
        StockItem it;
        it.name = name;
        it.gst_rate = rate;
        return b.save_item(it);
    }

    // The message of the exception f throws; empty when it throws none.
    template <class F>
    static std::string error_of(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

}  // namespace mt
