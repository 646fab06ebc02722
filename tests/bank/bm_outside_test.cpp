// Outside checks of the matching: python3's own regular expressions read the
// same narrations as the UPI and transfer patterns, and sqlite3 reads back the
// vouchers that bank_vouchers made and the rules learned from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/match.h"
#include "tests/bank/bm_fixture.h"
#include "tests/support/run_command.h"

namespace {

// Keeps a path with blanks as one shell argument; the text must hold no single quote of its own.
std::string bm_quote(const std::string& s) { return "'" + s + "'"; }

TEST(BmOutside, PatternsAgreeWithPython) {
    if (!testsupport::have_program("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
    // One row holds two UPI patterns, and both sides must report the first, A|SBIN|b. HDFCBANK has
    // eight letters where a transfer allows two to six, so that row must match nothing.
    const std::vector<std::string> narrations{
        "UPI/DR/412345678901/SHREE TRADERS/SBIN/Shree.T@oksbi/Payment",
        "upi/cr/5012/ Ravi Kumar /hdfc/ RAVI99@YBL",
        "BY UPI/CR/77/KAVERI/UTIB/kaveri",
        "UPI/DR/ABC/NAME/SBIN/x@ybl",
        "UPI/DR/123/NAME/SBI/x@ybl",
        "UPI/DR/1/A/SBIN/b/UPI/CR/2/C/HDFC/d",
        "NEFT/N12345678/HDFC-XXXXXX4321-SHREE TRADERS/rent",
        "imps/998877/icic-xx12-Om Stores",
        "RTGS/UTR_1/SBIN-XXXX987654-OM/x",
        "RTGS/UTR1/SBIN-4321-OM",
        "NEFT/N1/HDFCBANK-XX1-SHORT",
        "",
    };
    testsupport::TempDir dir;
    std::string text;
    // A line is one narration, so none may contain a line break. The empty one still gives a line,
    // and the script drops only the piece after the last break, which keeps both outputs in step.
    for (const std::string& n : narrations) text += n + "\n";
    testsupport::write_file(dir.path() / "narr.txt", text);
    // re.A limits \d and \w to ASCII, and strip names its four blanks, since Python's defaults
    // would accept more characters.
    const std::string script =
        "import re,sys\n"
        "u=re.compile(r'UPI/(?:CR|DR)/\\d+/([^/]+)/([A-Za-z]{4})/([^/]+)',re.I|re.A)\n"
        "t=re.compile(r'(?:IMPS|NEFT|RTGS)/\\w+/([A-Za-z]{2,6})-X+(\\d{2,6})-([^/]+)',re.I|re.A)\n"
        "for line in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
        "  m=u.search(line); out=[]\n"
        "  if m: i=m.group(3).strip(' \\t\\r\\n').lower(); out.append('U:'+m.group(1).strip(' \\t\\r\\n')+'|'+m.group(2)+'|'+i.split('@')[0])\n"
        "  m=t.search(line)\n"
        "  if m: out.append('T:'+m.group(3).strip(' \\t\\r\\n')+'|'+m.group(1)+'|xx'+m.group(2))\n"
        "  print(' '.join(out))\n";
    testsupport::write_file(dir.path() / "check.py", script);
    const auto run = testsupport::run_command("/usr/bin/python3 " + bm_quote(dir.str("check.py")) + " " +
                                              bm_quote(dir.str("narr.txt")));
    ASSERT_EQ(run.status, 0) << run.output;
    std::string ours;
    for (const std::string& n : narrations) {
        std::vector<std::string> out;
        // Both parsers may share p because each result is copied out right after its own match.
        bank::NarrationParts p;
        if (bank::parse_upi_narration(n, p)) out.push_back("U:" + p.name + "|" + p.bank + "|" + p.id);
        if (bank::parse_transfer_narration(n, p)) out.push_back("T:" + p.name + "|" + p.bank + "|" + p.id);
        ours += (out.empty() ? "" : out[0]) + (out.size() > 1 ? " " + out[1] : "") + "\n";
    }
    EXPECT_EQ(run.output, ours);
}

// A suite of its own, since GoogleTest does not let TEST and TEST_F share a suite name.
class BmOutsideBooks : public bm::BmCompany {};

// The vouchers of a matched statement, saved, balance one by one, move the
// bank ledger by the statement's own total, and the learned rules come back
// sorted with one TAB a line.
TEST_F(BmOutsideBooks, SavedVouchersAndRules) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is missing";
    const std::int64_t shree = ledger("Shree Traders", "Sundry Creditors");
    auto r = match({bm::txn(20260405, "NEFT CR FROM KAVERI FOODS", 250000),
                    bm::txn(20260406, "UPI/DR/1/SHREE TRADERS/SBIN/shree.t@oksbi/x", -12345),
                    bm::txn(20260407, "CASH DEPOSIT", 5000), bm::txn(20260408, "SMS ALERT CHGS", -59)},
                   opts("none", true));
    // Both ledgers are set before the vouchers are made from r: row 1 gets an existing party and
    // can teach a rule, row 0 gets a new ledger.
    bank::assign_ledger(b, r, 1, shree, true);
    bank::party_from_name(b, r, 0, "");
    for (Voucher& v : bank::bank_vouchers(b, r)) b.save_voucher(v);
    bank::learn_bank_rules(b, r);

    // sqlite3 runs as a separate process, so it sees only what has been committed to the file.
    const std::string db = bm_quote(b.db_path);
    const auto sums = testsupport::run_command(
        "sqlite3 " + db +
        " \"SELECT count(*), sum(t) FROM (SELECT sum(amount) AS t FROM entries GROUP BY voucher HAVING t<>0);"
        " SELECT sum(e.amount) FROM entries e WHERE e.ledger=" + std::to_string(bank) +
        "; SELECT t.name, count(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype GROUP BY t.name ORDER BY t.name;"
        " SELECT v FROM meta WHERE k='bank_rules';\"");
    ASSERT_EQ(sums.status, 0) << sums.output;
    // HAVING keeps only vouchers that do not balance, so none gives a count of 0 and an empty sum.
    // The bank total is 250000 - 12345 + 5000 - 59 = 242596. The cash deposit is the Contra, and
    // the UPI row and the charges are the two Payments. The stored rules end in a line break and
    // sqlite3 adds another.
    EXPECT_EQ(sums.output,
              "0|\n"
              "242596\n"
              "Contra|1\nPayment|2\nReceipt|1\n"
              "shree.t\tShree Traders\n\n");  // a new ledger teaches no rule
}

}  // namespace
