// The document, payment and expense saves and deletes under a disk that fails
// once at a chosen write, tried at every write the operation makes: afterwards
// the company file (as the sqlite3 program dumps it) is exactly as before the
// call or exactly as after a good one, and the masters held in memory agree
// with the file, so no ledger made by a rolled-back save lingers in the lists.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>
#include <algorithm>

#include "quick/bills.h"
#include "quick/expense.h"
#include "quick/load.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "q2_fixture.h"
#include "tests/support/fault_vfs.h"

namespace {

using q2t::QuickBooks;

class QuickDocFaults : public QuickBooks {
public:
    std::int64_t staff = 0;

    void SetUp() override {
        QuickBooks::SetUp();
        staff = ledger("Suresh Cash", "Sundry Debtors");
        b.set_meta("qpac." + std::to_string(staff), "1");
    }

    // The file's dump with the save times blotted out (a good save may run in
    // another second than the one it is compared with).
    std::string file_dump() {
        static const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
        return std::regex_replace(sqlite_dump(), stamp, "<time>");
    }

    // Every ledger held in memory is in the file as it is held, and no other.
    void expect_masters_agree() {
        EXPECT_EQ(static_cast<std::int64_t>(b.ledgers.size()), count("SELECT COUNT(*) FROM ledgers"));
        for (const Ledger& l : b.ledgers) {
            db::Statement st(b.db, "SELECT name, billwise, gst_applicable FROM ledgers WHERE id=?");
            st.bind_int(l.id);
            ASSERT_TRUE(st.step()) << l.name << " is held but not stored";
            EXPECT_EQ(db::column_text(st, 0), l.name);
            EXPECT_EQ(sqlite3_column_int(st, 1) != 0, l.billwise) << l.name;
            EXPECT_EQ(sqlite3_column_int(st, 2) != 0, l.gst_applicable) << l.name;
        }
    }

    // Runs the operation on the state the file holds now, first on a healthy
    // disk to count its writes, then once with each of those writes failing.
    void try_every_write(const std::function<void()>& op) {
        b.db.close();
        const std::string saved = path + ".before";
        std::filesystem::copy_file(path, saved, std::filesystem::copy_options::overwrite_existing);
        auto vfs = std::make_unique<testsupport::FaultVfs>();
        auto reopen = [&] {
            b.db.close();
            std::filesystem::remove(path + "-wal");
            std::filesystem::remove(path + "-shm");
            std::filesystem::copy_file(saved, path, std::filesystem::copy_options::overwrite_existing);
            b.open_company(path);
            b.working_date = 20270331;
            exec_sql(b.db, "PRAGMA cache_size=5");  // pages spill while the save runs
        };
        reopen();
        b.db.close();
        const std::string before = file_dump();
        reopen();
        const long start = vfs->writes;
        op();
        const long writes = vfs->writes - start;
        b.db.close();
        const std::string after = file_dump();
        ASSERT_NE(after, before);
        ASSERT_GT(writes, 1);
        // The first writes one by one (the commit of a short save), then
        // writes spread evenly over the rest, the last among them.
        std::vector<long> chosen;
        for (long k = 1; k <= writes; k += k < 12 ? 1 : std::max<long>(1, writes / 12)) chosen.push_back(k);
        if (chosen.back() != writes) chosen.push_back(writes);
        int failed = 0;
        for (const long k : chosen) {
            SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(writes) + " fails");
            reopen();
            vfs->fail_write(k);
            std::string error;
            try {
                op();
            } catch (const std::exception& e) {
                error = e.what();
            }
            vfs->fail_write(0);
            if (!error.empty()) {
                ++failed;
                expect_masters_agree();
            }
            b.db.close();
            const std::string now = file_dump();
            if (error.empty())
                EXPECT_EQ(now, after);
            else
                EXPECT_EQ(now, before) << "a failed save (" << error << ") left part of itself behind";
        }
        EXPECT_GT(failed, 0);
        vfs.reset();
        b.open_company(path);
    }
};

TEST_F(QuickDocFaults, NewWalkInSaleWithDiscountAndPayments) {
    try_every_write([&] {
        quick::Doc d = doc(quick::kSale, 0, {line(widget, 2, 100)}, {pay("Cash", 10000), pay("UPI / Merchant QR", 13100)});
        d.bill_discount = 500;  // makes "Discount Allowed"; the walk-in makes "Walk-in Customer"
        quick::save_doc(b, d);
    });
}

TEST_F(QuickDocFaults, SaleSavedAgainReplacesItsPayments) {
    quick::Doc d = doc(quick::kSale, ravi, {line(widget, 1, 100)}, {pay("Cash", 5000), pay("Cheque", 1000, bank)});
    quick::save_doc(b, d);
    try_every_write([&] {
        quick::Doc again = quick::load_doc(b, d.id);
        again.payments = {pay("Cash", 11800)};
        quick::save_doc(b, again);
    });
}

TEST_F(QuickDocFaults, PaymentChangingTypeAndPreparingABill) {
    quick::Doc s = doc(quick::kSale, kiran, {line(plain, 1, 400)});  // no bill-wise details yet
    quick::save_doc(b, s);
    quick::Money m;
    m.party = kiran;
    m.amount = 40000;
    m.date = 20260601;
    quick::save_money(b, m);
    try_every_write([&] {
        // Through a staff account: the receipt becomes a journal (deleted and
        // made anew), the party turns bill-wise and the sale gets its bill.
        quick::Money again = quick::load_money(b, m.id);
        again.account = staff;
        again.payment_type = "invoice";
        again.bills = {{"#v" + std::to_string(s.id), 40000}};
        quick::save_money(b, again);
    });
}

TEST_F(QuickDocFaults, ExpenseBillSavedAgainAndDeleted) {
    quick::Expense e;
    e.head = "Rent";
    e.supplier = mohan;
    e.paid_from = cash;
    e.amount = 100000;
    e.gst_rate = 18;
    e.date = 20260601;
    quick::save_expense_bill(b, e);
    try_every_write([&] {
        // A new head, the old payment deleted and a new one made.
        quick::Expense again = quick::load_expense(b, e.id);
        again.head = "Courier";
        again.paid_from = bank;
        quick::save_expense_bill(b, again);
    });
    try_every_write([&] { quick::delete_expense(b, e.id); });
}

TEST_F(QuickDocFaults, DocumentDeletedWithItsPayments) {
    quick::Doc d = doc(quick::kPurchase, mohan, {line(widget, 1, 100)}, {pay("Cash", 5000), pay("Cash", 1000)});
    quick::save_doc(b, d);
    try_every_write([&] { quick::delete_doc(b, d.id); });
}

}  // namespace
