// bench-links: bank kp_test_support
// Matching a statement of 4,500 rows (built here as statement rows, in the
// styles of the big banks) against a company of 5,000 ledgers made once in a
// temporary folder:
//   Match/none    the default options: the chain of tests alone;
//   Match/common  analysis on and the common UPI ledger (the first run makes
//                 the ledgers of charges, loans and UPI; later runs find them);
//   Summary       the summary of the matched rows.
// Aim: Match under 1 s. Each ledger's keys are worked out once per matching,
// not once per row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/match.h"
#include "books/books.h"
#include "foundation/db.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace {

const char* const kFirst[] = {"Shree", "Om", "Sai", "Balaji", "Ganesh", "Laxmi", "Krishna", "Durga", "Jai", "Maruti",
                              "Annapurna", "Kaveri", "Ganga", "Mahalaxmi", "Vishnu", "Sunrise", "Royal", "New",
                              "Bharat", "Hind"};
const char* const kSecond[] = {"Traders", "Enterprises", "Stores", "Agencies", "Textiles", "Motors", "Foods",
                               "Electricals", "Hardware", "Pharma", "Steels", "Plastics", "Paints", "Tiles", "Papers",
                               "Chemicals", "Spices", "Dairy", "Garments", "Furniture", "Mobiles", "Opticals",
                               "Jewellers", "Sweets", "Bakers"};

std::string party_name(int i) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%s %s %d", kFirst[i % 20], kSecond[(i / 20) % 25], i / 500 + 1);
    return buf;
}

struct Company {
    testsupport::TempDir dir;
    Books b;
    std::int64_t bank = 0, in_susp = 0, out_susp = 0;
    bank::BankStatement statement;
};

// 4,700 parties (every third with a UPI id, every fifth with an account
// number, every seventh with a phone) and 300 other ledgers, written in one
// transaction; then the statement rows.
Company& company() {
    static std::unique_ptr<Company> c;
    if (c) return *c;
    c = std::make_unique<Company>();
    const std::string path = c->dir.str("books.db");
    bt::make_company(path, "Match Bench");
    {
        Books w;
        w.db.open(path);
        db::Transaction tx(w.db);
        db::Statement st(w.db,
                         "INSERT INTO ledgers(name,alias,grp,upi,bank_acno,phone,reserved) VALUES(?,?,(SELECT id FROM "
                         "groups WHERE name=?),?,?,?,0)");
        for (int i = 0; i < 4700; ++i) {
            char upi[40], acno[40], phone[20];
            std::snprintf(upi, sizeof upi, "party%04d@okaxis", i);
            std::snprintf(acno, sizeof acno, "5010%010d", i * 7919);
            std::snprintf(phone, sizeof phone, "9%09d", i * 104729 % 1000000000);
            st.bind_text(party_name(i)).bind_text(i % 11 == 0 ? "P" + std::to_string(i) + " Alias" : "");
            st.bind_text(i % 2 ? "Sundry Debtors" : "Sundry Creditors");
            st.bind_text(i % 3 == 0 ? upi : "").bind_text(i % 5 == 0 ? acno : "").bind_text(i % 7 == 0 ? phone : "");
            st.run();
        }
        for (int i = 0; i < 300; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "Expense Head %03d", i);
            st.bind_text(name).bind_text("").bind_text(i % 2 ? "Indirect Expenses" : "Direct Expenses");
            st.bind_text("").bind_text("").bind_text("");
            st.run();
        }
        st.bind_text("HDFC Current").bind_text("").bind_text("Bank Accounts").bind_text("").bind_text("").bind_text("");
        st.run();
        st.bind_text("Suspense").bind_text("").bind_text("Suspense A/c").bind_text("").bind_text("").bind_text("");
        st.run();
        tx.commit();
    }
    c->b.open_company(path);
    c->b.working_date = 20270331;
    c->b.no_history = true;
    c->bank = c->b.ledger_by_name("HDFC Current")->id;
    c->in_susp = c->out_susp = c->b.ledger_by_name("Suspense")->id;

    std::vector<bank::BankTxn>& rows = c->statement.txns;
    for (int n = 0; n < 4500; ++n) {
        bank::BankTxn t;
        const int month = 3 + n / 410;  // Apr-26 to Feb-27, months counted from Jan-26
        t.date = (2026 + month / 12) * 10000 + (month % 12 + 1) * 100 + n % 28 + 1;
        const int p = n * 37 % 4700;
        char text[200];
        switch (n % 9) {
        case 0:  // a known UPI id
            std::snprintf(text, sizeof text, "UPI/DR/%012d/%s/UTIB/party%04d@okaxis/Payment", n * 7919,
                          party_name(p - p % 3).c_str(), p - p % 3);
            break;
        case 1:  // an unknown UPI id and a merchant name
            std::snprintf(text, sizeof text, "UPI/DR/%012d/MERCHANT %d/YESB/merchant%d@ybl/UPI", n * 104729, n, n);
            break;
        case 2:  // a transfer naming a party
            std::snprintf(text, sizeof text, "NEFT/N%09d/HDFC-XXXXXX%04d-%s/Invoice", n, p % 10000,
                          party_name(p).c_str());
            break;
        case 3:  // an account number
            std::snprintf(text, sizeof text, "IMPS/P2A/%d/5010%010d/BY TRANSFER", n, (p - p % 5) * 7919);
            break;
        case 4:  // a mobile number
            std::snprintf(text, sizeof text, "MOB TRF 9%09d REF %d", (p - p % 7) * 104729 % 1000000000, n);
            break;
        case 5:
            std::snprintf(text, sizeof text, "SMS ALERT CHGS QTR %d", n);
            break;
        case 6:
            std::snprintf(text, sizeof text, "ATM WDL/ATM %d/MG ROAD BRANCH", n);
            break;
        case 7:  // nothing known
            std::snprintf(text, sizeof text, "CHQ DEP %06d CLEARING BY SOMEONE ELSE", n);
            break;
        default:
            std::snprintf(text, sizeof text, "BY CLG %s PAYMENT RECEIVED", party_name(p).c_str());
            break;
        }
        t.narration = text;
        t.amount = (n % 2 ? 1 : -1) * (10000 + n * 13);
        rows.push_back(t);
    }
    c->statement.from_date = rows.front().date;
    c->statement.to_date = rows.back().date;
    return *c;
}

void BM_Match(benchmark::State& state) {
    Company& c = company();
    bank::BankMatchOptions o;
    o.upi_mode = state.range(0) ? "common" : "none";
    o.analyse = state.range(0) != 0;
    std::size_t named = 0, matched = 0;
    for (auto _ : state) {
        const bank::BankMatchResult r =
            bank::match_bank_rows(c.b, c.statement, c.bank, 20260401, 20270331, c.in_susp, c.out_susp, o);
        named = matched = 0;
        for (const bank::BankMatch& m : r.matches) {
            if (!m.basis.empty()) ++matched;
            if (m.basis == "name") ++named;
        }
        benchmark::DoNotOptimize(r.matches.data());
    }
    state.counters["rows"] = static_cast<double>(c.statement.txns.size());
    state.counters["matched"] = static_cast<double>(matched);
    state.counters["by_name"] = static_cast<double>(named);
    state.counters["ledgers"] = static_cast<double>(c.b.ledgers.size());
}
BENCHMARK(BM_Match)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Summary(benchmark::State& state) {
    Company& c = company();
    const bank::BankMatchResult r =
        bank::match_bank_rows(c.b, c.statement, c.bank, 20260401, 20270331, c.in_susp, c.out_susp);
    for (auto _ : state) {
        const bank::StatementSummary s = bank::summarise_statement(r);
        benchmark::DoNotOptimize(s.recurring.data());
    }
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
