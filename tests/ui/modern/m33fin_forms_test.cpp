// Faults of the Modern document forms found on the key-and-mouse road: a
// party's open bills in the Payment-In table (each one drawn and reached by
// the keys, so a single bill can be settled with Enter); a payment line's
// reference in a small window (a box that shows what is typed in it); and
// the party pick list kept between forms until the books change.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "books/company_create.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "quick/masters.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "tests/ui/modern/mmoney_fixture.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/hooks.h"
#include "ui/modern/money_form.h"

namespace m33fin_test {
namespace {

using BillTable = mmoney_test::MoneyBooks;

std::string focused_field(mui::MScreen& f) {
    return f.kit.focused < 0 ? std::string() : f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key;
}

TEST_F(BillTable, EveryOpenBillIsDrawnAndTakenWithEnter) {
    const struct {
        const char* party;
        int bills;
    } cases[] = {{"One Bill Stores", 1}, {"Two Bills Stores", 2}, {"Three Bills Stores", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party);
        const std::int64_t id = party(c.party, false);
        for (int i = 1; i <= c.bills; ++i)
            bill(id, std::string(c.party).substr(0, 3) + "-" + std::to_string(i), 10000 * i, 20260500 + i);
        mui::new_money(h.app(), "in", 0, 0);
        auto* f = top<mui::MoneyForm>();
        ASSERT_TRUE(f) << h.status();
        pick(*f, "party", c.party);
        ASSERT_EQ(f->bills.size(), static_cast<std::size_t>(c.bills));
        for (int i = 1; i <= c.bills; ++i)
            EXPECT_TRUE(h.drawn_text_contains("Sale " + std::string(c.party).substr(0, 3) + "-" + std::to_string(i)))
                << i;
        const std::string first = "al_" + std::string(c.party).substr(0, 3) + "-";
        // Enter on the first bill takes all of it and the amount follows.
        f->kit.focus_key(first + "1");
        h.press(plat::VK_RETURN);
        h.repaint();
        EXPECT_EQ(f->kit.value("amount"), "100");
        // From the payment type the keys go down the bills in order.
        f->kit.focus_key("ptype");
        h.repaint();
        for (int i = 1; i <= c.bills; ++i) {
            h.press(plat::VK_TAB);
            h.repaint();
            EXPECT_EQ(focused_field(*f), first + std::to_string(i));
        }
        h.app().pop();
    }
}

using SmallWindowLines = mdoc_test::DocForms;

TEST_F(SmallWindowLines, APaymentReferenceIsWideEnoughToTypeIn) {
    quick::Bank bank;
    bank.name = "HDFC Current";
    quick::save_bank(books(), bank);
    // The script's 1024 x 768 window and the 1280 x 800 one of the pictures.
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 800}}) {
        SCOPED_TRACE(width);
        h.platform().resize(width, height);
        h.pump();
        mui::DocForm& f = open();
        sale_line();
        put(pay_key("pm", 0), "Bank Transfer");
        h.repaint();
        const mui::Field* ref = f.kit.find(pay_key("pr", 0));
        const mui::Field* amount = f.kit.find(pay_key("pa", 0));
        ASSERT_TRUE(ref && amount);
        EXPECT_TRUE(ref->shown);
        EXPECT_GE(ref->box[2] - ref->box[0], 40);
        // It overlaps neither the account nor the amount.
        const mui::Field* account = f.kit.find(pay_key("pl", 0));
        for (const mui::Field* other : {account, amount}) {
            const bool apart = ref->box[2] <= other->box[0] || other->box[2] <= ref->box[0] ||
                               ref->box[3] <= other->box[1] || other->box[3] <= ref->box[1];
            EXPECT_TRUE(apart) << other->key;
        }
        // What is typed there is what is saved with the payment.
        put(pay_key("pr", 0), "UTR 4411");
        put(pay_key("pa", 0), "50");
        h.ctrl('A');
        ASSERT_FALSE(form()) << f.kit.error;
        EXPECT_EQ(db::query_int(books().db, "SELECT COUNT(*) FROM meta WHERE k LIKE 'qpl.%' AND v='Bank Transfer|UTR 4411'"),
                  1);
        db::exec_sql(books().db, "DELETE FROM meta WHERE k LIKE 'qpl.%'");
    }
}

using KeptParties = mmoney_test::MoneyBooks;

// "label | hint" of the option of that label; "none" when it is not offered.
std::string offered(const std::vector<mui::Option>& options, const std::string& label) {
    const auto it = std::find_if(options.begin(), options.end(), [&](const mui::Option& o) { return o.label == label; });
    return it == options.end() ? "none" : it->label + " | " + it->hint;
}

TEST_F(KeptParties, ThePartyListIsReadAgainOnlyWhenTheBooksChange) {
    App& a = h.app();
    const std::vector<mui::Option> first = mui::party_options(&a);
    EXPECT_EQ(offered(first, "Ravi Stores"), "Ravi Stores | 9822012345   ");
    {
        // Asked again with nothing changed: the same list, no statement.
        modern_test::StatementCount statements(books().db.handle());
        const std::vector<mui::Option> again = mui::party_options(&a);
        EXPECT_EQ(statements.count(), 0);
        ASSERT_EQ(again.size(), first.size());
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].label, first[i].label);
            EXPECT_EQ(again[i].hint, first[i].hint);
            EXPECT_EQ(again[i].keys, first[i].keys);
            EXPECT_EQ(again[i].id, first[i].id);
        }
    }
    // A bill moves the balance the hint shows.
    bill(ravi, "S-1", 123400);
    EXPECT_EQ(offered(mui::party_options(&a), "Ravi Stores"), "Ravi Stores | 9822012345   " +
                                                                  mui::money_text(123400) + " Dr");
    // A party saved and then rolled back is offered only while it exists.
    {
        db::Transaction tx(books().db);
        party("Passing Traders", false);
        EXPECT_NE(offered(mui::party_options(&a), "Passing Traders"), "none");
    }
    books().load_masters();
    EXPECT_EQ(offered(mui::party_options(&a), "Passing Traders"), "none");
    // Another company in the same window offers its own parties.
    CompanyInfo info;
    info.name = "Second Test Traders";
    info.fy_from = info.books_from = 20260401;
    books().open_company(new_company(a.data_path, info, 0));
    EXPECT_EQ(offered(mui::party_options(&a), "Ravi Stores"), "none");
}

}  // namespace
}  // namespace m33fin_test
