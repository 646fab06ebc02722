// The Modern master forms checked with outside programs: the State a party
// takes from its GSTIN against python-stdnum's reading of the same GSTIN
// (which also makes the GSTINs, check character included), and what the
// party, bank account and head forms wrote, read from the company file by
// the sqlite3 program.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "books/books.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/modern/bank_form.h"
#include "ui/modern/head_form.h"
#include "ui/modern/party_form.h"

namespace mparty_test {
namespace {

using PartyOutside = MasterForms;

// For every two-digit code 01-38, 97 and 99: the code, a GSTIN of that code
// with the check character python-stdnum's Luhn mod 36 gives, and the State
// stdnum names for it ("-" when stdnum does not take the GSTIN).
const char* const kStdnumScript = R"PY(
from stdnum import luhn
from stdnum.in_ import gstin
alphabet = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'
for n in list(range(1, 39)) + [97, 99]:
    body = '%02dAAPFU0939F1Z' % n
    number = body + luhn.calc_check_digit(body, alphabet)
    try:
        state = gstin.info(number)['state'] or '-'
    except Exception:
        state = '-'
    print('%02d|%s|%s' % (n, number, state))
)PY";

// stdnum keeps older or misspelt names of some States; the books use the
// names of the GST portal.
std::string portal_name(const std::string& stdnum_name) {
    static const std::map<std::string, std::string> renamed = {
        {"Jammu and Kashmir", "Jammu & Kashmir"},
        {"Orissa", "Odisha"},
        {"Chattisgarh", "Chhattisgarh"},
        {"Daman and Diu", "Dadra & Nagar Haveli and Daman & Diu"},
        {"Dadar and Nagar Haveli", "Dadra & Nagar Haveli and Daman & Diu"},
        {"Anadaman and Nicobar Islands", "Andaman & Nicobar Islands"},
        {"Andhra Pradesh (New)", "Andhra Pradesh"},
    };
    const auto it = renamed.find(stdnum_name);
    return it == renamed.end() ? stdnum_name : it->second;
}

TEST_F(PartyOutside, TheGstinStateAgreesWithStdnum) {
    const testsupport::TempDir dir;
    const std::string script = dir.str("gstins.py");
    testsupport::write_file(script, kStdnumScript);
    const testsupport::CommandRun run = testsupport::run_command("/usr/bin/python3 " + script);
    ASSERT_EQ(run.status, 0) << run.output;

    std::istringstream lines(run.output);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> parts;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '|');) parts.push_back(cell);
        ASSERT_EQ(parts.size(), 3u) << line;
        const std::string& code = parts[0];
        SCOPED_TRACE(line);
        const std::string chosen = code == "30" ? "Kerala" : "Goa";
        mui::open_party_form(h.app(), 0, "GST Party " + code, record(), 0);
        auto* form = h.top<mui::PartyForm>();
        ASSERT_TRUE(form);
        pick(*form, "state", chosen);
        enter(*form, "gstin", parts[1]);
        save();
        ASSERT_FALSE(h.top<mui::PartyForm>()) << form->kit.error;
        const Ledger* l = books().ledger_by_id(saved.back());
        ASSERT_TRUE(l);
        EXPECT_EQ(l->gstin, parts[1]);
        std::string want;
        if (code == "28" || code == "97" || code == "99")
            want = chosen;  // a retired code or no State: the picked one stays
        else if (code == "38")
            want = "Ladakh";  // newer than stdnum's table
        else
            want = portal_name(parts[2]);
        EXPECT_EQ(l->state, want);
        ++checked;
    }
    EXPECT_EQ(checked, 40);
}

TEST_F(PartyOutside, WhatTheFormsSavedReadsBackWithSqlite3) {
    ASSERT_TRUE(testsupport::have_program("sqlite3")) << "scripts/install-deps installs sqlite3";
    mui::open_party_form(h.app(), 0, "Deepak Staff", record(), 3);
    auto* party = h.top<mui::PartyForm>();
    ASSERT_TRUE(party);
    pick(*party, "side", "To Pay (supplier)");
    enter(*party, "opening", "5000");
    save();
    mui::open_bank_form(h.app(), 0, "ICICI Current", true, record());
    auto* bank = h.top<mui::BankForm>();
    ASSERT_TRUE(bank);
    enter(*bank, "upiid", "deepak@icici");
    enter(*bank, "open", "-750.25");
    save();
    mui::open_head_form(h.app(), true, "Lathe Machine", record());
    auto* head = h.top<mui::HeadForm>();
    ASSERT_TRUE(head);
    enter(*head, "dep", "15");
    save();
    ASSERT_EQ(saved.size(), 3u) << h.status();

    const std::string query =
        "SELECT l.name, l.opening, l.billwise, g.name, l.gst_applicable, l.dep_on, l.dep_rate FROM ledgers l "
        "JOIN groups g ON g.id = l.grp WHERE l.id IN (" +
        std::to_string(saved[0]) + "," + std::to_string(saved[1]) + "," + std::to_string(saved[2]) +
        ") ORDER BY l.id; SELECT k || '=' || v FROM meta WHERE k IN ('qemp." + std::to_string(saved[0]) +
        "', 'qpac." + std::to_string(saved[0]) + "', 'qfin." + std::to_string(saved[0]) + "', 'qbank." +
        std::to_string(saved[1]) + "') ORDER BY k;";
    const testsupport::CommandRun run = testsupport::run_command("sqlite3 -readonly '" + db_path + "' \"" + query + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string id0 = std::to_string(saved[0]), id1 = std::to_string(saved[1]);
    EXPECT_EQ(run.output, "Deepak Staff|-500000|1|Sundry Debtors|0|0|0.0\n"
                          "ICICI Current|-75025|0|Bank Accounts|0|0|0.0\n"
                          "Lathe Machine|0|0|Fixed Assets|1|1|15.0\n"
                          "qbank." + id1 + "=1|deepak@icici|\n"
                          "qemp." + id0 + "=1\n"
                          "qfin." + id0 + "=0\n"
                          "qpac." + id0 + "=1\n");
}

}  // namespace
}  // namespace mparty_test
