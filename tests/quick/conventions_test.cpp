// The quick layer's shared conventions: the kinds' fixed texts, bill names,
// the strict amount helpers every save uses, the name order of the lists,
// the "|" splitter, the service-job tables and the small look-ups.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "quick/conventions.h"
#include "quick_fixture.h"
#include "ui/classic/masters/amounts.h"

namespace {

using qt::QuickCompany;

// Runs the helpers over tables of fixed cases, with SCOPED_TRACE naming the case that fails. The
// plain tests need no company; those on QuickCompany work with one, both its database and the
// lists it holds in memory. Refusals go through error_of, which runs a callable and gives back the
// message it threw. The two copies of the masters can drift apart when SQL is run directly, so
// load_masters follows such a change, and the savepoint test uses that very gap to see whether a
// reload took place.
TEST(QuickKinds, EveryKindHasItsFixedTextsAndOthersArePurchaseReturns) {
    struct Case {
        quick::Kind kind;
        const char* display;
        const char* vtype;
        const char* series;
        const char* prefix;
    };
    const Case cases[] = {
        {0, "Sale Invoice", "Sales", "sale", "Sale"},
        {1, "Purchase Bill", "Purchase", "purchase", "Pur"},
        {2, "Sale Return", "Credit Note", "salert", "SRet"},
        {3, "Purchase Return", "Debit Note", "purrt", "PRet"},
        {7, "Purchase Return", "Debit Note", "purrt", "PRet"},
        {-1, "Purchase Return", "Debit Note", "purrt", "PRet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // These results are plain C strings, so their text is compared; EXPECT_EQ on two char
        // pointers would compare addresses.
        EXPECT_STREQ(quick::kind_name(c.kind), c.display);
        EXPECT_STREQ(quick::vtype_name(c.kind), c.vtype);
        EXPECT_EQ(quick::series_key(c.kind), c.series);
        EXPECT_STREQ(quick::bill_prefix(c.kind), c.prefix);
    }
}

TEST(QuickKinds, BillNameIsPrefixDashAndTheNumberAsItIs) {
    struct Case {
        quick::Kind kind;
        const char* number;
        const char* expected;
    };
    // The number is neither trimmed nor checked: an empty one leaves the bare "Sale-", and the
    // spaces around 5 survive.
    const Case cases[] = {{0, "A/12", "Sale-A/12"}, {3, "7", "PRet-7"}, {0, "", "Sale-"}, {1, " 5 ", "Pur- 5 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        quick::Doc d;
        d.kind = c.kind;
        d.number = c.number;
        EXPECT_EQ(quick::doc_bill_name(d), c.expected);
    }
}

// The bound every typed amount of the quick records is held to: the classic
// forms' largest typed amount, refused with "... is too large" and never
// clamped to a huge value that a later sum would wrap.
TEST(QuickAmounts, AmountsBeyondTheTypedBoundAreRefusedNotClamped) {
    // Stops the build as soon as one of the two bounds is changed without the other.
    static_assert(quick::kMaxPaise == classic::kMaxTypedPaise, "one bound for typed amounts in both modes");
    // This is 10^15 paise, the same as the 1e13 rupees accepted at the end of the test.
    const std::int64_t big = quick::kMaxPaise;
    EXPECT_EQ(quick::check_paise(big, "Total"), big);
    EXPECT_EQ(quick::check_paise(-big, "Total"), -big);
    struct Case {
        const char* name;
        // The call is wrapped so that it throws inside error_of and not while the table is being
        // built.
        std::function<void()> run;
        const char* message;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
    // The bound itself passes, and one paisa beyond it is refused on either side. The 64-bit cases
    // need a check that does not rely on a wrapped sum: the largest value added to itself would
    // wrap to -2, which looks like a small valid amount. Not-a-number needs care too, since every
    // ordering comparison with it is false and a plain "greater than the bound" test would let it
    // through. The share case asks for 3/2 of the bound and the percent case for 150% of it.
    const Case cases[] = {
        {"one paisa over", [&] { quick::check_paise(big + 1, "Total"); }, "Total is too large"},
        {"one paisa under", [&] { quick::check_paise(-big - 1, "Discount"); }, "Discount is too large"},
        {"rupees over", [&] { quick::paise_of_rupees(1e13 + 0.01, "Line value"); }, "Line value is too large"},
        {"rupees infinite", [&] { quick::paise_of_rupees(inf, "Line value"); }, "Line value is too large"},
        {"rupees not a number", [&] { quick::paise_of_rupees(nan, "Line value"); }, "Line value is too large"},
        {"9e18 paise", [&] { quick::round_paise(9e18, "Payment"); }, "Payment is too large"},
        {"sum past the bound", [&] { quick::add_paise(big, 1, "Paid"); }, "Paid is too large"},
        {"sum past 64 bits", [&] { quick::add_paise(i64max, i64max, "Paid"); }, "Paid is too large"},
        {"negative sum past 64 bits",
         [&] { quick::add_paise(std::numeric_limits<std::int64_t>::min(), -1, "Paid"); }, "Paid is too large"},
        {"share past the bound", [&] { quick::prorate(big, 3, 2, "Discount"); }, "Discount is too large"},
        {"percent past the bound", [&] { quick::percent_of(big, 150, "Tax"); }, "Tax is too large"},
        {"not finite quantity", [&] { quick::check_finite(nan, "Quantity must be more than 0"); },
         "Quantity must be more than 0"},
        {"infinite rate", [&] { quick::check_finite(-inf, "Rate is not right"); }, "Rate is not right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuickCompany::error_of(c.run), c.message);
    }
    // The bound is inclusive, and 1e13 rupees times 100 is exact in a double, so no rounding
    // pushes it over.
    EXPECT_EQ(quick::paise_of_rupees(1e13, "Line value"), big);
    EXPECT_EQ(quick::add_paise(big - 1, 1, "Paid"), big);
    EXPECT_EQ(quick::check_finite(2.5, "x"), 2.5);
}

TEST(QuickAmounts, RoundingGoesHalfAwayFromZero) {
    struct Case {
        const char* name;
        // Worked out while the table is built, so a helper that throws ends the test before any
        // case is traced.
        std::int64_t got;
        std::int64_t expected;
    };
    // 0.125 rupees is 12.5 paise and becomes 13, its negative -13. The optional last argument of
    // percent_of divides the tax into parts: 1% of 101 in 2 parts is 0.505, so 1, while 5% of 5 is
    // 0.25, so 0. 12.345678% of 1000000 is 123456.78, so 123457. A share of 101 x 1 / -2 is -50.5
    // and goes to -51, and a whole of 0 gives 0 instead of a division by zero. The product in the
    // big share is near 10^30, far past 64 bits and past what a double holds exactly.
    const Case cases[] = {
        {"0.125 rupees", quick::paise_of_rupees(0.125, "x"), 13},
        {"-0.125 rupees", quick::paise_of_rupees(-0.125, "x"), -13},
        {"2.5 paise", quick::round_paise(2.5, "x"), 3},
        {"-2.5 paise", quick::round_paise(-2.5, "x"), -3},
        {"18% of 1,000.00", quick::percent_of(100000, 18, "x"), 18000},
        {"half of 18% of 1,000.00", quick::percent_of(100000, 18, "x", 2), 9000},
        {"0.505 paise up", quick::percent_of(101, 1, "x", 2), 1},
        {"0.25 paise down", quick::percent_of(5, 5, "x"), 0},
        {"0.125% of 4 paise: a half", quick::percent_of(400, 0.125, "x"), 1},
        {"negative half", quick::percent_of(-101, 1, "x", 2), -1},
        {"rate of six decimals", quick::percent_of(1000000, 12.345678, "x"), 123457},
        {"share 1/3 of 100", quick::prorate(100, 1, 3, "x"), 33},
        {"share 1/2 of 101", quick::prorate(101, 1, 2, "x"), 51},
        {"share with negative whole", quick::prorate(101, 1, -2, "x"), -51},
        {"share of nothing", quick::prorate(500, 3, 0, "x"), 0},
        {"big share stays exact", quick::prorate(999'999'999'999'999, 999'999'999'999'999, 999'999'999'999'999, "x"),
         999'999'999'999'999},
        {"1,005.40 to rupees", quick::nearest_rupee(100540), 100500},
        {"1,005.50 to rupees", quick::nearest_rupee(100550), 100600},
        {"-1.50 to rupees", quick::nearest_rupee(-150), -200},
        {"-1.49 to rupees", quick::nearest_rupee(-149), -100},
        {"whole rupees stay", quick::nearest_rupee(-300), -300},
    };
    // Rounding to rupees stays in paise: 100550 lies halfway and goes to 100600, -150 goes to
    // -200, but -149 only to -100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// Rows whose names compare equal (case aside) go by id: the same rows sort the
// same way whatever order they came in, so a list never reshuffles them.
TEST(QuickNameOrder, NamesCompareAsLoweredBytesAndTiesGoById) {
    struct Case {
        const char* a;
        const char* b;
        bool a_first;
    };
    // Lowering the case first puts apple before Banana, which raw bytes would not, and zeb before
    // Zed because b precedes d. The accented name starts with byte 0xC3 and must sort after z, so
    // bytes have to compare as unsigned. Ab comes before abc as its prefix.
    const Case cases[] = {
        {"apple", "Banana", true}, {"Banana", "cherry", true}, {"Ab", "abc", true},   {"zeb", "Zed", true},
        {"9 Lives", "Apple", true}, {"Zebra", "\xc3\x89toile", true},            {"Item", "ITEM", true},
        {"b", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        quick::PartyRow a, b;
        a.name = c.a;
        // The first name always has the smaller id, so the Item / ITEM tie must come out with a
        // first.
        a.id = 1;
        b.name = c.b;
        b.id = 2;
        EXPECT_EQ(quick::name_less(a, b), c.a_first);
        // Exactly one direction may be true for rows with different ids; std::sort needs such a
        // strict order.
        EXPECT_EQ(quick::name_less(b, a), !c.a_first);
    }

    std::vector<quick::ItemRow> rows(4);
    const char* names[] = {"item", "Box", "ITEM", "Item"};
    const std::int64_t ids[] = {9, 4, 5, 2};
    for (int i = 0; i < 4; ++i) {
        rows[i].name = names[i];
        rows[i].id = ids[i];
    }
    std::vector<std::int64_t> first;
    do {
        // A copy is sorted because next_permutation steps on from the order that rows is left in.
        std::vector<quick::ItemRow> copy = rows;
        std::sort(copy.begin(), copy.end(), [](const auto& x, const auto& y) { return quick::name_less(x, y); });
        std::vector<std::int64_t> order;
        for (const auto& r : copy) order.push_back(r.id);
        if (first.empty()) first = order;
        ASSERT_EQ(order, first);
    } while (std::next_permutation(rows.begin(), rows.end(),
                                   [](const auto& x, const auto& y) { return x.id < y.id; }));
    // Box, id 4, leads by name; the three spellings of item tie and follow by id as 2, 5, 9.
    EXPECT_EQ(first, (std::vector<std::int64_t>{4, 2, 5, 9}));
}

TEST(QuickText, SplitBarKeepsEveryPieceAndFormatGWritesPercentG) {
    struct Split {
        const char* text;
        std::vector<std::string> pieces;
    };
    // The number of pieces is one more than the number of bars, so an empty text gives one empty
    // piece and "1||x|" gives four. Dropping empty pieces would shift the later fields of a record
    // to wrong positions.
    const Split splits[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a|", {"a", ""}},
        {"|", {"", ""}},
        {"42|500000|6|150000|50000|DO-77", {"42", "500000", "6", "150000", "50000", "DO-77"}},
        {"1||x|", {"1", "", "x", ""}},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(quick::split_bar(s.text), s.pieces);
    }
    struct Format {
        double value;
        const char* text;
    };
    // %g keeps six significant digits and drops trailing zeros: 12.3456789 shortens to 12.3457,
    // and 1e20 turns to exponent form. A text made this way may therefore not read back as the
    // same number.
    const Format formats[] = {{18, "18"}, {0.25, "0.25"}, {2.5, "2.5"}, {12.3456789, "12.3457"}, {0, "0"},
                              {1e20, "1e+20"}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(quick::format_g(f.value), f.text);
    }
    EXPECT_EQ(quick::meta_key("qsp.", 42), "qsp.42");
}

TEST_F(QuickCompany, MetaNumberReadsLikeAtofAndMissingKeysGiveZero) {
    struct Case {
        const char* value;
        double expected;
    };
    // Leading spaces are skipped and reading stops at the first character that does not fit, so "
    // 7x" is 7; a text with no number at its start is 0.
    const Case cases[] = {{"12.5", 12.5}, {"abc", 0}, {"", 0}, {" 7x", 7}, {"-3", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        b.set_meta("qt.n", c.value);
        EXPECT_EQ(quick::meta_number(b, "qt.n"), c.expected);
    }
    // A missing key and a stored zero look the same to the caller.
    EXPECT_EQ(quick::meta_number(b, "qt.absent"), 0);
}

TEST_F(QuickCompany, VoucherTypesOfKindsAndTheirNextNumbers) {
    for (quick::Kind k : {0, 1, 2, 3}) {
        SCOPED_TRACE(k);
        const VoucherType* t = b.vtype_by_name(quick::vtype_name(k));
        // Must stop the test here, since the next check reads through the pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(quick::vtype_id(b, k), t->id);
        EXPECT_EQ(quick::next_number(b, k), b.next_voucher_number(t->id));
    }
    // The type is looked up by its fixed name, so renaming it is enough to make it missing, but
    // only once the masters are loaded again.
    exec_sql(b.db, "UPDATE vtypes SET name='Credit Memo' WHERE name='Credit Note'");
    b.load_masters();
    // The message names the type that was looked for, not the new name it now has.
    EXPECT_EQ(error_of([&] { quick::vtype_id(b, quick::kSaleReturn); }), "Voucher type Credit Note is missing");
    EXPECT_EQ(error_of([&] { quick::next_number(b, quick::kSaleReturn); }), "Voucher type Credit Note is missing");
}

TEST_F(QuickCompany, LedgerIdFindsNamesAndAliasesIgnoringCase) {
    Ledger l;
    l.name = "Ravi Stores";
    l.alias = "RS-01";
    l.grp = b.group_id_by_name("Sundry Debtors");
    const std::int64_t id = b.save_ledger(l);
    EXPECT_EQ(quick::ledger_id(b, "ravi stores"), id);
    EXPECT_EQ(quick::ledger_id(b, "rs-01"), id);
    // 0 means no such ledger, so a caller has to test for it before using the id.
    EXPECT_EQ(quick::ledger_id(b, "Nobody"), 0);
}

TEST_F(QuickCompany, ServiceTablesAreMadeOnceByTheirScriptAndRowsReadBack) {
    quick::ensure_service_tables(b);
    EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name LIKE 'svc%' ORDER BY name"), "svc_jobs\nsvc_log\n");
    // SQLite keeps the text of the statement from the table name onwards, so a changed default,
    // column order or even spacing fails here.
    EXPECT_EQ(rows("SELECT sql FROM sqlite_master WHERE name='svc_jobs'"),
              "CREATE TABLE svc_jobs(id INTEGER PRIMARY KEY, no TEXT, date INTEGER, party INTEGER, customer TEXT, "
              "phone TEXT, product TEXT, serial TEXT, problem TEXT, call_by TEXT, assigned TEXT, status TEXT, "
              "notes TEXT, charges INTEGER DEFAULT 0, done INTEGER DEFAULT 0, item INTEGER DEFAULT 0, kind TEXT)\n");
    EXPECT_EQ(rows("SELECT sql FROM sqlite_master WHERE name='svc_log'"),
              "CREATE TABLE svc_log(job INTEGER, at TEXT DEFAULT (datetime('now','localtime')), by TEXT, text TEXT)\n");
    // customer, notes and kind are left out so that they are NULL, and the charges are too large
    // for 32 bits, which shows up any narrowing on the way back.
    exec_sql(b.db,
             "INSERT INTO svc_jobs(id,no,date,party,phone,product,serial,problem,call_by,assigned,status,charges,done,"
             "item) VALUES(5,'J-5',20260502,77,'98','TV','SN1','No picture','Asha','Ravi','Open',9876543210123,"
             "20260509,12);INSERT INTO svc_log(job,by,text) VALUES(5,'admin','Taken in')");
    quick::ensure_service_tables(b);  // a second time: rows stay
    // One job and one log line: a second run that made the tables afresh would give 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM svc_jobs") + count("SELECT COUNT(*) FROM svc_log"), 2);

    // The column list and job_from_row have to agree on the order. Apart from the three NULL texts
    // the stored values all differ, so two swapped columns show.
    db::Statement st(b.db, std::string("SELECT ") + quick::kJobColumns + " FROM svc_jobs");
    ASSERT_TRUE(st.step());
    const quick::Job j = quick::job_from_row(st);
    EXPECT_EQ(j.id, 5);
    EXPECT_EQ(j.no, "J-5");
    EXPECT_EQ(j.date, 20260502);
    EXPECT_EQ(j.party, 77);
    // A NULL text must arrive as an empty string, as building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(j.customer, "");  // NULL
    EXPECT_EQ(j.phone, "98");
    EXPECT_EQ(j.product, "TV");
    EXPECT_EQ(j.serial, "SN1");
    EXPECT_EQ(j.problem, "No picture");
    EXPECT_EQ(j.call_by, "Asha");
    EXPECT_EQ(j.assigned, "Ravi");
    EXPECT_EQ(j.status, "Open");
    EXPECT_EQ(j.notes, "");  // NULL
    EXPECT_EQ(j.charges, 9876543210123);
    EXPECT_EQ(j.done, 20260509);
    EXPECT_EQ(j.item, 12);
    EXPECT_EQ(j.kind, "");  // NULL
}

TEST_F(QuickCompany, RightsAreAskedOfTheShellsCheck) {
    quick::check_right(b, "sales");  // none installed: allowed
    std::vector<std::string> asked;
    b.rights_check = [&](const std::string& right) {
        // Noted before the throw, so a refused right is recorded as well.
        asked.push_back(right);
        if (right == "manage_masters") throw std::runtime_error("You may not change masters");
    };
    quick::check_right(b, "sales");
    EXPECT_EQ(error_of([&] { quick::check_right(b, "manage_masters"); }), "You may not change masters");
    // The first "sales" call came before the check was installed and is not in the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"sales", "manage_masters"}));
}

// A save that fails part way leaves the file as it was, and the ledgers it
// made before the failure vanish from the lists in memory too.
TEST_F(QuickCompany, SavepointUndoesEverythingAndReloadsTheMasters) {
    // The whole content is kept as text, so the later comparison also notices rows left in tables
    // the test does not name.
    const std::string before = dump();
    EXPECT_EQ(error_of([&] {
                  quick::Savepoint sp(b);
                  ledger("Rent", "Indirect Expenses");
                  b.set_meta("qfin.1", "1");
                  {
                      // Committing the inner savepoint only hands its work to the outer one; when
                      // the outer is undone, the customer goes too.
                      quick::Savepoint inner(b);
                      ledger("Walk-in Customer", "Sundry Debtors");
                      inner.commit();
                  }
                  // Shows that the ledger had reached the lists in memory, so its absence
                  // afterwards proves a reload and not a ledger that was never added.
                  ASSERT_NE(b.ledger_by_name("Walk-in Customer"), nullptr);
                  // Unwinding destroys sp without a commit, and that is what undoes the work.
                  throw std::runtime_error("Enter the amount");
              }),
              "Enter the amount");
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(b.ledger_by_name("Rent"), nullptr);
    EXPECT_EQ(b.ledger_by_name("Walk-in Customer"), nullptr);
    // SQLite gives 1 only outside a transaction, so the savepoint was closed and not merely rolled
    // back.
    EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);

    // A save refused before it wrote anything leaves the lists alone: an
    // edit held only in memory shows whether they were loaded again.
    b.ledgers[0].phone = "held in memory";
    EXPECT_EQ(error_of([&] {
                  quick::Savepoint sp(b);
                  // A read alone does not count as a write, so no reload follows.
                  b.get_meta("qfin.1");
                  throw std::runtime_error("Enter the date");
              }),
              "Enter the date");
    EXPECT_EQ(b.ledgers[0].phone, "held in memory");
    EXPECT_EQ(error_of([&] {
                  quick::Savepoint sp(b);
                  // One write is enough for the reload, even though it touches no ledger; the
                  // phone held only in memory is then replaced by the stored empty one.
                  b.set_meta("qfin.1", "1");
                  throw std::runtime_error("Enter the date");
              }),
              "Enter the date");
    EXPECT_EQ(b.ledgers[0].phone, "");

    {
        // The inner scope makes the destructor run before the checks, which shows that it undoes
        // nothing after a commit.
        quick::Savepoint sp(b);
        ledger("Rent", "Indirect Expenses");
        sp.commit();
    }
    EXPECT_NE(b.ledger_by_name("Rent"), nullptr);
    // Asks the file itself, as the check above sees only the list in memory.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Rent'"), 1);
}

}  // namespace
