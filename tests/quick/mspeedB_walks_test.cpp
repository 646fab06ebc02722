// The transaction list and the party list read a part at a time give what
// the one-piece calls give, and one party's vouchers found through the
// entries' ledger index are those a look at every voucher finds: tables of
// list sizes around the part's size, a party with vouchers of every kind, a
// cancelled one and ones on the period's edges, more plain parties than are
// read one by one, and a seeded random company.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/ledger_month.h"
#include "foundation/dates.h"
#include "quick/bills.h"
#include "quick/lists.h"
#include "q2_fixture.h"
#include "txn_text.h"

namespace {

using q2t::QuickBooks;

std::string walk_party_text(const std::vector<quick::PartyRow>& rows) {
    std::string out;
    for (const quick::PartyRow& r : rows)
        out += std::to_string(r.id) + "|" + r.name + "|" + r.phone + "|" + r.gstin + "|" + r.state + "|" +
               std::to_string(r.balance) + "\n";
    return out;
}

// The list read `limit` vouchers at a time; `parts` counts the steps.
std::vector<quick::Txn> walked_list(Books& b, int from, int to, const std::string& base, std::int64_t party,
                                    std::size_t limit, int& parts) {
    quick::TxnListWalk walk(b, from, to, base, party);
    parts = 1;
    while (walk.step(limit)) ++parts;
    return walk.take();
}

// Whether the walk of every voucher of the period made room for its rows
// before reading the first and never again, room enough for them all.
bool room_made_once(Books& b, int from, int to, const std::string& base, std::size_t limit) {
    quick::TxnListWalk walk(b, from, to, base, 0);
    std::size_t room = 0;
    bool more = true;
    while (more) {
        more = walk.step(limit);
        if (walk.rows_read() == 0) {
            room = walk.room();
        } else if (walk.room() != room) {
            ADD_FAILURE() << "room " << walk.room() << " after " << walk.rows_read() << " rows, " << room << " before";
            return false;
        }
    }
    return walk.room() >= walk.rows_read();
}

// Sets how a party's vouchers are found, and puts it back.
class FindSetting {
public:
    explicit FindSetting(quick::PartyFind f) { quick::txn_party_find() = f; }
    ~FindSetting() { quick::txn_party_find() = kept_; }

private:
    quick::PartyFind kept_ = quick::txn_party_find();
};

class MspeedBWalks : public QuickBooks {
public:
    int bill_no = 0;

    // A voucher of the type on the party (its signed amount), the other side
    // on Sales, Purchase, Cash or the bank; `also` gets a share of the
    // amount too (the party named on the voucher stays `party`). A quotation
    // or order has an item line only.
    std::int64_t voucher(const std::string& type, int date, std::int64_t party, std::int64_t amount,
                         std::int64_t also = 0, bool cancelled = false, bool postdated = false) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        v.postdated = postdated;
        if (type == "Quotation" || type == "Sales Order") {
            v.inv.resize(1);
            v.inv[0].item = plain;
            v.inv[0].qty = 1;
            v.inv[0].rate = static_cast<double>(amount) / 100;
            v.inv[0].amount = amount;
            return b.save_voucher(v);
        }
        auto entry = [&](std::int64_t ledger, std::int64_t a) {
            Entry e;
            e.ledger = ledger;
            e.amount = a;
            if (b.ledger_by_id(ledger)->billwise) {
                BillAlloc bill;
                bill.amount = a;
                if (type == "Sales" || type == "Purchase") {
                    bill.kind = "New Ref";
                    bill.name = "W-" + std::to_string(++bill_no);
                } else {
                    bill.kind = "On Account";
                }
                e.bills = {bill};
            }
            return e;
        };
        v.entries.push_back(entry(party, amount));
        std::int64_t rest = -amount;
        if (also != 0) {
            v.entries.push_back(entry(also, amount / 2));
            rest -= amount / 2;
        }
        const std::int64_t other = type == "Sales" || type == "Credit Note" || type == "Journal"
                                       ? b.ledger_by_name("Sales")->id
                                   : type == "Purchase" || type == "Debit Note" ? b.ledger_by_name("Purchase")->id
                                   : party == cash                              ? bank
                                                                                : cash;
        v.entries.push_back(entry(other, rest));
        const std::int64_t id = b.save_voucher(v);
        if (cancelled) b.cancel_voucher(id);
        return id;
    }

    // A seeded random company: bill-wise and plain parties and cash, every
    // kind of voucher, some touching a second party, some cancelled, on
    // dates in two stretches. Returns the parties.
    std::vector<std::int64_t> fill_random() {
        std::mt19937 rng(31337);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::vector<std::int64_t> parties{ravi, delhi, kiran, mohan, cash};
        for (int i = 0; i < 36; ++i)
            parties.push_back(party("Random Plain " + std::to_string(i), i % 4 ? "Sundry Debtors" : "Sundry Creditors",
                                    "Rajasthan", i % 5 == 0));
        const char* types[] = {"Sales", "Purchase", "Credit Note", "Debit Note", "Receipt", "Payment", "Journal", "Quotation"};
        for (int i = 0; i < 500; ++i) {
            const std::string type = types[pick(8)];
            const std::int64_t p = parties[static_cast<std::size_t>(pick(static_cast<int>(parties.size())))];
            if (p == cash && type != "Sales" && type != "Purchase") continue;
            std::int64_t also = pick(6) == 0 ? parties[static_cast<std::size_t>(pick(static_cast<int>(parties.size())))] : 0;
            if (also == p || also == cash) also = 0;
            const int date = add_days(pick(12) == 0 ? 20270101 : 20260401, pick(12) == 0 ? pick(60) : pick(30) * 2);
            const std::int64_t size = 1000 + pick(90) * 1000;
            const bool in = type == "Sales" || type == "Debit Note" || type == "Payment" || type == "Quotation" ||
                            (type == "Journal" && pick(2));
            voucher(type, date, p, in ? size : -size, also, pick(20) == 0);
        }
        return parties;
    }

    // The walk of every part size tried, for every party given, against the
    // one-piece list, with the party found both ways.
    void expect_walks_match(int from, int to, const std::vector<std::int64_t>& parties, std::size_t limit,
                            int min_parts) {
        for (const quick::PartyFind find : {quick::PartyFind::kIndex, quick::PartyFind::kScan}) {
            const FindSetting setting(find);
            for (const std::string base : {"", "Sales", "Receipt"})
                for (const std::int64_t p : parties) {
                    SCOPED_TRACE("base '" + base + "' party " + std::to_string(p) + " index " +
                                 std::to_string(find == quick::PartyFind::kIndex));
                    int parts = 0;
                    const std::string whole = q2t::txn_rows_text(quick::txn_list(b, from, to, base, p));
                    EXPECT_EQ(q2t::txn_rows_text(walked_list(b, from, to, base, p, limit, parts)), whole);
                    if (p == 0 && base.empty()) {
                        EXPECT_GE(parts, min_parts);
                    }
                    if (p == 0) {
                        EXPECT_TRUE(room_made_once(b, from, to, base, limit));
                    }
                    EXPECT_EQ(q2t::txn_rows_text(walked_list(b, from, to, base, p, 1, parts)), whole);
                }
        }
    }
};

TEST_F(MspeedBWalks, ListReadInPartsEqualsTheWholeList) {
    constexpr std::size_t kPart = 4;
    struct Case {
        std::string name;
        int vouchers;  // sales and receipts of plain parties, several to a date
    };
    const std::vector<Case> cases{{"empty", 0}, {"one", 1}, {"exactly a part", 4}, {"a part and one", 5}, {"many", 61}};
    // More plain parties than are read one by one, so the open amounts are
    // read for every party a part at a time as well.
    std::vector<std::int64_t> plains;
    for (int i = 0; i < 40; ++i)
        plains.push_back(party("Walk Plain " + std::to_string(i), "Sundry Debtors", "Rajasthan", false,
                               i % 3 == 0 ? 0 : (i % 2 ? 1 : -1) * 700 * i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.vouchers; ++i) {
            const std::int64_t p = plains[static_cast<std::size_t>(i * 7 % 40)];
            // About three vouchers to a date, saved out of date order, so
            // that parts end inside a date and ids do not follow the dates;
            // every fifth touches a second plain party.
            const int date = 20260601 + i * 7 % 20;
            const std::int64_t also = i % 5 == 4 ? plains[static_cast<std::size_t>(i * 3 % 40)] : 0;
            voucher(i % 4 == 3 ? "Receipt" : "Sales", date, p, i % 4 == 3 ? -5000 * (i + 1) : 9000 * (i + 1),
                    also == p ? 0 : also);
        }
        // Each voucher is a row; a part is at least one more step.
        const int min_parts = c.vouchers / static_cast<int>(kPart) + 1;
        expect_walks_match(20260401, 20270331, {0, plains[0], plains[7], ravi}, kPart, min_parts);
        for (const VoucherRow& r : b.voucher_register(20260101, 20991231, "", 0, 0)) b.delete_voucher(r.id);
    }
}

// Before it reads them, the list counts the period's vouchers for their room
// ten days of a month a step (1-10, 11-20, 21 to the month's end but the
// 31st, the 31st alone), up to the last voucher's date: a busy month counted
// in one step held the window for more than a frame.
TEST_F(MspeedBWalks, ThePeriodsVouchersAreCountedTenDaysAStepBeforeTheyAreRead) {
    for (const int date : {20260401, 20260415, 20260430, 20260501, 20260531})
        voucher("Sales", date, ravi, 9000);
    struct Case {
        int from, to;
        int steps;  // counting, the last with the room made
    };
    const Case cases[] = {
        {20260401, 20260430, 3},  // 1-10, 11-20, 21-30
        {20260401, 20260531, 7},  // April's three, May's four
        {20260425, 20260512, 3},  // 25-30, 1-10, 11-12
        {20260501, 20261231, 4},  // May's four: nothing is dated after 31 May
        {20260531, 20260531, 1},
    };
    for (const Case& c : cases)
        for (const std::string base : {"", "Sales"}) {
            SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to) + " base '" + base + "'");
            quick::TxnListWalk walk(b, c.from, c.to, base, 0);
            int steps = 0;
            bool more = true;
            while (more && walk.room() == 0) {
                more = walk.step(1000);
                ++steps;
                EXPECT_EQ(walk.rows_read(), 0u);
            }
            EXPECT_EQ(steps, c.steps);
            while (more) more = walk.step(1000);
            EXPECT_EQ(q2t::txn_rows_text(walk.take()), q2t::txn_rows_text(quick::txn_list(b, c.from, c.to, base, 0)));
        }
}

TEST_F(MspeedBWalks, PartyOfEveryKindOnThePeriodsEdges) {
    // Kiran (plain) in every kind of voucher; Ravi (bill-wise) too; a journal
    // naming Ravi that also touches Kiran, a cancelled sale, a quotation and
    // an order (left out of the list), and vouchers on the first and last
    // day of the period and just outside it.
    const int from = 20260501, to = 20260531;
    struct Case {
        std::string type;
        int date;
        std::int64_t amount;
        bool cancelled;
    };
    const std::vector<Case> kinds{
        {"Sales", 20260430, 11000, false},      {"Sales", from, 12000, false},        {"Purchase", 20260505, -8000, false},
        {"Credit Note", 20260506, -3000, false}, {"Debit Note", 20260507, 2000, false}, {"Receipt", 20260508, -9000, false},
        {"Payment", 20260509, 4000, false},      {"Journal", 20260510, 1500, false},    {"Sales", 20260511, 7000, true},
        {"Quotation", 20260512, 5000, false},    {"Sales Order", 20260513, 5000, false}, {"Sales", to, 6000, false},
        {"Receipt", 20260601, -1000, false},
    };
    for (const std::int64_t p : {kiran, ravi})
        for (const Case& k : kinds) voucher(k.type, k.date, p, k.amount, 0, k.cancelled);
    const std::int64_t shared = voucher("Journal", 20260520, ravi, 4000, kiran);
    expect_walks_match(from, to, {0, kiran, ravi, mohan}, 3, 1);

    // Kiran's list holds the vouchers of the period that touch Kiran, newest
    // first: the shared journal though it names Ravi, the quotation without
    // an entry; not the cancelled sale, the order or those outside.
    std::string got;
    for (const quick::Txn& t : quick::txn_list(b, from, to, "", kiran)) got += t.vtype + "@" + std::to_string(t.date) + " ";
    EXPECT_EQ(got,
              "Sales@20260531 Journal@20260520 Quotation@20260512 Journal@20260510 Payment@20260509 Receipt@20260508 "
              "Debit Note@20260507 Credit Note@20260506 Purchase@20260505 Sales@20260501 ");
    bool found = false;
    for (const quick::Txn& t : quick::txn_list(b, from, to, "Journal", kiran)) found = found || t.id == shared;
    EXPECT_TRUE(found);
}

TEST_F(MspeedBWalks, IndexedPartyEqualsTheScanOnARandomCompany) {
    const std::vector<std::int64_t> parties = fill_random();
    const std::vector<std::pair<int, int>> periods{
        {20260401, 20270331}, {20260410, 20260410}, {20260501, 20260531}, {20270101, 20991231}};
    for (const auto& [from, to] : periods)
        for (const std::string base : {"", "Sales", "Journal"}) {
            // Every row of a party's list is the row the whole list shows.
            const std::vector<quick::Txn> all = quick::txn_list(b, from, to, base, 0);
            for (const std::int64_t p : parties) {
                SCOPED_TRACE(std::to_string(from) + "-" + std::to_string(to) + " '" + base + "' party " +
                             std::to_string(p));
                std::string scanned, indexed, chosen;
                {
                    const FindSetting s(quick::PartyFind::kScan);
                    scanned = q2t::txn_rows_text(quick::txn_list(b, from, to, base, p));
                }
                {
                    const FindSetting s(quick::PartyFind::kIndex);
                    indexed = q2t::txn_rows_text(quick::txn_list(b, from, to, base, p));
                }
                chosen = q2t::txn_rows_text(quick::txn_list(b, from, to, base, p));
                EXPECT_EQ(indexed, scanned);
                EXPECT_EQ(chosen, scanned);
                std::vector<quick::Txn> own;
                for (const quick::Txn& t : all) {
                    const Voucher v = b.load_voucher(t.id);
                    bool touches = v.party == p;
                    for (const Entry& e : v.entries) touches = touches || e.ledger == p;
                    if (touches) own.push_back(t);
                }
                EXPECT_EQ(indexed, q2t::txn_rows_text(own));
            }
        }
}

TEST_F(MspeedBWalks, RowsOfChosenVouchersAreThoseOfTheWholeList) {
    fill_random();
    const std::vector<quick::Txn> all = quick::txn_list(b, b.company.books_from, 99991231, "", 0);
    const std::int64_t last = db::query_int(b.db, "SELECT MAX(id) FROM vouchers");
    std::mt19937 rng(7);
    // Sets of ids as an item card asks them: the newest, random ones with
    // cancelled vouchers, quotations and ids of no voucher among them, one, none.
    std::vector<std::vector<std::int64_t>> sets{{}, {last}, {last + 5}};
    for (int size : {3, 40, 200}) {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < size; ++i) ids.push_back(1 + static_cast<std::int64_t>(rng() % (last + 3)));
        sets.push_back(ids);
    }
    std::vector<std::int64_t> newest;
    for (std::int64_t id = last; id > last - 60; --id) newest.push_back(id);
    sets.push_back(newest);
    for (const std::vector<std::int64_t>& ids : sets) {
        SCOPED_TRACE(std::to_string(ids.size()) + " ids");
        std::vector<quick::Txn> expected;
        for (const quick::Txn& t : all)
            if (std::find(ids.begin(), ids.end(), t.id) != ids.end()) expected.push_back(t);
        EXPECT_EQ(q2t::txn_rows_text(quick::txn_rows(b, ids)), q2t::txn_rows_text(expected));
    }
}

// Sets how txn_rows reads the chosen vouchers' parties, and puts it back.
class RowsSetting {
public:
    explicit RowsSetting(bool by_index) { quick::txn_rows_by_index() = by_index; }
    ~RowsSetting() { quick::txn_rows_by_index() = kept_; }

private:
    bool kept_ = quick::txn_rows_by_index();
};

TEST_F(MspeedBWalks, RowsOfChosenVouchersReadThroughTheIndexesEqualTheWholeJoin) {
    // The random company (plain and bill-wise parties, vouchers touching a
    // second party whose party column names the first, cancelled ones, dates
    // out of id order) with optional vouchers, vouchers post-dated past the
    // working date, advances and on-account amounts, and a further year.
    const std::vector<std::int64_t> parties = fill_random();
    for (std::size_t i = 5; i < parties.size(); i += 3) {
        voucher("Receipt", 20280105, parties[i], -3000 - static_cast<std::int64_t>(i) * 100);
        voucher("Sales", 20280210, parties[i], 9000, parties[i - 1]);
        voucher("Sales", 20280301, parties[i], 4000, 0, false, true);
        const std::int64_t optional = voucher("Sales", 20280215, parties[i], 7000);
        db::exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));
        voucher("Journal", 20271231, parties[i], -2500, parties[i - 2]);
    }
    voucher("Receipt", 20280110, ravi, -40000);
    voucher("Payment", 20280111, mohan, 30000);
    b.working_date = 20280228;
    const std::int64_t last = db::query_int(b.db, "SELECT MAX(id) FROM vouchers");
    std::mt19937 rng(11);
    std::vector<std::vector<std::int64_t>> sets{{}, {last}, {1}};
    for (int size : {2, 10, 60, 60, 300}) {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < size; ++i) ids.push_back(1 + static_cast<std::int64_t>(rng() % (last + 3)));
        sets.push_back(ids);
    }
    // The newest of each stretch of dates, as an item card asks them.
    for (const char* from : {"20260401", "20270101", "20280101"}) {
        std::vector<std::int64_t> ids;
        db::Statement st(b.db, std::string("SELECT id FROM vouchers WHERE date>=") + from +
                                   " ORDER BY date DESC, id DESC LIMIT 60");
        while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
        sets.push_back(ids);
    }
    // Every voucher of each party on its own.
    for (std::int64_t p : parties) {
        db::Statement st(b.db, "SELECT DISTINCT voucher FROM entries WHERE ledger=?");
        st.bind_int(p);
        while (st.step()) sets.push_back({sqlite3_column_int64(st, 0)});
    }
    const std::vector<quick::Txn> all = quick::txn_list(b, b.company.books_from, 99991231, "", 0);
    int with_pending = 0;
    for (const std::vector<std::int64_t>& ids : sets) {
        SCOPED_TRACE(std::to_string(ids.size()) + " ids from " + (ids.empty() ? "-" : std::to_string(ids[0])));
        std::string joined, indexed;
        {
            const RowsSetting setting(false);
            joined = q2t::txn_rows_text(quick::txn_rows(b, ids));
        }
        {
            const RowsSetting setting(true);
            const std::vector<quick::Txn> rows = quick::txn_rows(b, ids);
            for (const quick::Txn& t : rows) with_pending += t.pending != 0;
            indexed = q2t::txn_rows_text(rows);
        }
        ASSERT_EQ(indexed, joined);
        std::vector<quick::Txn> expected;
        for (const quick::Txn& t : all)
            if (std::find(ids.begin(), ids.end(), t.id) != ids.end()) expected.push_back(t);
        EXPECT_EQ(indexed, q2t::txn_rows_text(expected));
    }
    // The company has open amounts for the rows to show, not only settled ones.
    EXPECT_GT(with_pending, 20);
}

TEST_F(MspeedBWalks, RowsOfChosenVouchersWhoseTotalsSettleThemAtOnceEqualTheWholeList) {
    // Each case a plain party of its own: where its total reaches its
    // debits (credits for a supplier) from a chosen invoice's month on, the
    // invoice is open whole without a walk over the party's vouchers; a
    // paisa less, and the walk decides; it takes the vouchers naming the
    // party alone only where their debits and credits make up the party's
    // month sums. Around those edges: receipts, an opening, a voucher
    // debiting and crediting the party, a share of another party's sale or
    // purchase, post-dated, cancelled and optional vouchers, and several
    // years. The rows of every voucher chosen together, and of each
    // chosen alone, are those of the whole list.
    enum Kind { kOwn, kCancelled, kOptional, kPostdated, kBothSides, kShareOfOther };
    struct Step {
        const char* type;
        int date;
        std::int64_t amount;  // the party's amount, debit positive
        Kind kind = kOwn;
    };
    struct Case {
        std::string name;
        const char* under;
        std::int64_t opening;
        std::vector<Step> steps;
        std::string statuses;  // of the vouchers chosen together, newest first, each followed by ","
    };
    const std::vector<Case> cases{
        {"unpaid invoices in two months", "Sundry Debtors", 0,
         {{"Sales", 20260510, 1000}, {"Sales", 20260610, 2000}}, "Unpaid,Unpaid,"},
        {"the total just reaches the later month's debits", "Sundry Debtors", 0,
         {{"Sales", 20260510, 1000}, {"Sales", 20260610, 2000}, {"Receipt", 20260615, -1000}}, ",Unpaid,Paid,"},
        {"the total a paisa short of them", "Sundry Debtors", 0,
         {{"Sales", 20260610, 2000}, {"Receipt", 20260611, -1}}, ",Partial,"},
        {"a voucher debiting and crediting the party", "Sundry Debtors", 0,
         {{"Sales", 20260601, 1000}, {"Journal", 20260605, 1000, kBothSides}, {"Receipt", 20260606, -500}},
         ",,Partial,"},
        {"a supplier's credit total", "Sundry Creditors", 0,
         {{"Purchase", 20260510, -1000}, {"Purchase", 20260610, -2000}, {"Payment", 20260612, 500}},
         ",Unpaid,Partial,"},
        {"a total of the other sign", "Sundry Debtors", 0, {{"Sales", 20260510, 1000}, {"Receipt", 20260520, -1500}},
         ",Paid,"},
        {"a receipt post-dated past the working date", "Sundry Debtors", 0,
         {{"Sales", 20270310, 2000}, {"Receipt", 20270420, -2000, kPostdated}}, ",Unpaid,"},
        {"later cancelled and optional sales", "Sundry Debtors", 500,
         {{"Sales", 20260510, 1000},
          {"Receipt", 20260511, -1000},
          {"Sales", 20260610, 5000, kCancelled},
          {"Sales", 20260612, 5000, kOptional}},
         ",Partial,"},
        {"an opening covering every later debit", "Sundry Debtors", 50000,
         {{"Receipt", 20260505, -1000}, {"Sales", 20260510, 1000}, {"Sales", 20260610, 2000}}, "Unpaid,Unpaid,,"},
        {"over several years", "Sundry Debtors", 0,
         {{"Sales", 20260510, 1000}, {"Sales", 20270510, 1000}, {"Sales", 20280510, 1000}, {"Receipt", 20280601, -1500}},
         ",Unpaid,Partial,Paid,"},
        {"a share of another party's later sale", "Sundry Debtors", 0,
         {{"Sales", 20260610, 1000}, {"Sales", 20260615, 2000, kShareOfOther}, {"Receipt", 20260620, -1500}},
         ",Unpaid,Paid,"},
        {"a supplier credited in another party's purchase", "Sundry Creditors", 0,
         {{"Purchase", 20260610, -3000},
          {"Purchase", 20260612, -1000},
          {"Purchase", 20260615, -1000, kShareOfOther},
          {"Payment", 20260620, 2500}},
         ",Unpaid,Unpaid,Partial,"},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const std::int64_t p = party("Edge " + std::to_string(n), c.under, "Rajasthan", false, c.opening);
        const std::int64_t other = party("Edge other " + std::to_string(n), "Sundry Debtors", "Rajasthan", false);
        std::vector<std::int64_t> ids;
        for (const Step& x : c.steps) {
            std::int64_t id = 0;
            if (x.kind == kShareOfOther) {
                id = voucher(x.type, x.date, other, 2 * x.amount, p);  // p gets half
            } else if (x.kind == kBothSides) {
                Voucher v;
                v.vtype = b.vtype_by_name(x.type)->id;
                v.date = x.date;
                v.party = p;
                Entry dr, cr, sales;
                dr.ledger = cr.ledger = p;
                dr.amount = 2 * x.amount;
                cr.amount = -x.amount;
                sales.ledger = b.ledger_by_name("Sales")->id;
                sales.amount = -x.amount;
                v.entries = {dr, cr, sales};
                id = b.save_voucher(v);
            } else {
                id = voucher(x.type, x.date, p, x.amount, 0, x.kind == kCancelled, x.kind == kPostdated);
                if (x.kind == kOptional) db::exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id));
            }
            ids.push_back(id);
        }
        const std::vector<quick::Txn> all = quick::txn_list(b, b.company.books_from, 99991231, "", 0);
        std::vector<std::vector<std::int64_t>> sets{ids};
        for (const std::int64_t id : ids) sets.push_back({id});
        for (const std::vector<std::int64_t>& chosen : sets) {
            SCOPED_TRACE(chosen.size() == 1 ? "voucher " + std::to_string(chosen[0]) : std::string("together"));
            std::vector<quick::Txn> expected;
            for (const quick::Txn& t : all)
                if (std::find(chosen.begin(), chosen.end(), t.id) != chosen.end()) expected.push_back(t);
            const std::vector<quick::Txn> rows = quick::txn_rows(b, chosen);
            EXPECT_EQ(q2t::txn_rows_text(rows), q2t::txn_rows_text(expected));
            {
                const RowsSetting setting(false);
                EXPECT_EQ(q2t::txn_rows_text(quick::txn_rows(b, chosen)), q2t::txn_rows_text(expected));
            }
            if (chosen.size() > 1) {
                std::string statuses;
                for (const quick::Txn& t : rows) statuses += t.status + ",";
                EXPECT_EQ(statuses, c.statuses);
            }
        }
    }
}

TEST_F(MspeedBWalks, PartyListReadInPartsEqualsTheWholeList) {
    // Part sizes around the number of ledgers the company has (parties and
    // others), with balances from openings, posted, cancelled, optional and
    // post-dated vouchers, one dated on the last voucher's day.
    voucher("Sales", 20260510, kiran, 50000);
    voucher("Receipt", 20260611, ravi, -20000);
    voucher("Sales", 20260612, delhi, 7000, 0, true);
    voucher("Purchase", 20270330, mohan, -9000);
    // After the working date: counts once the date reaches it.
    voucher("Sales", 20270420, kiran, 3000, 0, false, true);
    const std::string whole = walk_party_text(quick::party_list(b, 99991231));
    const std::size_t ledgers = b.ledgers.size();
    for (const std::size_t limit : {std::size_t{1}, std::size_t{4}, ledgers - 1, ledgers, ledgers + 1}) {
        SCOPED_TRACE("part of " + std::to_string(limit));
        quick::PartyListWalk walk(b, 99991231);
        int parts = 0;
        while (walk.step(limit)) ++parts;
        EXPECT_EQ(walk.ledgers_read(), ledgers);
        EXPECT_GE(parts, static_cast<int>((ledgers + limit - 1) / limit));
        EXPECT_EQ(walk_party_text(walk.take()), whole);
    }

    // The balances to the far date are every posted entry's, as the entries
    // alone give them.
    for (const int working : {20270331, 20270420}) {
        SCOPED_TRACE("working date " + std::to_string(working));
        b.working_date = working;
        const auto live = ledger_range_sums_live(b, 0, 0, 99991231);
        for (const quick::PartyRow& r : quick::party_list(b, 99991231)) {
            const Ledger* l = b.ledger_by_id(r.id);
            std::int64_t expected = b.ledger_opening(*l);
            if (const auto it = live.find(r.id); it != live.end()) expected += it->second.dr - it->second.cr;
            EXPECT_EQ(r.balance, expected) << r.name;
        }
    }
}

TEST_F(MspeedBWalks, PartyBalancesSummedAPartOfTheLedgersAStepEqualTheWholeSum) {
    // Vouchers in several months and years, on a month's first and last day,
    // cancelled and post-dated ones among them, and a ledger with an opening.
    voucher("Sales", 20260401, kiran, 50000);
    voucher("Receipt", 20260430, ravi, -20000);
    voucher("Sales", 20260701, delhi, 7000, 0, true);
    voucher("Purchase", 20261231, mohan, -9000);
    voucher("Sales", 20270101, kiran, 1234);
    voucher("Purchase", 20270331, mohan, -4321);
    voucher("Sales", 20270420, kiran, 3000, 0, false, true);
    exec_sql(b.db, "UPDATE ledgers SET opening=-77700 WHERE id=" + std::to_string(mohan));
    b.load_masters();
    const std::string whole = walk_party_text(quick::party_list(b, 99991231));
    const std::size_t kept = quick::party_balance_step_ledgers();
    const std::size_t ledgers = b.ledgers.size();
    const struct {
        const char* name;
        std::size_t part;
    } sizes[] = {{"none asked: one", 0}, {"one", 1}, {"two", 2}, {"one short of all", ledgers - 1}, {"all", ledgers}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        quick::party_balance_step_ledgers() = size.part;
        quick::PartyListWalk walk(b, 99991231);
        std::size_t steps = 0;
        while (walk.step(1000)) ++steps;
        EXPECT_EQ(walk_party_text(walk.take()), whole);
        const std::size_t part = std::max<std::size_t>(size.part, 1);
        EXPECT_GE(steps, (ledgers + part - 1) / part);
    }
    quick::party_balance_step_ledgers() = kept;
}

TEST_F(MspeedBWalks, EmptyPartyListWalk) {
    // A company without party ledgers: the walk still ends, with no row.
    exec_sql(b.db, "DELETE FROM ledgers WHERE id IN (" + std::to_string(ravi) + "," + std::to_string(delhi) + "," +
                       std::to_string(kiran) + "," + std::to_string(mohan) + ")");
    b.load_masters();
    quick::PartyListWalk walk(b, 99991231);
    int parts = 0;
    while (walk.step(2) && parts < 10000) ++parts;
    EXPECT_LT(parts, 10000);
    EXPECT_EQ(walk_party_text(walk.take()), "");
    EXPECT_TRUE(quick::party_list(b, 99991231).empty());
}

}  // namespace
