// The party pick list the document and money forms share, kept between
// forms: after each kind of change to the books (a party made, renamed,
// moved, its phone or opening changed, deleted; vouchers saved, altered,
// cancelled and deleted; other ledgers and whole groups moved) the kept list
// is brought up to date for what changed and equals the list built afresh,
// option by option in the same order; a list a form still holds stays as it
// was; a rolled-back change has the list built afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/db.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "ui/modern/doc_pieces.h"

namespace mdoc_test {
namespace {

// Changes a test company's books step by step and checks that the pick list from
// mui::shared_party_options reads the same as one from mui::party_options_afresh. The fixture
// seeds the parties, and its helpers look ledgers up and post sales. Each test takes the counts
// before a change and compares them afterwards, which tells a list brought up to date from one
// built again, something the text alone cannot show. The shared list must be asked for once before
// the change, or there is no kept list to bring up to date.
class PartyOptions : public DocForms {
public:
    std::int64_t sales_id = 0, cash_id = 0;

    void SetUp() override {
        DocForms::SetUp();
        sales_id = id_of("Sales");
        cash_id = id_of("Cash");
        ASSERT_NE(sales_id, 0);
        ASSERT_NE(cash_id, 0);
        // A few more parties, some with phones, GSTINs and openings, in both groups.
        for (int i = 0; i < 12; ++i) {
            Ledger l;
            // Even numbers give "Alpha", odd ones "zeta", so capitals and small letters are mixed
            // in the sort order. The cases below look these parties up by exact name.
            l.name = (i % 2 ? "zeta " : "Alpha ") + std::to_string(i);
            // 0, 3, 6 and 9 go to the creditors, the other eight to the debtors.
            l.grp = books().group_id_by_name(i % 3 ? "Sundry Debtors" : "Sundry Creditors");
            // 0, 4 and 8 have no phone; 5, for one, gets 9800000015.
            l.phone = i % 4 ? "98000000" + std::to_string(10 + i) : "";
            // 0, 5 and 10 open at nil; 4 opens at 4 * 12345 = 49380.
            l.opening = (i % 5) * 12345;
            books().save_ledger(l);
        }
    }

    std::int64_t id_of(const std::string& name) {
        const Ledger* l = books().ledger_by_name(name);
        // An unknown name gives 0, which SetUp's asserts rely on to catch a missing ledger.
        return l ? l->id : 0;
    }
    Ledger ledger(const std::string& name) {
        const Ledger* l = books().ledger_by_name(name);
        EXPECT_TRUE(l) << name;
        // A copy is handed out, so a case can edit it freely and the books change only at
        // save_ledger. A missing name fails the test but still returns a blank ledger.
        return l ? *l : Ledger{};
    }
    // A sale of `amount` paise to the party, cash against sales.
    std::int64_t sale(std::int64_t party, std::int64_t amount) {
        Voucher v;
        v.vtype = books().vtype_by_name("Sales")->id;
        v.date = 20260501;
        v.party = party;
        Entry e;
        e.ledger = party;
        e.amount = amount;
        Entry s;
        s.ledger = sales_id;
        s.amount = -amount;
        // The party's entry comes first and the sales entry second, summing to zero. The cases
        // that load a voucher back rely on this order when they change entries[0] and entries[1].
        v.entries = {e, s};
        return books().save_voucher(v);
    }
};

std::string text_of(const std::vector<mui::Option>& list) {
    std::string out;
    // Every field of an option goes into its line and the lines keep the list's order, so a wrong
    // hint or a misplaced party both show as a difference.
    for (const mui::Option& o : list)
        out += std::to_string(o.id) + " | " + o.label + " | " + o.hint + " | " + o.keys + "\n";
    return out;
}

TEST_F(PartyOptions, TheKeptListFollowsEveryChangeAsABuildAfreshWouldList) {
    mui::shared_party_options(&h.app());  // kept from here on
    // Filled by the first sale below, then altered, moved and cancelled by later cases.
    std::int64_t voucher = 0;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in this order on the same books and build on each other: Alpha 4 gets an
    // opening before it is made nil, and a renamed or deleted party cannot be looked up by its old
    // name afterwards.
    const std::vector<Case> cases = {
        {"a new party",
         [&] {
             Ledger l;
             l.name = "Middle Newcomer";
             l.grp = books().group_id_by_name("Sundry Debtors");
             l.phone = "9111122222";
             l.gstin = "27AAPFU0939F1ZV";
             books().save_ledger(l);
         }},
        {"renamed to the end of the list",
         [&] {
             Ledger l = ledger("Alpha 0");
             // Ignoring case this sorts after every "zeta"; by plain bytes the capital Z would put
             // it before them.
             l.name = "Zzz Renamed";
             books().save_ledger(l);
         }},
        {"renamed with only the case changed",
         [&] {
             Ledger l = ledger("zeta 1");
             l.name = "Zeta 1";
             books().save_ledger(l);
         }},
        {"moved to the creditors",
         [&] {
             Ledger l = ledger("Alpha 2");
             l.grp = books().group_id_by_name("Sundry Creditors");
             books().save_ledger(l);
         }},
        {"moved out of the parties",
         [&] {
             Ledger l = ledger("zeta 3");
             l.grp = books().group_id_by_name("Indirect Expenses");
             books().save_ledger(l);
         }},
        {"a ledger moved into the parties",
         [&] {
             Ledger l;
             l.name = "Rent Payable";
             l.grp = books().group_id_by_name("Indirect Expenses");
             l.opening = -5000;
             const std::int64_t id = books().save_ledger(l);
             // Read back by id so that the second save moves the ledger just made. The list is not
             // asked for between the two saves, so one refresh has to cover both.
             l = *books().ledger_by_id(id);
             l.grp = books().group_id_by_name("Sundry Creditors");
             books().save_ledger(l);
         }},
        {"phone changed",
         [&] {
             Ledger l = ledger("Ravi Traders");
             l.phone = "9000000001";
             books().save_ledger(l);
         }},
        {"phone removed",
         [&] {
             Ledger l = ledger("Ravi Traders");
             l.phone.clear();
             books().save_ledger(l);
         }},
        {"GSTIN given",
         [&] {
             Ledger l = ledger("Delhi Mart");
             l.gstin = "07AAACD1234L1ZW";
             books().save_ledger(l);
         }},
        {"opening balance changed",
         [&] {
             Ledger l = ledger("Alpha 4");
             l.opening = -987654;
             books().save_ledger(l);
         }},
        {"opening balance made nil",
         [&] {
             Ledger l = ledger("Alpha 4");
             l.opening = 0;
             books().save_ledger(l);
         }},
        {"deleted", [&] { books().delete_master("ledger", id_of("Alpha 6")); }},
        {"a voucher saved for it", [&] { voucher = sale(ravi_id, 250000); }},
        {"a second voucher for another party", [&] { sale(id_of("zeta 5"), 99); }},
        {"the voucher altered",
         [&] {
             Voucher v = books().load_voucher(voucher);
             v.entries[0].amount = 1;
             v.entries[1].amount = -1;
             for (Entry& e : v.entries)
                 if (!e.bills.empty()) {
                     e.bills.resize(1);
                     // One bill is kept and set to the entry's new amount, so the bills still add
                     // up to the entry: 1 against 1, no longer 250000.
                     e.bills[0].amount = e.amount;
                 }
             books().save_voucher(v);
         }},
        {"the voucher moved to another party",
         [&] {
             Voucher v = books().load_voucher(voucher);
             v.party = delhi_id;
             v.entries[0].ledger = delhi_id;
             // The bills were held for the earlier party, so they go when the entry changes
             // ledger. Two parties are affected by this one save: the one left and the one joined.
             v.entries[0].bills.clear();
             books().save_voucher(v);
         }},
        {"the voucher cancelled", [&] { books().cancel_voucher(voucher); }},
        {"a voucher deleted",
         [&] {
             const std::int64_t id = sale(id_of("Alpha 8"), 4400);
             // Takes the sale into the kept list first; otherwise the sale and its deletion would
             // fall into one refresh and cancel out.
             mui::shared_party_options(&h.app());
             books().delete_voucher(id);
         }},
        {"a voucher's date and posting changed by a plain write",
         [&] {
             const std::int64_t id = sale(id_of("zeta 9"), 7700);
             mui::shared_party_options(&h.app());
             // Written straight to the table, past save_voucher, so a list that followed only the
             // books' own save calls would miss it.
             db::exec_sql(books().db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id));
         }},
        {"a non-party ledger saved",
         [&] {
             Ledger l = *books().ledger_by_id(cash_id);
             l.phone = "022-1234";
             books().save_ledger(l);
         }},
        {"a whole group moved out of the parties",
         [&] {
             Group g;
             g.name = "Retail Debtors";
             g.parent = books().group_id_by_name("Sundry Debtors");
             const std::int64_t gid = books().save_group(g);
             for (const char* name : {"Alpha 10", "zeta 11"}) {
                 Ledger l = ledger(name);
                 // Both parties stay under Sundry Debtors, now through the new group, until its
                 // parent changes.
                 l.grp = gid;
                 books().save_ledger(l);
             }
             mui::shared_party_options(&h.app());
             g = *books().group_by_id(gid);
             // Only the group is saved here; neither ledger is written, yet both must leave the
             // list.
             g.parent = books().group_id_by_name("Current Assets");
             books().save_group(g);
         }},
        {"a party made inside a savepoint that is kept",
         [&] {
             db::Transaction sp(books().db);
             sale(id_of("Alpha 2"), 123456);
             sp.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const std::vector<mui::Option>> before = mui::shared_party_options(&h.app());
        // Copied out before the change, since the list could not otherwise be compared with its
        // earlier self.
        const std::string before_text = text_of(*before);
        const mui::PartyOptionsCounts counts = mui::party_options_counts();
        c.change();
        const std::shared_ptr<const std::vector<mui::Option>> kept = mui::shared_party_options(&h.app());
        EXPECT_EQ(text_of(*kept), text_of(mui::party_options_afresh(&h.app())));
        // Brought up to date, not built from every party again.
        EXPECT_EQ(mui::party_options_counts().built, counts.built);
        // Greater rather than exactly one more, because some cases ask for the list midway as
        // well.
        EXPECT_GT(mui::party_options_counts().updated, counts.updated);
        // A list a form still holds is left as it was.
        EXPECT_EQ(text_of(*before), before_text);
    }
}

TEST_F(PartyOptions, AChangeRolledBackHasTheListBuiltAfresh) {
    mui::shared_party_options(&h.app());
    const mui::PartyOptionsCounts counts = mui::party_options_counts();
    try {
        db::Transaction sp(books().db);
        sale(ravi_id, 5000);
        // Leaves the block without commit, so the sale is undone as sp is destroyed.
        throw std::runtime_error("undone");
    } catch (const std::runtime_error&) {
    }
    books().load_masters();
    const std::shared_ptr<const std::vector<mui::Option>> kept = mui::shared_party_options(&h.app());
    EXPECT_EQ(text_of(*kept), text_of(mui::party_options_afresh(&h.app())));
    // Exactly one build, the kept list's own; party_options_afresh does not add to this count.
    EXPECT_EQ(mui::party_options_counts().built, counts.built + 1);
    // And noted again from there: the next save brings it up to date.
    sale(ravi_id, 6000);
    EXPECT_EQ(text_of(*mui::shared_party_options(&h.app())), text_of(mui::party_options_afresh(&h.app())));
    EXPECT_EQ(mui::party_options_counts().built, counts.built + 1);
}

TEST_F(PartyOptions, NothingWrittenKeepsTheSameList) {
    const auto first = mui::shared_party_options(&h.app());
    const mui::PartyOptionsCounts counts = mui::party_options_counts();
    // Compares the pointers, not the contents: an equal list in a new object would fail.
    EXPECT_EQ(mui::shared_party_options(&h.app()), first);
    // A write that changes no party (a setting) keeps the very same list.
    books().set_meta("mcfg.sale.note", "x");
    EXPECT_EQ(mui::shared_party_options(&h.app()), first);
    EXPECT_EQ(mui::party_options_counts().built, counts.built);
}

}  // namespace
}  // namespace mdoc_test
