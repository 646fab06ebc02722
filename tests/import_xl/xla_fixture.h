#pragma once
// A small company for the Excel import's tests (standard groups, Cash, the
// built-in units, one godown), opened the way the program opens one, with
// short ways to build a sheet from headings and rows and to read the books.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "books/books.h"
#include "import_xl/plan.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace xlat {

class XlaCompany : public ::testing::Test {
public:
    testsupport::TempDir dir;
    std::string path;
    Books b;

    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "10001");
        path = (dir.path() / "10001" / "books.db").string();
        std::filesystem::copy_file(blank_company(), path);
        b.open_company(path);
    }

    // Made and opened once per test program; each test works on a copy.
    static std::string blank_company() {
        static testsupport::TempDir keep;
        static const std::string made = [] {
            const std::string p = keep.str("books.db");
            bt::make_company(p);
            Books once;
            once.open_company(p);
            return p;
        }();
        return made;
    }

    std::string rows(const std::string& sql) { return bt::rows(b.db, sql); }
    std::int64_t count(const std::string& sql) { return db::query_int(b.db, sql); }

    // A ledger saved through the books under the named group.
    std::int64_t ledger(const std::string& name, const std::string& group, std::int64_t opening = 0) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        l.opening = opening;
        return b.save_ledger(l);
    }
};

// A stand-in xdg-open first on the PATH for the object's life: it writes down
// what it was asked to open, so no desktop program starts.
class OpenerStandIn {
public:
    OpenerStandIn() {
        const std::string script = bin_.str("xdg-open");
        testsupport::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + bin_.str("opened.txt") + "\"\n");
        chmod(script.c_str(), 0755);
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin_.str() + ":" + old_path_).c_str(), 1);
    }
    ~OpenerStandIn() { setenv("PATH", old_path_.c_str(), 1); }
    OpenerStandIn(const OpenerStandIn&) = delete;
    OpenerStandIn& operator=(const OpenerStandIn&) = delete;

    // The paths opened so far, one a line, waiting up to two seconds for
    // `lines` of them (the opener runs in a process of its own).
    std::string opened(std::size_t lines) {
        std::string text;
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(bin_.str("opened.txt"))) text = testsupport::read_file(bin_.str("opened.txt"));
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

private:
    testsupport::TempDir bin_;
    std::string old_path_;
};

// A sheet of a heading row and data rows (row 1 is the headings).
inline import_xl::Sheet sheet(std::vector<std::string> headings, std::vector<std::vector<std::string>> data) {
    import_xl::Sheet s;
    s.push_back(std::move(headings));
    for (auto& r : data) s.push_back(std::move(r));
    return s;
}

}  // namespace xlat
