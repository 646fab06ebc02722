#pragma once
// A copy of a company made the way the program makes one (standard groups,
// ledgers, units, voucher types and "Main Location", state Rajasthan), opened
// for the tests of the quick masters, lists, service jobs and asset register;
// with short ways to add ledgers and vouchers and to play a signed-in role.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "books/users.h"
#include "quick/install.h"
#include "tests/books/master_fixture.h"
#include "tests/support/run_command.h"

namespace q3t {

class QuickCompany : public mt::NewCompany {
public:
    void SetUp() override {
        quick::install();  // the company file check knows the service-job tables
        mt::NewCompany::SetUp();
        b.working_date = 20270331;
    }
    std::string text(const std::string& sql) {
        db::Statement st(b.db, sql);
        return st.step() ? db::column_text(st, 0) : std::string("<none>");
    }

    // A ledger under the group written with plain SQL; the masters are reloaded.
    std::int64_t add_ledger(const std::string& name, const std::string& group, std::int64_t opening = 0) {
        db::Statement st(b.db, "INSERT INTO ledgers(name,grp,opening) VALUES(?,?,?)");
        st.bind_text(name).bind_int(b.group_id_by_name(group)).bind_int(opening);
        st.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    // A posted voucher of the type with (ledger, paise) entries, debit positive.
    std::int64_t post(const std::string& type, int date, const std::vector<std::pair<std::int64_t, std::int64_t>>& lines,
                      std::int64_t party = 0) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        for (const auto& [ledger, amount] : lines) {
            Entry e;
            e.ledger = ledger;
            e.amount = amount;
            v.entries.push_back(e);
        }
        return b.save_voucher(v);
    }

    // The signed-in user holds the rights of the built-in role (users.h keys).
    void sign_in_as(const std::string& role) {
        const std::set<std::string> rights = users::builtin_permissions(role);
        b.rights_check = [rights, role](const std::string& right) {
            if (!rights.count(right)) throw std::runtime_error(role + " may not " + right);
        };
    }

    // The whole file as the sqlite3 program dumps it.
    std::string sqlite_dump() {
        const auto r = testsupport::run_command("sqlite3 '" + path + "' .dump");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

}  // namespace q3t
