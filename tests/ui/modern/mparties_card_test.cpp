// The party card: its details, balance words and buttons by the sign of the
// balance, the layout switch at 960 pixels, the transactions with running
// balances (a post-dated voucher moves nothing, sums beyond 64 bits do not
// wrap), the messages, and the actions with their rights.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/painter.h"
#include "platform/keys.h"
#include "platform/canvas.h"
#include "quick/bills.h"
#include "reports/screen.h"
#include "tests/ui/modern/mparties_fixture.h"
#include "ui/modern/helpers.h"
#include "ui/modern/mreport.h"
#include "ui/classic/pick_file.h"

namespace mparties_test {
namespace {

using PartyCard = PartiesCompany;

TEST_F(PartyCard, RunningBalancesFollowTheVouchersFromTheOpening) {
    // Post-dated past the working date (14-Jun): listed, but it moves nothing.
    Voucher later;
    later.vtype = books().vtype_by_name("Journal")->id;
    later.date = 20260620;
    later.postdated = true;
    later.entries.push_back(Entry{0, asha, 99900, {}, {}, {}});
    later.entries.push_back(Entry{0, bharat, -99900, {}, {}, {}});
    const std::int64_t postdated = books().save_voucher(later);

    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->selected, asha);
    struct Row {
        std::int64_t voucher;
        const char* type;
        const char* debit;
        const char* credit;
        const char* running;
    };
    const std::int64_t sale_payment = m->txns.size() > 2 ? m->txns[3].id : 0;
    const Row expected[] = {
        {postdated, "Journal", "", "", "2,320.00 Dr"},
        {journal, "Journal", "250.00", "", "2,320.00 Dr"},
        {receipt, "Payment-In", "", "200.00", "2,070.00 Dr"},
        {sale_payment, "Payment-In", "", "500.00", "2,270.00 Dr"},
        {sale, "Sale", "1,770.00", "", "2,770.00 Dr"},
    };
    ASSERT_EQ(m->txns.size(), std::size(expected));
    ASSERT_EQ(m->txn_cells().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].type + std::string(" ") + std::to_string(i));
        EXPECT_EQ(m->txns[i].id, expected[i].voucher);
        const std::vector<std::string>& c = m->txn_cells()[i];
        ASSERT_EQ(c.size(), 6u);
        EXPECT_EQ(c[1], expected[i].type);
        EXPECT_EQ(c[3], expected[i].debit);
        EXPECT_EQ(c[4], expected[i].credit);
        EXPECT_EQ(c[5], expected[i].running);
    }
    // The newest balance is the one the list shows (the post-dated voucher
    // is not counted there either).
    EXPECT_EQ(m->parties[0].balance, 232000);
    EXPECT_TRUE(drawn("\u20b9 2,320.00"));
}

TEST_F(PartyCard, SumsBeyondSixtyFourBitsDoNotWrap) {
    const std::int64_t big = 5'000'000'000'000'000'000;  // paise
    journal_between(chetan, bharat, big, 20260601);
    journal_between(chetan, bharat, big, 20260602);
    const std::vector<quick::Txn> rows = quick::txn_list(books(), 20260401, 99991231, "", chetan);
    ASSERT_EQ(rows.size(), 2u);
    const auto balances = mui::running_balances(books(), chetan, rows);
    EXPECT_EQ(mui::running_balance_text(balances.at(rows[1].id).balance), "50,00,00,00,00,00,00,000.00 Dr");
    EXPECT_EQ(mui::running_balance_text(balances.at(rows[0].id).balance), "1,00,00,00,00,00,00,00,000.00 Dr");
}

TEST_F(PartyCard, RunningBalanceTexts) {
    struct Case {
        const char* name;
        __int128 balance;
        const char* text;
    };
    const __int128 huge = static_cast<__int128>(1'000'000'000'000'000'000) * 100'000;  // 10^23 paise
    const Case cases[] = {
        {"zero", 0, "0.00 Dr"},
        {"credit", -125000, "1,250.00 Cr"},
        {"debit", 5, "0.05 Dr"},
        {"rupees beyond 64 bits", -huge, "1,00,00,00,00,00,00,00,00,00,000.00 Cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mui::running_balance_text(c.balance), c.text);
    }
}

TEST_F(PartyCard, BalanceWordsButtonsAndDetailsFollowTheParty) {
    struct Case {
        const char* name;
        std::int64_t party;
        const char* words;
        const char* payment;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"owes us", asha, "You'll receive", "Payment-In",
         {"Phone: 98220 12345     E-mail: asha@example.com     GSTIN: 27AAPFU0939F1ZV", "12 MG Road, Pune, Maharashtra"}},
        {"we owe", bharat, "You'll pay", "Payment-Out", {"GSTIN: 27AABCB1234C1ZE", "Maharashtra"}},
        {"settled, no vouchers", chetan, "Settled", "Payment-In",
         {"Unregistered", "Maharashtra", "\u20b9 0.00", "No transactions"}},
    };
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(*m, c.party);
        EXPECT_TRUE(drawn(c.words));
        EXPECT_TRUE(drawn(c.payment));
        for (const std::string& line : c.lines) EXPECT_TRUE(drawn(line)) << line;
        EXPECT_FALSE(h.drawn_text_contains(" of ")) << "no page line";
    }
}

TEST_F(PartyCard, NarrowLayoutBelowNineHundredSixtyPixels) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    for (const int dw : {959, 960}) {
        SCOPED_TRACE(dw);
        const int width = dw + 416;
        plat::Canvas canvas(width, 900);
        Painter p(canvas, 1.0);
        m->kit.targets.clear();
        m->draw(p, plat::Rect{0, 0, width, 900});
        // Share Ledger: placed from the right on a wide card, first under the name on a narrow one.
        int button_y = -1;
        for (const mui::Target& t : m->kit.targets)
            if (t.x0 == (dw >= 960 ? width - 690 : 416)) button_y = t.y0;
        EXPECT_EQ(button_y, dw >= 960 ? 76 : 112) << "Share Ledger";
    }
}

// Below about 1106 pixels of content (the 1280-pixel window among them) the
// button row placed from the right edge would start over the list card: it
// then starts inside the party's card, each button as wide as its caption,
// on a second line when the card is too narrow for one.
TEST_F(PartyCard, NarrowPanelsKeepTheButtonsInsideTheCard) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    for (const int width : {1048, 900, 1105, 1106}) {
        SCOPED_TRACE(width);
        plat::Canvas canvas(width, 800);
        Painter p(canvas, 1.0);
        m->kit.targets.clear();
        m->draw(p, plat::Rect{0, 0, width, 800});
        std::vector<const mui::Target*> row;
        for (const mui::Target& t : m->kit.targets)
            if ((t.y0 == 112 || t.y0 == 154) && t.y1 - t.y0 == 34) row.push_back(&t);
        ASSERT_EQ(row.size(), 5u);
        const int list_gave = 360 - std::clamp(width * 2 / 5, 260, 360);
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_GE(row[i]->x0, 416 - list_gave);
            EXPECT_LE(row[i]->x1, width - 40);
            if (i > 0 && row[i]->y0 == row[i - 1]->y0) {
                EXPECT_GT(row[i]->x0, row[i - 1]->x1);
            }
        }
    }
}

TEST_F(PartyCard, MessagesSayTheBalanceInWords) {
    struct Case {
        std::int64_t b;
        const char* ledger;
        const char* reminder;
    };
    const Case cases[] = {
        {232000,
         "Dear Asha,\nYour account statement from *Om & Co* is attached.\nBalance: \u20b9 2,320.00 due\nThank you!",
         "Dear Asha,\nYour balance due to *Om & Co* is *\u20b9 2,320.00*. Kindly pay at the earliest.\nThank you!"},
        {-50,
         "Dear Asha,\nYour account statement from *Om & Co* is attached.\nBalance: \u20b9 0.50\nThank you!",
         "Dear Asha,\nOur balance payable to you is \u20b9 0.50.\nThank you!"},
        {0, "Dear Asha,\nYour account statement from *Om & Co* is attached.\nBalance: \u20b9 0.00\nThank you!",
         "Dear Asha,\nYour account with Om & Co is settled.\nThank you!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(mui::ledger_message("Asha", "Om & Co", c.b), c.ledger);
        EXPECT_EQ(mui::reminder_message("Asha", "Om & Co", c.b), c.reminder);
    }
}

TEST_F(PartyCard, WhatsAppSendsTheReminderForTheCardsBalance) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    ASSERT_TRUE(click_caption("WhatsApp"));
    ASSERT_EQ(h.platform().opened().size(), 1u) << h.status();
    const std::string link = h.platform().opened()[0];
    EXPECT_NE(link.find("phone=919822012345&"), std::string::npos) << link;
    const std::string text = mui::url_encode(mui::reminder_message("Asha Traders", "Modern Test Traders", 232000));
    EXPECT_EQ(link.substr(link.size() - text.size()), text);
}

TEST_F(PartyCard, ShareLedgerNeedsTheRightToViewReports) {
    struct Case {
        const char* name;
        std::set<std::string> rights;
        bool shared;
    };
    const Case cases[] = {
        {"without view_reports", {"sales", "receipts"}, false},
        {"with view_reports", {"view_reports"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t opened_before = h.platform().opened().size();
        log_in_with(c.rights);
        mui::Master* m = show("parties");
        ASSERT_TRUE(m) << "the parties section needs no right";
        ASSERT_TRUE(click_caption("Share Ledger"));
        if (c.shared) {
            EXPECT_EQ(h.platform().opened().size(), opened_before + 1) << h.status();
            EXPECT_NE(h.platform().clipboard_uri_list().find("Ledger_Asha_Traders"), std::string::npos)
                << h.platform().clipboard_uri_list();
        } else {
            EXPECT_EQ(h.status(), reports::kNoReportRight);
            EXPECT_TRUE(h.status_error());
            EXPECT_EQ(h.platform().opened().size(), opened_before);
        }
    }
}

TEST_F(PartyCard, ActionsOpenTheirScreensOrSaySoWhileMissing) {
    struct Case {
        const char* caption;
        std::int64_t party;  // whose card (the settled one has no rows to click by mistake)
        const char* status;  // empty: the button opens its entry form
    };
    // The entry buttons open their forms; joins of parts of the program that
    // are not built yet say so. Each is reached from its button.
    const Case cases[] = {
        {"Payment-In", chetan, ""},
        {"Sale", asha, ""},
        {"Journal", asha, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        mui::Master* m = show("parties");
        ASSERT_TRUE(m);
        choose(*m, c.party);
        ASSERT_TRUE(click_caption(c.caption));
        if (*c.status) {
            EXPECT_EQ(h.status(), c.status);
            EXPECT_EQ(h.top<mui::Master>(), m);
        } else {
            EXPECT_EQ(h.top<mui::Master>(), nullptr) << h.status();
            EXPECT_NE(h.top<mui::MScreen>(), nullptr);
        }
    }
}

// The Excel buttons reach the import of the classic Import menu: the file
// picker on workbooks (Esc leaves the list as it was), and the ledger
// template written into Exports.
TEST_F(PartyCard, ExcelButtonsReachTheImport) {
    ::unsetenv("SZ_PICK_FILE");
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    ASSERT_TRUE(click_caption("Import Excel"));
    auto* picker = h.top<classic::FilePicker>();
    ASSERT_NE(picker, nullptr) << h.status();
    EXPECT_EQ(picker->filters[picker->filter].label, "Excel workbook (*.xlsx)");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<mui::Master>(), m);
    // No desktop program may start: the opener is not found on an empty PATH.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const testsupport::TempDir empty_bin;
    ::setenv("PATH", empty_bin.str().c_str(), 1);
    const bool clicked = click_caption("Excel template");
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(clicked);
    const std::string path = h.app().exports_dir + "/Ledgers-Template.xlsx";
    EXPECT_EQ(h.status(), "Template saved: " + path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(h.top<mui::Master>(), m);
}

// Statement opens the party's ledger in the Modern viewer, from the books'
// beginning to the end of the App's period.
TEST_F(PartyCard, StatementOpensTheLedgerInTheViewer) {
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    ASSERT_TRUE(click_caption("Statement"));
    auto* report = h.top<mui::MReport>();
    ASSERT_TRUE(report) << h.status();
    EXPECT_EQ(report->query.key, "ledger");
    EXPECT_EQ(report->query.id, asha);
    EXPECT_EQ(report->query.from, 20260401);
    EXPECT_EQ(report->query.to, 20270331);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<mui::Master>(), m);
}

TEST_F(PartyCard, ImportExcelNeedsTheImportRight) {
    log_in_with({"view_reports", "masters"});
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    ASSERT_TRUE(click_caption("Import Excel"));
    EXPECT_EQ(h.status(), "Your role cannot import data");
    EXPECT_TRUE(h.status_error());
}

}  // namespace
}  // namespace mparties_test
