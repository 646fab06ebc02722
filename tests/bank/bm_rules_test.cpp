// Learned bank rules: reading the stored lines, which rows teach a rule or a
// party's UPI id, replacing and sorting rules, and the length cap that keeps
// whole lines only.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bank/match.h"
#include "foundation/db.h"
#include "tests/bank/bm_fixture.h"

namespace {

using BmRulePairs = std::vector<std::pair<std::string, std::string>>;

class BmRules : public bm::BmCompany {
public:
    std::int64_t shree = 0, rent = 0;
    void SetUp() override {
        BmCompany::SetUp();
        shree = ledger("Shree Traders", "Sundry Creditors");
        rent = ledger("Office Rent", "Indirect Expenses");
    }
    // One included match of the narration on the ledger with the basis.
    static bank::BankMatch row(const std::string& narration, std::int64_t ledger, const std::string& basis,
                               bool include = true) {
        bank::BankMatch m;
        m.row = bm::txn(20260410, narration, -100);
        m.ledger = ledger;
        m.basis = basis;
        m.include = include;
        return m;
    }
    void learn(std::vector<bank::BankMatch> matches) {
        bank::BankMatchResult r;
        r.bank_ledger = bank;
        r.matches = std::move(matches);
        bank::learn_bank_rules(b, r);
    }
};

TEST_F(BmRules, ReadingTheStoredLines) {
    b.set_meta("bank_rules", "k1\tL1\nno tab here\n\tEmpty Key\nk2\tName\r\nk3\tTab\tin name\nk4\tLast");
    const BmRulePairs want{{"k1", "L1"}, {"", "Empty Key"}, {"k2", "Name\r"}, {"k3", "Tab\tin name"}, {"k4", "Last"}};
    EXPECT_EQ(bank::read_bank_rules(b), want);
    b.set_meta("bank_rules", "");
    EXPECT_TRUE(bank::read_bank_rules(b).empty());
}

TEST_F(BmRules, OnlyChosenRowsTeach) {
    struct Case {
        const char* name;
        bank::BankMatch match;
        bool learned;
    };
    const std::vector<Case> cases{
        {"chosen", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "chosen"), true},
        {"same party", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "same party"), true},
        {"remembered", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "remembered"), false},
        {"new ledger", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "new ledger"), false},
        {"upi test", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "UPI shree.t"), false},
        {"left out", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "chosen", false), false},
        {"ledger gone", row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", 999999, "chosen"), false},
        {"key of three characters", row("ABC", shree, "chosen"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.set_meta("bank_rules", "");
        learn({c.match});
        EXPECT_EQ(!bank::read_bank_rules(b).empty(), c.learned);
    }
}

TEST_F(BmRules, UpiIdsLearnedIntoPartyLedgers) {
    Ledger s = led(shree);
    s.upi = "xshree@ybl";
    b.save_ledger(s);
    learn({row("paid shree@ybl", shree, "chosen"), row("paid shree@ybl", shree, "same party"),
           row("paid rent@ybl", rent, "chosen"), row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "chosen")});
    // A longer id that merely contains the new one does not stop it; the same
    // id twice is kept once; a UPI pattern key has no "@" and is no UPI id.
    EXPECT_EQ(led(shree).upi, "xshree@ybl,shree@ybl");
    EXPECT_EQ(led(rent).upi, "");  // not a party
    const BmRulePairs want{{"rent@ybl", "Office Rent"}, {"shree.t", "Shree Traders"}, {"shree@ybl", "Shree Traders"}};
    EXPECT_EQ(bank::read_bank_rules(b), want);
}

TEST_F(BmRules, ReplacedSortedAndFirstOfTwoKept) {
    b.set_meta("bank_rules", "zz\tA\naa\tB\nzz\tC\nshree.t\tOffice Rent\n");
    learn({row("UPI/DR/1/SHREE/SBIN/shree.t@ybl/x", shree, "chosen")});
    EXPECT_EQ(b.get_meta("bank_rules"), "aa\tB\nshree.t\tShree Traders\nzz\tA\n");
    learn({});  // nothing learned: still rewritten the same
    EXPECT_EQ(b.get_meta("bank_rules"), "aa\tB\nshree.t\tShree Traders\nzz\tA\n");
}

TEST_F(BmRules, PartyThatCannotBeSavedStillLeavesTheRule) {
    b.rights_check = [](const std::string& right) {
        if (right == "manage_masters") throw std::runtime_error("You may not change masters");
    };
    learn({row("paid shree@ybl", shree, "chosen")});
    b.rights_check = nullptr;
    EXPECT_EQ(led(shree).upi, "");
    EXPECT_EQ(b.get_meta("bank_rules"), "shree@ybl\tShree Traders\n");
}

// When the rules cannot be written, the UPI ids learned on the way go back
// too, in the file and in the masters held in memory.
TEST_F(BmRules, RulesThatCannotBeWrittenTakeTheUpiIdsBack) {
    db::exec_sql(b.db,
                 "CREATE TEMP TRIGGER bm_refuse_rules BEFORE INSERT ON meta WHEN NEW.k='bank_rules' "
                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_NE(bt::error_of([&] { learn({row("paid shree@ybl", shree, "chosen")}); }), "");
    EXPECT_EQ(led(shree).upi, "");
    EXPECT_EQ(bt::rows(b.db, "SELECT upi FROM ledgers WHERE id=" + std::to_string(shree)), "\n");
}

// Past the cap whole lines go, from the smallest keys: a text one character
// too long loses its first line, never just its first character (which would
// leave a rule whose key is the tail of another party's key).
TEST_F(BmRules, CapDropsWholeLines) {
    std::string text;
    char key[32];
    for (int i = 0; i < 7691; ++i) {
        std::snprintf(key, sizeof key, "party%06d", i);
        text += std::string(key) + "\tShree Traders\n";  // 26 characters a line
    }
    text += "party007691\tShree Traders Mumbai 1\n";  // 35 characters
    ASSERT_EQ(text.size(), bank::kRulesTextLimit + 1);
    b.set_meta("bank_rules", text);
    learn({});
    EXPECT_EQ(b.get_meta("bank_rules"), text.substr(26));

    b.set_meta("bank_rules", text.substr(1));  // exactly at the cap: kept whole
    learn({});
    EXPECT_EQ(bank::read_bank_rules(b).front().first, "arty000000");
    EXPECT_EQ(b.get_meta("bank_rules").size(), bank::kRulesTextLimit);
}

}  // namespace
