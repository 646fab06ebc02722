// The day book read a run of days at a time (DayBookBuilder) gives the table
// of the day book read in one piece: every row with its cells, level, marks
// and link, the total and the register's columns, for periods with no
// voucher, one voucher, vouchers on the days where runs meet and many
// vouchers a day, read in runs of one, two, three and thirty-one days; and
// the count of vouchers that decides when the viewer reads in steps.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "books/books.h"
#include "foundation/util.h"
#include "reports/report.h"
#include "tests/reports/fixture.h"
#include "tests/support/test_support.h"

namespace {

// Every part of the table that the viewer shows or follows.
std::string day_book_dump(const reports::RTable& t) {
    std::string out = t.title + "|" + t.subtitle + "|" + t.key + "|" + std::to_string(t.from) + "|" +
                      std::to_string(t.to) + "\n";
    const auto row = [&](const reports::RRow& r) {
        out += std::to_string(r.level) + (r.bold ? "B" : "-") + (r.italic ? "I" : "-") + " " + r.link + ":";
        for (const std::string& c : r.cells) out += " [" + c + "]";
        out += "\n";
    };
    for (const reports::RSection& s : t.sections) {
        for (const std::string& h : s.headers) out += h + ";";
        for (int w : s.widths) out += std::to_string(w) + ",";
        out += s.align + "\n";
        for (const reports::RRow& r : s.head) row(r);
        for (const reports::RRow& r : s.rows) row(r);
        if (s.has_total) row(s.total);
        for (const reports::RRow& r : s.tail) row(r);
    }
    return out;
}

class DayBookSteps : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Books b;
    rt::Fixture f;

    void SetUp() override {
        f = rt::build_fixture(b, dir.str("books.db"));
        // Many vouchers a day in July 2027: forty on each of the 1st, 2nd and
        // 31st, none between, with narrations.
        const std::int64_t journal = b.vtype_by_name("Journal")->id;
        exec_sql(b.db, "BEGIN");
        for (int day : {20270701, 20270702, 20270731})
            for (int n = 0; n < 40; ++n) {
                db::Statement v(b.db, "INSERT INTO vouchers(vtype,number,date,narration) VALUES(?,?,?,?)");
                v.bind_int(journal).bind_text("M" + std::to_string(day % 100) + "-" + std::to_string(n));
                v.bind_int(day).bind_text("Line " + std::to_string(n));
                v.run();
                const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
                db::Statement e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
                e.bind_int(id).bind_int(0).bind_int(n % 2 ? f.rent : f.freight).bind_int(1000 + n);
                e.run();
                e.bind_int(id).bind_int(1).bind_int(f.cash).bind_int(-1000 - n);
                e.run();
            }
        exec_sql(b.db, "COMMIT");
    }

    // A day of exactly one voucher.
    int day_of_one_voucher() {
        return static_cast<int>(db::query_int(
            b.db, "SELECT date FROM vouchers GROUP BY date HAVING COUNT(*)=1 ORDER BY date LIMIT 1"));
    }
};

struct DayBookCase {
    const char* name;
    int from, to;  // 0, 0: the day of one voucher
    const char* sub;
    bool running, detailed, narr;
    const char* filter;
};

const DayBookCase kDayBookCases[] = {
    {"no voucher in the period", 20250101, 20250131, "", false, false, false, ""},
    {"one voucher", 0, 0, "", false, false, false, ""},
    {"a month of many vouchers a day", 20270701, 20270731, "", false, false, false, ""},
    {"two years", 20260401, 20280331, "", false, false, false, ""},
    {"detailed with narrations", 20270601, 20270731, "", false, true, true, ""},
    {"a register with its running total", 20260401, 20280331, "Sales", true, false, false, ""},
    {"a register of one side", 20260401, 20280331, "Payment", false, false, false, ""},
    {"searched", 20260401, 20280331, "", false, false, false, "ravi"},
    {"a period the wrong way round", 20270731, 20270701, "", false, false, false, ""},
};

TEST_F(DayBookSteps, ReadInRunsOfDaysItEqualsTheDayBookReadInOnePiece) {
    for (const DayBookCase& c : kDayBookCases) {
        SCOPED_TRACE(c.name);
        reports::RQuery q;
        q.key = "daybook";
        q.from = c.from ? c.from : day_of_one_voucher();
        q.to = c.to ? c.to : q.from;
        q.sub = c.sub;
        q.running = c.running;
        q.detailed = c.detailed;
        q.narr = c.narr;
        q.filter = c.filter;
        const std::string whole = day_book_dump(reports::day_book(b, q));
        if (std::string(c.name) == "one voucher") {
            EXPECT_NE(whole.find("voucher:"), std::string::npos);
        }
        for (int days : {1, 2, 3, 31}) {
            SCOPED_TRACE("runs of " + std::to_string(days) + " days");
            reports::DayBookBuilder builder(b, q);
            int steps = 0;
            while (builder.step(days)) ++steps;
            EXPECT_TRUE(builder.done());
            EXPECT_EQ(day_book_dump(builder.finish()), whole);
            if (q.from <= q.to && valid_date(q.from)) {
                EXPECT_EQ(steps + 1, (days_from_date(q.to) - days_from_date(q.from)) / days + 1);
            }
        }
        // A run of days left for finish() is read there.
        reports::DayBookBuilder part(b, q);
        part.step(5);
        EXPECT_EQ(day_book_dump(part.finish()), whole);
    }
}

TEST_F(DayBookSteps, TheVoucherCountIsThatOfThePeriod) {
    reports::RQuery q;
    q.key = "daybook";
    q.from = 20270701;
    q.to = 20270731;
    const std::int64_t month = db::query_int(b.db, "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN 20270701 AND "
                                                   "20270731");
    EXPECT_GE(month, 120);
    EXPECT_EQ(reports::day_book_voucher_count(b, q), month);
    // Counted no further than a limit: the limit when there are more.
    for (const std::int64_t limit : {std::int64_t{1}, std::int64_t{100}, month - 1, month, month + 1})
        EXPECT_EQ(reports::day_book_voucher_count(b, q, limit), std::min(limit, month)) << limit;
    reports::DayBookBuilder builder(b, q);
    builder.finish();
    EXPECT_EQ(builder.vouchers_read(), month);
}

}  // namespace
