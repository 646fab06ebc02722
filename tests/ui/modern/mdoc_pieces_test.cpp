// The pieces the document forms share: the "Entry for: " chip (its text for
// the working place, the chooser, view mode and a login locked to a place),
// the hints of the party, item and account lists, the entry godown and the
// status filter of the jobs; and the share message of a saved document.
#include <gtest/gtest.h>

#include <string>

#include "books/books.h"
#include "foundation/db.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/share_text.h"

namespace mdoc_test {
namespace {

// Checks the helpers in two ways: called directly with the harness's App and compared to the exact
// text or id, and through a live form where a click or a save has to carry the result. The masters
// are made first through dim() and the quick layer, because the lists, the chip and the godown
// lookup are read from the books. The working branch and tender in books() are shared state: a
// helper given -1 falls back on them, while 0 stands for a choice of none.
class DocPieces : public DocForms {
public:
    // A tender takes its parent in branch; 0 leaves it without one. The id returned is what the
    // working place and the chip calls are given.
    std::int64_t dim(const std::string& kind, const std::string& name, std::int64_t branch = 0) {
        Dim d;
        d.dkind = kind;
        d.name = name;
        d.branch = branch;
        return books().save_dim(d);
    }
    // The first option with the label wins. The fallback text keeps a missing option apart from a
    // listed one whose hint is empty, as Delhi Mart's is.
    std::string hint_of(const std::vector<mui::Option>& options, const std::string& label) {
        for (const mui::Option& o : options)
            if (o.label == label) return o.hint;
        return "(not listed)";
    }
};

TEST_F(DocPieces, TheChipShowsThePlaceAnEntryGoesTo) {
    open();
    EXPECT_FALSE(h.drawn_text_contains("Entry for"));  // no branch, no tender: no chip
    // Closed before the place changes, so the chip below is read from a newly opened form.
    form()->close_self();

    const std::int64_t north = dim("Branch", "North");
    const std::int64_t metro = dim("Tender", "Metro Job", north);
    // Only the tender is set as working place. The chip still reads "North / Metro Job", so the
    // branch name has to come from the tender's own parent.
    books().working_branch = 0;
    books().working_tender = metro;
    mui::DocForm& f = open();
    f.kit.focus(-1);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Entry for: North / Metro Job  \u25BE"));
    // -1 takes the working place, 0 names the head office outright, and a tender id that does not
    // exist (9999) is shown as "Head Office" instead of failing.
    EXPECT_EQ(mui::place_chip_text(h.app(), -1, -1), "Entry for: North / Metro Job");
    EXPECT_EQ(mui::place_chip_text(h.app(), 0, 0), "Entry for: Head Office");
    EXPECT_EQ(mui::place_chip_text(h.app(), 0, 9999), "Entry for: Head Office / Head Office");

    // The chooser: "Head Office (no branch)" stores 0 and 0 and marks the form.
    ASSERT_TRUE(click_caption("Entry for: North / Metro Job  \u25BE"));
    EXPECT_EQ(h.top_title(), "This entry is for") << testing::PrintToString(h.titles()) << h.status();
    h.press(plat::VK_RETURN);
    ASSERT_EQ(form(), &f);
    // The working tender is still Metro Job here, so a form left at -1 would go on showing it; the
    // stored 0 is what overrides it.
    EXPECT_EQ(f.branch, 0);
    EXPECT_EQ(f.tender, 0);
    EXPECT_TRUE(f.changed);
    EXPECT_TRUE(h.drawn_text_contains("Entry for: Head Office  \u25BE"));

    // A login locked to a place cannot move the entry.
    f.kit.focus(-1);
    h.app().scope_locked = true;
    ASSERT_TRUE(click_caption("Entry for: Head Office  \u25BE"));
    EXPECT_EQ(form(), &f);
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("Your login works in"), std::string::npos) << h.status();
    // The lock lives in the App, not in the form, so it has to be lifted for the save and the
    // reopening that follow.
    h.app().scope_locked = false;

    // Saved and opened again: no arrow, and a click only says to edit first.
    sale_line();
    h.ctrl('A');
    ASSERT_FALSE(form()) << f.kit.error;
    const std::int64_t id = db::query_int(books().db, "SELECT MAX(id) FROM vouchers");
    // Ids of 0 or more add up to 0 only when both are 0: the chosen head office was booked, not
    // the working tender.
    EXPECT_EQ(db::query_int(books().db, "SELECT branch + tender FROM vouchers WHERE id=" + std::to_string(id)), 0);
    mui::DocForm& saved = open(quick::kSale, id);
    EXPECT_TRUE(h.drawn_text_contains("Entry for: Head Office"));
    // The plain caption is also the start of the one with the arrow, so the check above would pass
    // for an editable chip too; this one tells them apart.
    EXPECT_FALSE(h.drawn_text_contains("Entry for: Head Office  \u25BE"));
    ASSERT_TRUE(click_caption("Entry for: Head Office"));
    EXPECT_EQ(form(), &saved);
    EXPECT_EQ(h.status(), "Edit the entry first (E) to move it to another branch / tender");
    EXPECT_FALSE(h.status_error());
    EXPECT_FALSE(saved.changed);
}

TEST_F(DocPieces, ListHintsTellPhoneBalanceStockAndKind) {
    quick::Party owed;
    owed.name = "Advance Payer";
    // A party's opening balance is in paise and negative for a credit: -50000 shows as 500.00 Cr.
    // The item prices below are in rupees: 250 shows as 250.00.
    owed.opening = -50000;
    owed.reg_type = "Regular";
    quick::save_party(books(), owed);
    quick::Item service;
    service.name = "Repair Work";
    service.services = true;
    service.sale_price = 250;
    quick::save_item(books(), service);
    quick::Item rice;
    rice.name = "Rice";
    // Saved as "kg", but the stock hint is expected to read "Kg".
    rice.unit = "kg";
    rice.opening_qty = 2.5;
    rice.opening_rate = 40;
    rice.sale_price = 60;
    rice.purchase_price = 40;
    quick::save_item(books(), rice);
    quick::Bank bank;
    bank.name = "HDFC Current";
    bank.account_no = "50200012345";
    quick::save_bank(books(), bank);

    const auto parties = mui::party_options(&h.app());
    // The flag picks the price in the hint: true gives Rice its sale price of 60, false its
    // purchase price of 40.
    const auto sale_items = mui::item_options(&h.app(), true);
    const auto buy_items = mui::item_options(&h.app(), false);
    const auto accounts = mui::account_options(&h.app());
    struct Case {
        const char* name;
        // A reference, so the four lists above must outlive the cases.
        const std::vector<mui::Option>& list;
        const char* label;
        std::string hint;
    } cases[] = {
        {"a party with a phone and no balance", parties, "Ravi Traders", "9876543210   "},
        {"a party with neither", parties, "Delhi Mart", ""},
        {"a party that paid in advance", parties, "Advance Payer", "\u20B9 500.00 Cr"},
        {"a service", sale_items, "Repair Work", "Service   \u20B9 250.00"},
        {"goods at the sale price", sale_items, "Rice", "Stock 2.5 Kg   \u20B9 60.00"},
        {"goods at the purchase price", buy_items, "Rice", "Stock 2.5 Kg   \u20B9 40.00"},
        {"cash", accounts, "Cash", "Cash"},
        {"a bank", accounts, "HDFC Current", "Bank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The match is exact, spaces included: a phone is followed by three spaces even when no
        // balance comes after it.
        EXPECT_EQ(hint_of(c.list, c.label), c.hint);
    }
    // The table has already shown that Ravi Traders is listed, so the loop does reach the check.
    // Here one space follows the phone, not the three of the hint.
    for (const mui::Option& o : parties) {
        if (o.label == "Ravi Traders") {
            EXPECT_EQ(o.keys, "9876543210 ");
        }
    }
}

TEST_F(DocPieces, EntryGodownFollowsThePlace) {
    const Godown* main = books().godown_by_name("Main Location");
    // 0 is the expected id when the books have no godown of that name.
    const std::int64_t main_id = main ? main->id : 0;
    const std::int64_t north = dim("Branch", "North");
    const std::int64_t metro = dim("Tender", "Metro Job", north);
    // Every branch and tender gets a godown of its own when it is made.
    const auto own = [this](std::int64_t branch, std::int64_t tender) {
        // Both ids must match, so asking for North with tender 0 finds the branch's own store and
        // not the site of a tender under it. 0 means none was found, which the assertions below
        // turn into a stop.
        for (const Godown& g : books().godowns)
            if (g.branch == branch && g.tender == tender) return g.id;
        return std::int64_t{0};
    };
    const std::int64_t north_store = own(north, 0);
    const std::int64_t metro_site = own(north, metro);
    ASSERT_NE(north_store, 0);
    ASSERT_NE(metro_site, 0);
    // Were the two the same, the table could not tell a lookup by branch from one by tender.
    ASSERT_NE(north_store, metro_site);
    struct Case {
        const char* name;
        // The first pair is the place set in the books, the second the arguments of the call. With
        // -1 and metro the tender alone decides, and with -1 and -1 the working tender or branch
        // does.
        std::int64_t working_branch, working_tender, branch, tender, want;
    } cases[] = {
        {"head office", 0, 0, 0, 0, main_id},
        {"a branch", 0, 0, north, 0, north_store},
        {"a tender, its branch implied", 0, 0, -1, metro, metro_site},
        {"not chosen: the working tender", 0, metro, -1, -1, metro_site},
        {"not chosen: the working branch", north, 0, -1, -1, north_store},
        {"not chosen: head office", -1, 0, -1, -1, main_id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are set for each case, or the place of the case before would leak into the "not
        // chosen" rows.
        books().working_branch = c.working_branch;
        books().working_tender = c.working_tender;
        EXPECT_EQ(mui::entry_godown(h.app(), c.branch, c.tender), c.want);
    }
    EXPECT_EQ(mui::row_key("i", 0), "i0");
    const auto statuses = mui::job_status_options();
    // Stops here on a shorter list, since index 7 is read below.
    ASSERT_EQ(statuses.size(), 8u);
    EXPECT_EQ(statuses[1].label, "Pending");
    EXPECT_EQ(statuses[1].hint, "not done yet");
    EXPECT_EQ(statuses[7].label, "Cancelled");
}

// The share message of a saved sale, word for word.
TEST_F(DocPieces, TheShareMessageOfASale) {
    CompanyInfo info = books().company;
    // The phone ends up in the last line of the message, after the company's name.
    info.phone = "02212345678";
    books().save_company(info);
    open();
    fill_sale();
    h.ctrl('A');
    ASSERT_FALSE(form());
    // The message expected below is that of invoice no. 1, so the lowest id is taken.
    const std::int64_t id = db::query_int(books().db, "SELECT MIN(id) FROM vouchers");
    // The case gives 2 x 100 with 18 % (36.00) and the cable 1 x 50 with 12 % (6.00): GST 42,
    // total 292. The 100 received leaves 192 pending, on this invoice and overall.
    EXPECT_EQ(mui::doc_share_text(h.app(), id),
              "*Modern Test Traders*\nSale Invoice No. 1 dated 14-Jun-26\nTo: Ravi Traders\n\n"
              "- Phone Case  2 Nos x 100.00\n- USB Cable  1 Nos x 50.00\n"
              "\nTaxable: \u20B9 250.00\nGST: \u20B9 42.00\n*Total: \u20B9 292.00*\n"
              "Received: \u20B9 100.00\nPending on this invoice: \u20B9 192.00\n"
              "Total pending (all bills): \u20B9 192.00\n"
              "\nThank you!\nModern Test Traders - 02212345678");

    // Walk-in, paid in full: no party line and no payment block.
    open();
    put(line_key("i", 0), "USB Cable");
    put(pay_key("pm", 0), "Cash");
    // 50 plus 12 % is 56, so this pays the cable exactly and nothing stays pending.
    put(pay_key("pa", 0), "56");
    h.ctrl('A');
    ASSERT_FALSE(form()) << h.status();
    // Limited to sales vouchers, so an entry of another type with a higher id cannot be taken for
    // the invoice.
    const std::int64_t walk_in = db::query_int(
        books().db, "SELECT MAX(v.id) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Sales'");
    const std::string text = mui::doc_share_text(h.app(), walk_in);
    EXPECT_EQ(text.find("To: "), std::string::npos);
    EXPECT_EQ(text.find("Received: "), std::string::npos);
    // The thanks must follow the total directly, which rules out the pending lines as well as the
    // received one.
    EXPECT_NE(text.find("*Total: \u20B9 56.00*\n\nThank you!"), std::string::npos) << text;
}

}  // namespace
}  // namespace mdoc_test
