#pragma once
// A small company for the quick layer's tests: the standard groups, the Cash
// ledger and the built-in voucher types, opened the way the program opens a
// company, with short ways to add ledgers, items and bare voucher rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "books/books.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace qt {

class QuickCompany : public ::testing::Test {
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

    // A new company made once per test program and opened once (so its schema
    // is current); each test works on a copy, which opens in a fraction of
    // the time a new one takes to make.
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
    std::string dump() { return bt::dump(b.db); }
    static std::string error_of(const std::function<void()>& f) { return bt::error_of(f); }

    // A ledger saved through Books under the named group.
    std::int64_t ledger(const std::string& name, const std::string& group, std::int64_t opening = 0,
                        bool billwise = false) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        l.opening = opening;
        l.billwise = billwise;
        return b.save_ledger(l);
    }

    // A stock item with its standard rate, written with plain SQL.
    std::int64_t item(const std::string& name, double std_rate = 0) {
        db::Statement st(b.db, "INSERT INTO items(name,std_rate) VALUES(?,?)");
        st.bind_text(name).bind_double(std_rate);
        st.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    // A bare voucher row of the named type (no entries): enough for the
    // readers of numbers, places and voucher heads.
    std::int64_t voucher_row(const std::string& type, const std::string& number, int date = 20260501,
                             const std::string& ref_no = "", std::int64_t branch = 0, std::int64_t tender = 0) {
        const VoucherType* t = b.vtype_by_name(type);
        if (t == nullptr) throw std::runtime_error("no voucher type " + type);
        db::Statement st(b.db, "INSERT INTO vouchers(vtype,number,date,ref_no,branch,tender) VALUES(?,?,?,?,?,?)");
        st.bind_int(t->id).bind_text(number).bind_int(date).bind_text(ref_no).bind_int(branch).bind_int(tender);
        st.run();
        return sqlite3_last_insert_rowid(b.db.handle());
    }
};

}  // namespace qt
