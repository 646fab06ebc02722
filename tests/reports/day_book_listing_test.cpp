// The day book and the voucher registers against a listing worked out in
// plain SQL from the tables themselves: every voucher of the period in date
// order with its date, party (or first entry's ledger), type, number, the
// amount on its side, the marks of optional, post-dated and cancelled
// vouchers, its link and narration, and the totals of the vouchers the books
// count. The company holds vouchers of several types with two and three
// entries, a party with two entries, a party with no entry of its own, a
// voucher of no entry and no number, an order worth its own item lines,
// narrations, and optional, cancelled and post-dated vouchers. The vouchers
// of one month are saved among vouchers of other dates, so that their ids
// lie in runs with others inside them and gaps between them, and one of them
// has its entries saved again after every other entry (an altered voucher).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/util.h"
#include "reports/report.h"
#include "tests/reports/fixture.h"
#include "tests/support/test_support.h"

namespace {

struct Listed {
    std::vector<std::string> cells;  // date, party, type, number, debit, credit
    bool italic = false;
    std::string link;
    std::string narration;
};

struct Listing {
    std::vector<Listed> rows;
    std::int64_t debit = 0, credit = 0;  // of the vouchers the books count
};

// The listing, from the tables alone. base or vtype narrows it to a register,
// ledger to the vouchers of that party or with an entry of that ledger.
Listing plain_listing(Books& b, int from, int to, const std::string& base, std::int64_t vtype,
                      std::int64_t ledger = 0) {
    db::Statement st(
        b.db,
        "WITH firsts AS (SELECT voucher, ledger, amount, ROW_NUMBER() OVER (PARTITION BY voucher ORDER BY seq, id) "
        "AS n FROM entries), "
        "own AS (SELECT voucher, SUM(amount) AS amount FROM inv WHERE entry IS NULL GROUP BY voucher) "
        "SELECT v.id, v.date, t.name, t.base, COALESCE(v.number,''), "
        "CASE WHEN COALESCE(v.party,0)<>0 THEN COALESCE(pl.name,'') ELSE COALESCE(fl.name,'') END, "
        "COALESCE(v.optional,0), COALESCE(v.postdated,0), COALESCE(v.cancelled,0), "
        "CASE WHEN t.base IN ('Sales Order','Purchase Order','Delivery Note','Receipt Note','Rejections In',"
        "'Rejections Out','Stock Journal','Manufacturing Journal','Physical Stock','Quotation') THEN "
        "  (CASE WHEN t.base IN ('Purchase Order','Receipt Note','Rejections In') THEN 1 ELSE -1 END) * "
        "  COALESCE(o.amount,0) "
        "WHEN COALESCE(v.party,0)<>0 AND EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=v.party) "
        "THEN (SELECT SUM(x.amount) FROM entries x WHERE x.voucher=v.id AND x.ledger=v.party) "
        "ELSE COALESCE(f.amount,0) END, "
        "COALESCE(v.narration,'') "
        "FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
        "LEFT JOIN firsts f ON f.voucher=v.id AND f.n=1 "
        "LEFT JOIN ledgers pl ON pl.id=v.party LEFT JOIN ledgers fl ON fl.id=f.ledger "
        "LEFT JOIN own o ON o.voucher=v.id "
        "WHERE v.date BETWEEN ? AND ? AND (?='' OR t.base=?) AND (?=0 OR v.vtype=?) "
        "AND (?=0 OR v.party=? OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?)) "
        "ORDER BY v.date, v.id");
    st.bind_int(from).bind_int(to).bind_text(base).bind_text(base).bind_int(vtype).bind_int(vtype);
    st.bind_int(ledger).bind_int(ledger).bind_int(ledger);
    Listing out;
    while (st.step()) {
        Listed r;
        const std::int64_t id = sqlite3_column_int64(st, 0);
        const bool optional = sqlite3_column_int(st, 6) != 0, postdated = sqlite3_column_int(st, 7) != 0,
                   cancelled = sqlite3_column_int(st, 8) != 0;
        std::string party = db::column_text(st, 5);
        if (cancelled) party += " (cancelled)";
        if (optional) party += "  [Optional]";
        if (postdated) party += "  [Post-dated]";
        const std::int64_t amount = sqlite3_column_int64(st, 9);
        const std::int64_t debit = amount > 0 ? amount : 0, credit = amount < 0 ? -amount : 0;
        r.cells = {date_text(sqlite3_column_int(st, 1)), party, db::column_text(st, 2), db::column_text(st, 4),
                   format_paise(debit, true), format_paise(credit, true)};
        r.italic = optional || postdated || cancelled;
        r.link = "voucher:" + std::to_string(id);
        r.narration = db::column_text(st, 10);
        if (!optional && !cancelled) {
            out.debit += debit;
            out.credit += credit;
        }
        out.rows.push_back(std::move(r));
    }
    return out;
}

class DayBookListing : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Books b;
    rt::Fixture f;
    std::int64_t order_id = 0;
    // Of the vouchers saved among others of other dates: the first of a run,
    // one of another date inside that run, and the one after the gap.
    std::int64_t run_first = 0, passed_over = 0, after_gap = 0;

    std::int64_t add_voucher(const std::string& type, int date, const char* number, std::int64_t party,
                             const std::string& narration, const std::vector<std::pair<std::int64_t, std::int64_t>>& es) {
        db::Statement v(b.db, "INSERT INTO vouchers(vtype,number,date,party,narration) VALUES(?,?,?,?,?)");
        v.bind_int(b.vtype_by_name(type)->id);
        if (number)
            v.bind_text(number);
        else
            v.bind_null();
        v.bind_int(date).bind_int(party).bind_text(narration);
        v.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        int seq = 0;
        for (const auto& [ledger, amount] : es) {
            db::Statement e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
            e.bind_int(id).bind_int(seq++).bind_int(ledger).bind_int(amount);
            e.run();
        }
        return id;
    }

    void SetUp() override {
        f = rt::build_fixture(b, dir.str("books.db"));
        exec_sql(b.db, "BEGIN");
        // The party in two entries: its amount is their sum.
        add_voucher("Journal", 20270305, "J-2", f.debtor, "Two lines of one party",
                    {{f.debtor, 40000}, {f.debtor, 25050}, {f.commission, -65050}});
        // A party with no entry of its own: the first entry's amount.
        add_voucher("Payment", 20270305, "PY-9", f.creditor, "", {{f.rent, 31000}, {f.cash, -31000}});
        // No entry and no number.
        add_voucher("Memorandum", 20270306, nullptr, 0, "A note alone", {});
        // Entries saved out of order: the first by its place, not its id.
        {
            const std::int64_t j3 = add_voucher("Journal", 20270306, "J-3", 0, "", {{f.loan, -1234}});
            db::Statement e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
            e.bind_int(j3).bind_int(-1).bind_int(f.furniture).bind_int(1234);
            e.run();
        }
        // An order, worth its item lines of no entry.
        exec_sql(b.db, "INSERT INTO items(name) VALUES('Steel Rod')");
        const std::int64_t item = sqlite3_last_insert_rowid(b.db.handle());
        order_id = add_voucher("Sales Order", 20270307, "SO-1", f.debtor2, "Rods for the site", {});
        for (const std::int64_t amount : {120000, 35075}) {
            db::Statement i(b.db, "INSERT INTO inv(voucher,seq,item,qty,rate,amount) VALUES(?,?,?,?,?,?)");
            i.bind_int(order_id).bind_int(0).bind_int(item).bind_double(1).bind_double(1).bind_int(amount);
            i.run();
        }
        // March's vouchers among December's, one after the other: a December
        // voucher of the next March voucher's party, one of no party before
        // a March voucher of no party, then twenty December vouchers (a gap
        // in March's ids) before the last March voucher.
        run_first = add_voucher("Journal", 20270310, "J-10", f.debtor, "", {{f.debtor, 700}, {f.sales, -700}});
        passed_over = add_voucher("Journal", 20261210, "J-11", f.debtor2, "", {{f.debtor2, 900000}, {f.sales, -900000}});
        add_voucher("Receipt", 20270311, "R-12", f.debtor2, "", {{f.cash, 5100}, {f.debtor2, -5100}});
        add_voucher("Journal", 20261210, "J-14", 0, "", {{f.furniture, 333}, {f.cash, -333}});
        add_voucher("Contra", 20270311, "C-15", 0, "", {{f.bank, 8800}, {f.cash, -8800}});
        for (std::int64_t k = 0; k < 20; ++k)
            add_voucher("Journal", 20261211, nullptr, f.creditor, "", {{f.creditor, 11 + k}, {f.rent, -11 - k}});
        after_gap = add_voucher("Payment", 20270312, "PY-13", f.creditor, "", {{f.creditor, 4200}, {f.cash, -4200}});
        // The first of the run altered: its entries saved again, in the other
        // order, after every other entry.
        {
            db::Statement d(b.db, "DELETE FROM entries WHERE voucher=?");
            d.bind_int(run_first);
            d.run();
            for (const auto& [seq, ledger, amount] :
                 {std::tuple{1, f.sales, std::int64_t{-700}}, std::tuple{0, f.debtor, std::int64_t{700}}}) {
                db::Statement e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
                e.bind_int(run_first).bind_int(seq).bind_int(ledger).bind_int(amount);
                e.run();
            }
        }
        exec_sql(b.db, "COMMIT");
        b.load_masters();
    }
};

struct ListingCase {
    const char* name;
    int from, to;
    const char* sub;  // a register's type; empty: the day book
    bool narr;
    std::int64_t rt::Fixture::*ledger = nullptr;  // the vouchers of this ledger; none: all
};

const ListingCase kListingCases[] = {
    {"two years of every type", 20260401, 20280430, "", false},
    {"a month with narrations", 20270301, 20270331, "", true},
    {"the month of an optional voucher", 20260601, 20260630, "", false},
    {"the month of a cancelled voucher", 20260701, 20260731, "", true},
    {"the month of a post-dated voucher", 20280401, 20280430, "", false},
    {"a period of no voucher", 20250101, 20250131, "", false},
    {"the sales register", 20260401, 20280331, "Sales", false},
    {"the payment register", 20260401, 20280331, "Payment", true},
    {"the journal register", 20260401, 20280331, "Journal", false},
    {"a month of runs of ids with others inside and gaps between", 20270301, 20270331, "", false},
    {"the month of the vouchers inside those runs", 20261201, 20261231, "", true},
    {"one day of a run", 20270311, 20270311, "", false},
    {"the vouchers of one party", 20260401, 20280430, "", false, &rt::Fixture::debtor2},
    {"the vouchers with an entry of one ledger", 20260401, 20280430, "", false, &rt::Fixture::rent},
    {"the journals of one party", 20260401, 20280430, "Journal", false, &rt::Fixture::creditor},
};

reports::RQuery listing_query(const ListingCase& c, std::int64_t ledger) {
    reports::RQuery q;
    q.key = "daybook";
    q.from = c.from;
    q.to = c.to;
    q.sub = c.sub;
    q.narr = c.narr;
    q.id = ledger;
    return q;
}

// The day book or register t of the case c is the plain listing's, row by row.
void expect_listing(Books& b, const reports::RTable& t, const ListingCase& c, std::int64_t ledger) {
    ASSERT_EQ(t.sections.size(), 1u);
    const reports::RSection& s = t.sections[0];
    const Listing want = plain_listing(b, c.from, c.to, c.sub, 0, ledger);
    // A ledger's listing gone empty would pass unseen.
    if (ledger != 0) {
        EXPECT_FALSE(want.rows.empty());
    }
    // A register of one side shows that side alone, as "Amount".
    const bool one_side = s.headers.size() == 5;
    bool debit_side = true;
    if (one_side) {
        ASSERT_EQ(s.headers[4], "Amount");
        debit_side = want.debit != 0 || want.credit == 0;
    }
    auto shown = [&](std::vector<std::string> cells) {
        if (one_side) cells.erase(cells.begin() + (debit_side ? 5 : 4));
        return cells;
    };
    std::size_t k = 0;
    for (const Listed& w : want.rows) {
        SCOPED_TRACE(w.link);
        ASSERT_LT(k, s.rows.size());
        const reports::RRow& r = s.rows[k++];
        EXPECT_EQ(r.level, 0);
        EXPECT_EQ(r.cells, shown(w.cells));
        EXPECT_EQ(r.italic, w.italic);
        EXPECT_FALSE(r.bold);
        EXPECT_EQ(r.link, w.link);
        if (c.narr && !w.narration.empty()) {
            ASSERT_LT(k, s.rows.size());
            const reports::RRow& n = s.rows[k++];
            EXPECT_EQ(n.level, 1);
            EXPECT_TRUE(n.italic);
            ASSERT_GE(n.cells.size(), 2u);
            EXPECT_EQ(n.cells[1], "    " + w.narration);
            EXPECT_TRUE(n.link.empty());
        }
    }
    EXPECT_EQ(k, s.rows.size());
    ASSERT_TRUE(s.has_total);
    EXPECT_EQ(s.total.cells, shown({"", "Total", "", "", format_paise(want.debit, true),
                                    format_paise(want.credit, true)}));
}

TEST_F(DayBookListing, EveryRowAndTotalIsThatOfThePlainListing) {
    for (const ListingCase& c : kListingCases) {
        SCOPED_TRACE(c.name);
        const std::int64_t ledger = c.ledger ? f.*c.ledger : 0;
        expect_listing(b, reports::run_report(b, listing_query(c, ledger)), c, ledger);
    }
}

// The listing itself holds what the cases are meant to show, so that a
// listing gone empty or flat cannot pass the comparison above.
TEST_F(DayBookListing, TheCompanyHoldsTheVouchersTheCasesNeed) {
    const Listing all = plain_listing(b, 20260401, 20280430, "", 0);
    EXPECT_GT(all.rows.size(), 150u);
    auto find = [&](const std::string& party_part, const std::string& type) -> const Listed* {
        for (const Listed& r : all.rows)
            if (r.cells[1].find(party_part) != std::string::npos && r.cells[2] == type) return &r;
        return nullptr;
    };
    const Listed* two = find("Ravi Stores", "Journal");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->cells[4], format_paise(65050));
    const Listed* no_entry = find("Mohan Suppliers", "Payment");
    ASSERT_TRUE(no_entry);
    const Listed* order = find("Kiran & Sons", "Sales Order");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->cells[5], format_paise(155075));
    EXPECT_TRUE(find("(cancelled)", "Payment"));
    EXPECT_TRUE(find("[Optional]", "Journal"));
    EXPECT_TRUE(find("[Post-dated]", "Payment"));
    const Listed* out_of_order = nullptr;
    for (const Listed& r : all.rows)
        if (r.cells[3] == "J-3") out_of_order = &r;
    ASSERT_TRUE(out_of_order);
    EXPECT_EQ(out_of_order->cells[1], "Furniture");
    EXPECT_EQ(out_of_order->cells[4], format_paise(1234));
    // March's ids make a run with December's inside it, then a gap wider
    // than a run takes in; the altered voucher's entries come after all.
    EXPECT_EQ(passed_over, run_first + 1);
    EXPECT_GT(after_gap - run_first, 20);
    db::Statement last(b.db, "SELECT MIN(id) FROM entries WHERE voucher=?");
    last.bind_int(run_first);
    ASSERT_TRUE(last.step());
    db::Statement others(b.db, "SELECT MAX(id) FROM entries WHERE voucher<>?");
    others.bind_int(run_first);
    ASSERT_TRUE(others.step());
    EXPECT_GT(sqlite3_column_int64(last, 0), sqlite3_column_int64(others, 0));
}

// A day book written over the rows of a large grid let go (each row's cells
// and texts reused) is the day book built afresh, field by field and as
// exported, whatever those rows held: long texts of other scripts in more
// cells, marks and links, or no cells; more rows than the day book needs
// (the rest dropped) or fewer (the rest added). January 2029 holds more
// vouchers than the least grid whose rows are kept.
class DayBookOverSpareRows : public DayBookListing {
protected:
    static constexpr int kJanuaryVouchers = static_cast<int>(reports::kSpareRowsLeast) + 104;

    void SetUp() override {
        DayBookListing::SetUp();
        exec_sql(b.db, "BEGIN");
        // Saved day by day, a run of ids a day.
        for (int k = 0; k < kJanuaryVouchers; ++k) {
            const int date = 20290101 + k * 28 / kJanuaryVouchers;
            const std::string number = "M-" + std::to_string(k);
            const std::int64_t amount = 100 + 37 * k;
            if (k % 4 == 0)
                add_voucher("Receipt", date, number.c_str(), f.debtor, "",
                            {{f.cash, amount}, {f.debtor, -amount}});
            else
                add_voucher("Journal", date, k % 5 ? number.c_str() : nullptr, k % 3 ? f.debtor2 : 0,
                            k % 7 ? "" : "Moved between heads", {{f.rent, amount}, {f.cash, -amount}});
        }
        exec_sql(b.db, "COMMIT");
    }
};

void expect_same_rows(const std::vector<reports::RRow>& got, const std::vector<reports::RRow>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const reports::RRow &g = got[k], &w = want[k];
        ASSERT_EQ(g.cells, w.cells);
        ASSERT_EQ(g.level, w.level);
        ASSERT_EQ(g.bold, w.bold);
        ASSERT_EQ(g.italic, w.italic);
        ASSERT_EQ(g.band, w.band);
        ASSERT_EQ(g.link, w.link);
        ASSERT_EQ(g.colours, w.colours);
    }
}

TEST_F(DayBookOverSpareRows, EveryRowIsThatOfADayBookBuiltAfresh) {
    reports::RRow marked({"ಕನ್ನಡ ₹ 1,00,000.00 — a narration far longer than any cell of the day book holds",
                          "नमस्ते", "", "x", "9,99,99,999.99 Dr", "", "", "long long long long long long"},
                         2, true, "ledger:123456789");
    marked.italic = marked.band = true;
    marked.colours = "grgrgrgr";
    struct Spare {
        const char* name;
        reports::RRow row;
        std::size_t rows;
    } spares[] = {
        {"long texts in more cells, marked", marked, reports::kSpareRowsLeast + 900},
        {"rows of no cells", reports::RRow(), reports::kSpareRowsLeast + 900},
        {"the least grid kept, of marked rows", marked, reports::kSpareRowsLeast},
    };
    struct Case {
        const char* name;
        int from, to;
        const char* sub;
        bool running = false, narr = false;
        const char* filter = "";
    } cases[] = {
        {"a month of fewer vouchers than the spare rows", 20270301, 20270331, ""},
        {"a month of more vouchers than the least grid kept", 20290101, 20290131, ""},
        {"every voucher of four years", 20260401, 20300331, ""},
        {"the journal register with its running total", 20260401, 20300331, "Journal", true},
        {"a register of one side with its running total", 20290101, 20290131, "Receipt", true},
        {"rows filtered", 20260401, 20300331, "", false, false, "kiran"},
        {"narrations after their vouchers", 20270301, 20270331, "", false, true},
        {"a period of no voucher", 20250101, 20250131, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListingCase listed{c.name, c.from, c.to, c.sub, c.narr};
        reports::RQuery q = listing_query(listed, 0);
        q.running = c.running;
        q.filter = c.filter;
        reports::take_spare_rows();
        const reports::RTable fresh = reports::run_report(b, q);
        ASSERT_EQ(fresh.sections.size(), 1u);
        if (c.from == 20290101 && c.sub[0] == 0) {
            EXPECT_GT(fresh.sections[0].rows.size(), reports::kSpareRowsLeast);
            expect_listing(b, fresh, listed, 0);
        }
        for (const Spare& spare : spares) {
            SCOPED_TRACE(spare.name);
            reports::take_spare_rows();
            {
                reports::RSection let_go;
                let_go.rows.assign(spare.rows, spare.row);
            }
            const reports::RTable over = reports::run_report(b, q);
            // Taken, unless narrations are asked for.
            EXPECT_EQ(reports::take_spare_rows().empty(), !c.narr);
            ASSERT_EQ(over.sections.size(), 1u);
            const reports::RSection &got = over.sections[0], &want = fresh.sections[0];
            EXPECT_EQ(got.headers, want.headers);
            EXPECT_EQ(got.align, want.align);
            expect_same_rows(got.rows, want.rows);
            ASSERT_EQ(got.has_total, want.has_total);
            expect_same_rows({got.total}, {want.total});
            EXPECT_EQ(reports::table_csv(over), reports::table_csv(fresh));
        }
    }
}

}  // namespace
