// The kind names of a whole list read together: the same names, in the same
// order, as naming each row alone, for every kind of voucher, the payroll
// hook's vouchers and lists longer than one statement's keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "books/books.h"
#include "quick/records.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/hooks.h"
#include "ui/modern/master_data.h"
#include "ui/modern/text.h"

namespace mspeedd_kinds_test {
namespace {

class MspeedDKindNames : public modern_test::ModernApp {
protected:
    void TearDown() override { mui::hooks().is_salary_voucher = nullptr; }

    void add_ledger(const char* name, const char* group) {
        Books& b = h.app().books;
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        b.save_ledger(l);
    }

    // The per-row names, then the batch, compared row by row.
    void expect_same_names(const std::vector<quick::Txn>& rows) {
        const std::vector<std::string> batch = mui::modern_kind_names(h.app(), rows);
        ASSERT_EQ(batch.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i) + " id " + std::to_string(rows[i].id) + " " + rows[i].base);
            EXPECT_EQ(batch[i], mui::modern_kind_name(h.app(), rows[i]));
        }
    }
};

TEST_F(MspeedDKindNames, BatchNamesEqualTheRowByRowNamesForEveryKind) {
    open_company();
    Books& b = h.app().books;
    add_ledger("Rent", "Indirect Expenses");
    add_ledger("Asha Traders", "Sundry Debtors");
    // Quick expense bills: "0..." an expense, "1..." an asset purchase; an
    // empty record is no bill.
    b.set_meta("qexp.501", "0|rent");
    b.set_meta("qexp.502", "1|laptop");
    b.set_meta("qexp.503", "");
    // The payroll hook names vouchers 601 (a slip) and 602 (a payment), even
    // over an expense record.
    b.set_meta("qexp.602", "0|clash");
    mui::hooks().is_salary_voucher = [](Books&, std::int64_t id, int& slip) {
        if (id != 601 && id != 602) return false;
        slip = id == 601 ? 1 : 0;
        return true;
    };
    const struct {
        std::int64_t id;
        const char* base;
        const char* party;
        const char* name;
    } cases[] = {
        {101, "Sales", "Asha Traders", "Sale"},          {102, "Purchase", "Asha Traders", "Purchase"},
        {103, "Credit Note", "", "Sale Return"},         {104, "Debit Note", "", "Purchase Return"},
        {105, "Receipt", "Asha Traders", "Payment-In"},  {106, "Payment", "Asha Traders", "Payment-Out"},
        {107, "Payment", "Rent", "Expense"},             {108, "Payment", "Nobody Known", "Payment-Out"},
        {109, "Contra", "", "Transfer"},                 {110, "Journal", "", "My Journal"},
        {501, "Purchase", "Rent", "Expense"},            {502, "Purchase", "Asha Traders", "Asset Purchase"},
        {503, "Purchase", "Asha Traders", "Purchase"},   {601, "Journal", "", "Salary Slip"},
        {602, "Payment", "Rent", "Salary Paid"},         {501, "Payment", "Asha Traders", "Expense"},
    };
    std::vector<quick::Txn> rows;
    for (const auto& c : cases) {
        quick::Txn row;
        row.id = c.id;
        row.base = c.base;
        row.vtype = "My " + std::string(c.base);
        row.party = c.party;
        rows.push_back(row);
    }
    rows[9].vtype = "My Journal";
    const std::vector<std::string> batch = mui::modern_kind_names(h.app(), rows);
    ASSERT_EQ(batch.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(batch[i], cases[i].name);
    }
    expect_same_names(rows);
    EXPECT_TRUE(mui::modern_kind_names(h.app(), {}).empty());
}

TEST_F(MspeedDKindNames, ListsLongerThanOneStatementKeepEveryExpenseBill) {
    open_company();
    Books& b = h.app().books;
    add_ledger("Asha Traders", "Sundry Debtors");
    // 1,000 rows (several statements' worth of keys), every seventh an
    // expense bill and every eleventh an asset purchase, near the ends of
    // the pieces too.
    std::vector<quick::Txn> rows;
    for (std::int64_t id = 1; id <= 1000; ++id) {
        if (id % 7 == 0) b.set_meta("qexp." + std::to_string(id), "0|e");
        else if (id % 11 == 0 || id == 400 || id == 401 || id == 800) b.set_meta("qexp." + std::to_string(id), "1|a");
        quick::Txn row;
        row.id = id;
        row.base = id % 2 ? "Purchase" : "Sales";
        row.party = "Asha Traders";
        rows.push_back(row);
    }
    expect_same_names(rows);
    std::vector<std::string> batch;
    {
        // A few hundred keys to a statement, never one per row.
        const modern_test::StatementCount count(h.app().books.db.handle());
        batch = mui::modern_kind_names(h.app(), rows);
        EXPECT_LE(count.count(), 3);
    }
    EXPECT_EQ(batch[399], "Asset Purchase");  // id 400, the last key of the first statement
    EXPECT_EQ(batch[400], "Asset Purchase");  // id 401, the first of the second
    EXPECT_EQ(batch[6], "Expense");
    EXPECT_EQ(batch[0], "Purchase");
}

TEST_F(MspeedDKindNames, QuickPaymentsAreNamedFromTheirRecordsInFewStatements) {
    open_company();
    Books& b = h.app().books;
    const struct {
        std::int64_t id;
        const char* record;  // nullptr: none stored
        const char* base;    // the row's base type before
        const char* named;   // and after
    } cases[] = {
        {11, "in|Cash|5", "Journal", "Receipt"},   {12, "out|Cash|5", "Journal", "Payment"},
        {13, "out", "Receipt", "Payment"},         {14, "in", "Payment", "Receipt"},
        {15, "", "Journal", "Journal"},            {16, nullptr, "Sales", "Sales"},
        {17, "exp|Rent", "Journal", "Payment"},    {450, "in|Bank", "Contra", "Receipt"},
    };
    std::vector<quick::Txn> rows;
    for (std::int64_t id = 1; id <= 500; ++id) {
        quick::Txn row;
        row.id = id;
        row.base = "Sales";
        rows.push_back(row);
    }
    for (const auto& c : cases) {
        if (c.record) b.set_meta("qmoney." + std::to_string(c.id), c.record);
        rows[static_cast<std::size_t>(c.id - 1)].base = c.base;
    }
    {
        const modern_test::StatementCount count(b.db.handle());
        mui::name_quick_payments(b, rows);
        EXPECT_LE(count.count(), 2);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rows[static_cast<std::size_t>(c.id - 1)].base, c.named);
    }
    EXPECT_EQ(rows[99].base, "Sales");
}

}  // namespace
}  // namespace mspeedd_kinds_test
