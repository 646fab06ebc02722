// Voucher numbers across copies of one online company: a number given in a
// copy that the server had already given to another voucher (of a type that
// refuses duplicates) is renumbered in that copy, with a history row and a
// message; the copy whose number reached the server first keeps it; no two
// vouchers share a number after the exchange and every one can be altered.
// Through a stand-in server, and the two-homes case through the loopback one.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "books/books.h"
#include "foundation/dates.h"
#include "online/sync.h"
#include "tests/online/od_fake_cloud.h"
#include "tests/online/od_fixture.h"
#include "tests/online/od_home.h"
#include "tests/online/server_fixture.h"

namespace {

using odtest::od_int;
using odtest::od_text;

// A voucher of the named type with its number and date, Rent against Cash,
// written as one unit as the books save it; its id.
std::int64_t voucher(db::Database& d, const std::string& type, const std::string& number, int date) {
    db::Transaction tx(d);
    db::Statement v(d, "INSERT INTO vouchers(vtype,number,date) VALUES((SELECT id FROM vtypes WHERE name=?),?,?)");
    v.bind_text(type).bind_text(number).bind_int(date);
    v.run();
    const std::int64_t id = sqlite3_last_insert_rowid(d.handle());
    db::Statement e(d, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,(SELECT id FROM ledgers WHERE name=?),?)");
    e.bind_int(id).bind_int(0).bind_text("Rent").bind_int(50000);
    e.run();
    e.bind_int(id).bind_int(1).bind_text("Cash").bind_int(-50000);
    e.run();
    tx.commit();
    return id;
}

std::string number_of(db::Database& d, const std::string& uid) {
    return od_text(d, "SELECT number FROM vouchers WHERE uid='" + uid + "'");
}
std::string uid_of(db::Database& d, std::int64_t id) {
    return od_text(d, "SELECT uid FROM vouchers WHERE id=" + std::to_string(id));
}
// Pairs of vouchers of one type that refuses duplicates sharing a number.
std::int64_t shared_numbers(db::Database& d) {
    return od_int(d, "SELECT COUNT(*) FROM vouchers a JOIN vouchers b ON a.vtype=b.vtype AND a.number=b.number "
                     "AND a.id<b.id JOIN vtypes t ON t.id=a.vtype WHERE t.prevent_dup<>0");
}
// The refusal an alteration of the voucher would meet (empty: none).
std::string alter_refusal(Books& books, const std::string& uid) {
    books.load_masters();
    Voucher v = books.load_voucher(od_int(books.db, "SELECT id FROM vouchers WHERE uid='" + uid + "'"));
    v.narration = "altered";
    return books.check_voucher(v);
}

// One copy synchronised through the stand-in server.
struct FakeHome {
    odtest::OdCompany co;
    docsync::SyncState state;
    odtest::FakeCloud& cloud;
    std::vector<std::string> messages;
    bool pull_fails = false;  // the next pull fails after the push went through

    explicit FakeHome(odtest::FakeCloud& c) : cloud(c) { clear_outbox(co.db()); }
    db::Database& db() { return co.db(); }
    void pass() {
        docsync::Transport t = cloud.transport();
        if (pull_fails) {
            pull_fails = false;
            t.pull = [](const std::string&, std::int64_t, std::int64_t&, bool&) -> std::vector<docsync::Doc> {
                throw std::runtime_error("No internet connection to the server (cannot connect)");
            };
        }
        const docsync::PassOutcome o = docsync::sync_once(db(), state, t, "c1");
        if (!o.message.empty()) messages.push_back(o.message);
    }
    void until_quiet() {
        for (int i = 0; i < 50; ++i) {
            pass();
            if (!state.error && outbox_count(db()) == 0) return;
        }
        ADD_FAILURE() << "the passes did not end: " << state.status;
    }
};

// Home A makes the company with Rent and three payments; B and C download it.
struct ThreeHomes {
    odtest::FakeCloud cloud;
    FakeHome a{cloud}, b{cloud}, c{cloud};
    ThreeHomes() {
        odtest::od_ledger(a.db(), "Rent", "Indirect Expenses");
        for (int i = 1; i <= 3; ++i) voucher(a.db(), "Payment", std::to_string(i), 20261201 + i);
        fill_outbox_for_upload(a.db());
        a.until_quiet();
        for (FakeHome* h : {&b, &c}) {
            clear_outbox(h->db());
            h->until_quiet();
        }
    }
};

class OdNumbers : public ::testing::Test {};

TEST_F(OdNumbers, TheNumberTheServerHadFirstStaysAndTheOtherIsRenumbered) {
    struct Case {
        const char* name;
        const char* type;
        // Both homes have given No. 4; this brings them together. Returns
        // the home whose voucher should be renumbered (0 A, 1 B).
        std::function<int(ThreeHomes&)> exchange;
    };
    const Case cases[] = {
        {"A is back first, then B pushes and pulls in one pass", "Payment",
         [](ThreeHomes& t) {
             t.a.until_quiet();
             t.b.until_quiet();
             return 1;
         }},
        {"B is back first", "Payment",
         [](ThreeHomes& t) {
             t.b.until_quiet();
             t.a.until_quiet();
             return 0;
         }},
        {"B's pull failed after its push: the next pass settles it", "Payment",
         [](ThreeHomes& t) {
             t.a.until_quiet();
             t.b.pull_fails = true;
             t.b.pass();
             EXPECT_TRUE(t.b.state.error);
             t.b.until_quiet();
             return 1;
         }},
        {"B's voucher still waits in its outbox when A's arrives", "Payment",
         [](ThreeHomes& t) {
             t.a.until_quiet();
             t.cloud.fail = "Service Unavailable";
             t.b.pass();  // the push fails: nothing pulled
             t.cloud.fail.clear();
             // A pull alone (as while the push waits), then the push.
             docsync::PassInput in;
             in.company = "c1";
             docsync::PassResult r = docsync::run_pass(t.cloud.transport(), in);
             const docsync::PassOutcome o = docsync::finish_pass(t.b.db(), t.b.state, in, std::move(r), true);
             if (!o.message.empty()) t.b.messages.push_back(o.message);
             t.b.until_quiet();
             return 1;
         }},
        {"sales invoices, whose numbers are unique", "Sales",
         [](ThreeHomes& t) {
             t.a.until_quiet();
             t.b.until_quiet();
             return 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeHomes t;
        const std::string va = uid_of(t.a.db(), voucher(t.a.db(), c.type, "4", 20261215));
        const std::string vb = uid_of(t.b.db(), voucher(t.b.db(), c.type, "4", 20261214));
        const int loser = c.exchange(t);
        for (int round = 0; round < 2; ++round)
            for (FakeHome* h : {&t.a, &t.b, &t.c}) h->until_quiet();

        const std::string kept = loser == 0 ? vb : va, moved = loser == 0 ? va : vb;
        FakeHome& renumbering = loser == 0 ? t.a : t.b;
        FakeHome& keeping = loser == 0 ? t.b : t.a;
        for (FakeHome* h : {&t.a, &t.b, &t.c}) {
            SCOPED_TRACE(h == &t.a ? "home A" : h == &t.b ? "home B" : "home C");
            EXPECT_EQ(shared_numbers(h->db()), 0);
            EXPECT_EQ(number_of(h->db(), kept), "4");
            EXPECT_EQ(number_of(h->db(), moved), "5");
            EXPECT_FALSE(h->state.error) << h->state.status;
            for (const std::string& uid : {va, vb})
                EXPECT_EQ(alter_refusal(h->co.books, uid).find("Duplicate"), std::string::npos);
        }
        // The copy that gave the later number says so and keeps a history row; the others do neither.
        ASSERT_EQ(renumbering.messages.size(), 1u);
        EXPECT_EQ(renumbering.messages[0], std::string(c.type) + " No. 4 of " +
                                               date_text(loser == 0 ? 20261215 : 20261214) +
                                               " is now No. 5: another copy's voucher had No. 4 online first");
        EXPECT_EQ(od_text(renumbering.db(), "SELECT action||'|'||name FROM history WHERE action='Renumbered'"),
                  std::string("Renumbered|") + c.type + " No. 5  " + date_text(loser == 0 ? 20261215 : 20261214));
        for (FakeHome* h : {&keeping, &t.c}) {
            EXPECT_TRUE(h->messages.empty()) << h->messages.front();
            EXPECT_EQ(od_int(h->db(), "SELECT COUNT(*) FROM history WHERE action='Renumbered'"), 0);
        }
        EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(t.a.db()), odtest::od_snapshot(t.b.db())), "");
        EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(t.a.db()), odtest::od_snapshot(t.c.db())), "");
    }
}

TEST_F(OdNumbers, ATypeThatAllowsDuplicatesKeepsBothNumbers) {
    ThreeHomes t;
    for (FakeHome* h : {&t.a, &t.b}) {
        exec_sql(h->db(), "UPDATE vtypes SET prevent_dup=0 WHERE name='Journal'");
        clear_outbox(h->db());
    }
    const std::string va = uid_of(t.a.db(), voucher(t.a.db(), "Journal", "4", 20261215));
    const std::string vb = uid_of(t.b.db(), voucher(t.b.db(), "Journal", "4", 20261214));
    for (int round = 0; round < 2; ++round)
        for (FakeHome* h : {&t.a, &t.b}) h->until_quiet();
    for (FakeHome* h : {&t.a, &t.b}) {
        EXPECT_EQ(number_of(h->db(), va), "4");
        EXPECT_EQ(number_of(h->db(), vb), "4");
        EXPECT_TRUE(h->messages.empty());
    }
}

// The two homes of the report through the loopback office server: A pays on
// 15-Dec and B on 14-Dec while apart, both "Payment No. 4".
class OdNumbersOutside : public ::testing::Test {
protected:
    office_test::OfficeServer server;
    std::string company;
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "the loopback server did not start";
        company = server.make_company("Numbered Traders");
    }
};

TEST_F(OdNumbersOutside, TwoHomesPayingNumberFourWhileApartEndWithoutADuplicate) {
    odtest::OdHome a(server, company);
    odtest::od_ledger(a.db(), "Rent", "Indirect Expenses");
    for (int i = 1; i <= 3; ++i) voucher(a.db(), "Payment", std::to_string(i), 20261201 + i);
    a.upload();
    odtest::OdHome b(server, company);
    b.download();
    ASSERT_EQ(odtest::od_differences(odtest::od_snapshot(a.db()), odtest::od_snapshot(b.db())), "");

    // Apart: each copy numbers its payment from what it holds.
    auto pay = [](odtest::OdHome& h, int date) {
        Books& books = h.co.books;
        books.load_masters();
        Voucher v;
        v.vtype = books.vtype_by_name("Payment")->id;
        v.date = date;
        v.number = books.next_voucher_number(v.vtype);
        Entry rent, cash;
        rent.ledger = books.ledger_by_name("Rent")->id;
        rent.amount = 120000;
        cash.ledger = books.ledger_by_name("Cash")->id;
        cash.amount = -120000;
        v.entries = {rent, cash};
        EXPECT_EQ(v.number, "4");
        return uid_of(h.db(), books.save_voucher(v));
    };
    const std::string va = pay(a, 20261215);
    const std::string vb = pay(b, 20261214);

    std::vector<std::string> b_messages;
    a.until_quiet();
    for (int i = 0; i < 20 && (i == 0 || outbox_count(b.db()) > 0 || b.last.next_pass_ms); ++i)
        if (const docsync::PassOutcome o = b.pass(); !o.message.empty()) b_messages.push_back(o.message);
    for (int round = 0; round < 2; ++round) {
        a.until_quiet();
        b.until_quiet();
    }

    for (odtest::OdHome* h : {&a, &b}) {
        SCOPED_TRACE(h == &a ? "home A" : "home B");
        db::Database& d = h->db();
        EXPECT_EQ(shared_numbers(d), 0);
        EXPECT_EQ(number_of(d, va), "4");
        EXPECT_EQ(number_of(d, vb), "5");
        EXPECT_FALSE(h->state.error) << h->state.status;
        // Both payments can be altered, and the alterations travel.
        for (const std::string& uid : {va, vb}) {
            Books& books = h->co.books;
            books.load_masters();
            Voucher v = books.load_voucher(od_int(d, "SELECT id FROM vouchers WHERE uid='" + uid + "'"));
            v.narration = std::string("altered in ") + (h == &a ? "A" : "B");
            EXPECT_EQ(books.check_voucher(v), "");
            EXPECT_NO_THROW(books.save_voucher(v));
        }
        EXPECT_EQ(odtest::od_sqlite3_checks(h->co.path), "ok");
    }
    ASSERT_EQ(b_messages.size(), 1u);
    EXPECT_EQ(b_messages[0],
              "Payment No. 4 of " + date_text(20261214) + " is now No. 5: another copy's voucher had No. 4 online first");
    EXPECT_EQ(od_text(b.db(), "SELECT info FROM history WHERE action='Renumbered'"),
              "No. 4 was given to another voucher online first; now No. 5");
    EXPECT_EQ(od_int(a.db(), "SELECT COUNT(*) FROM history WHERE action='Renumbered'"), 0);
    for (int round = 0; round < 2; ++round) {
        a.until_quiet();
        b.until_quiet();
    }
    EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(a.db()), odtest::od_snapshot(b.db())), "");
    EXPECT_EQ(shared_numbers(a.db()), 0);
}

}  // namespace
