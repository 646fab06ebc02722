// How the import walks the TALLYMESSAGE elements: vouchers are read again
// from the text in the voucher phase, so a message that holds masters beside
// its vouchers, several vouchers, or vouchers spread over many messages must
// still give every master and every voucher once, in document order, with the
// voucher progress counted over the whole document.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tally/import.h"
#include "tests/tally/tx_fixture.h"

namespace tf_messages_test {
namespace {

std::string tfm_voucher(int number) {
    return "<VOUCHER VCHTYPE=\"Journal\"><DATE>20260410</DATE><VOUCHERTYPENAME>Journal</VOUCHERTYPENAME>"
           "<VOUCHERNUMBER>" + std::to_string(number) + "</VOUCHERNUMBER>"
           "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Tf Party</LEDGERNAME><AMOUNT>-1.00</AMOUNT></ALLLEDGERENTRIES.LIST>"
           "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><AMOUNT>1.00</AMOUNT></ALLLEDGERENTRIES.LIST></VOUCHER>";
}
const char kTfmParty[] = "<LEDGER NAME=\"Tf Party\"><PARENT>Sundry Debtors</PARENT></LEDGER>";

class TallyImportMessages : public txt::Company {};

TEST_F(TallyImportMessages, VouchersAreReadAgainInDocumentOrder) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> messages;  // voucher numbers of each message; the party rides in the first
        int vouchers;
        std::vector<std::string> voucher_progress;
    };
    std::vector<int> first(600), second(400);
    for (int i = 0; i < 600; ++i) first[static_cast<std::size_t>(i)] = i + 1;
    for (int i = 0; i < 400; ++i) second[static_cast<std::size_t>(i)] = 601 + i;
    const Case cases[] = {
        {"the party beside two vouchers, a third alone", {{1, 2}, {3}}, 3, {}},
        {"a thousand over two messages", {first, second}, 1000, {"Vouchers: 500 / 1000", "Vouchers: 1000 / 1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM entries");
        exec("DELETE FROM vouchers");
        std::string doc = "<ENVELOPE>";
        bool party = true;
        for (const auto& numbers : c.messages) {
            doc += "<TALLYMESSAGE>";
            if (party) doc += kTfmParty;
            party = false;
            for (int n : numbers) doc += tfm_voucher(n);
            doc += "</TALLYMESSAGE>";
        }
        doc += "</ENVELOPE>";
        std::vector<std::string> progress;
        const tally::TallyImport r =
            tally::import_tally_text(b, doc, [&progress](const std::string& p) { progress.push_back(p); });
        EXPECT_EQ(r.vouchers, c.vouchers);
        EXPECT_EQ(r.failed, 0);
        EXPECT_TRUE(r.issues.empty()) << r.issues.front();
        EXPECT_NE(b.ledger_by_name("Tf Party"), nullptr);
        // Saved in document order: the numbers rise with the ids.
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers a JOIN vouchers b ON b.id > a.id "
                        "WHERE CAST(b.number AS INTEGER) < CAST(a.number AS INTEGER)"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(DISTINCT number) FROM vouchers"), c.vouchers);
        std::vector<std::string> voucher_progress;
        std::copy_if(progress.begin(), progress.end(), std::back_inserter(voucher_progress),
                     [](const std::string& p) { return p.rfind("Vouchers: ", 0) == 0; });
        EXPECT_EQ(voucher_progress, c.voucher_progress);
    }
}

}  // namespace
}  // namespace tf_messages_test
