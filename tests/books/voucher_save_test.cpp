// Saving and loading vouchers: completion (numbers, place, godowns, own
// order and note numbers), the rows written, alteration, history, rights and
// the all-or-nothing rule.
#include <gtest/gtest.h>

#include <stdexcept>

#include "voucher_fixture.h"

namespace {

// Fixture for the save tests: the company of the base class plus one stock item, and a helper that
// turns a refused save into its message.
class Save : public vt::Company {
public:
    std::int64_t widget = 0;
    void SetUp() override {
        // The base set-up has to come first, because the item is added to the company it opens.
        vt::Company::SetUp();
        widget = item("Widget");
    }
    // Takes the voucher by value, so whatever the save fills in lands on the copy and the caller
    // can try the same voucher again. An empty result means the save went through and its rows are
    // stored; an exception that is not a runtime_error passes on and fails the test.
    std::string message_of(Voucher v) {
        try {
            b.save_voucher(v);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Save, RoundTripOfEveryField) {
    exec_sql(b.db, "INSERT INTO cost_centres(name) VALUES('Office')");
    // The cost centre was inserted by plain SQL, so the lists in memory have to be read again
    // before it can be found by name.
    b.load_masters();
    const std::int64_t cc = b.cost_centre_by_name("Office")->id;
    Voucher v = invoice("Sales", 20260510, debtor, widget, 2.5, 118000);
    v.number = "S-1";
    v.ref_no = "PO 77";
    v.ref_date = 20260509;
    v.narration = "two and a half";
    v.optional = true;
    v.postdated = true;
    v.addl_pct = 1.5;
    v.ship_name = "Depot";
    v.ship_addr = "Road 1";
    v.ship_state = "Gujarat";
    v.ship_gstin = "24AAAAA0000A1Z5";
    v.rcm = true;
    v.eco = "  27BBBBB1111B1Z5 ";
    v.entries[0].bills.push_back({0, "New Ref", "S-1", 20260609, 118000});
    // A cost centre share carries the sign of its entry: the sales entry is -118000, so the share
    // is negative too.
    v.entries[1].cc.push_back({cc, -118000});
    v.entries[1].inv[0].disc = 2;
    v.entries[1].inv[0].descr = "blue";
    v.entries[1].inv[0].mfg = 20260101;
    v.entries[1].inv[0].expiry = 20270101;
    const std::int64_t id = save(v);

    Voucher l = b.load_voucher(id);
    EXPECT_EQ(l.id, id);
    EXPECT_EQ(l.number, "S-1");
    EXPECT_EQ(l.date, 20260510);
    EXPECT_EQ(l.ref_no, "PO 77");
    EXPECT_EQ(l.ref_date, 20260509);
    EXPECT_EQ(l.party, debtor);
    EXPECT_EQ(l.narration, "two and a half");
    EXPECT_TRUE(l.optional);
    EXPECT_TRUE(l.postdated);
    EXPECT_FALSE(l.cancelled);
    EXPECT_DOUBLE_EQ(l.addl_pct, 1.5);
    EXPECT_EQ(l.ship_name, "Depot");
    EXPECT_EQ(l.ship_addr, "Road 1");
    EXPECT_EQ(l.ship_state, "Gujarat");
    EXPECT_EQ(l.ship_gstin, "24AAAAA0000A1Z5");
    EXPECT_TRUE(l.rcm);
    EXPECT_EQ(l.eco, "27BBBBB1111B1Z5");  // stored trimmed
    EXPECT_EQ(l.branch, 0);
    EXPECT_EQ(l.tender, 0);
    EXPECT_FALSE(l.created.empty());
    // The altered stamp stays empty until a stored voucher is saved again;
    // AlterationReplacesEveryChildRow checks the other half.
    EXPECT_TRUE(l.altered.empty());
    ASSERT_EQ(l.entries.size(), 2u);
    EXPECT_EQ(l.entries[0].ledger, debtor);
    EXPECT_EQ(l.entries[0].amount, 118000);
    ASSERT_EQ(l.entries[0].bills.size(), 1u);
    EXPECT_EQ(l.entries[0].bills[0].kind, "New Ref");
    EXPECT_EQ(l.entries[0].bills[0].name, "S-1");
    EXPECT_EQ(l.entries[0].bills[0].due, 20260609);
    ASSERT_EQ(l.entries[1].cc.size(), 1u);
    EXPECT_EQ(l.entries[1].cc[0].cc, cc);
    EXPECT_EQ(l.entries[1].cc[0].amount, -118000);
    ASSERT_EQ(l.entries[1].inv.size(), 1u);
    const InvLine& il = l.entries[1].inv[0];
    EXPECT_EQ(il.item, widget);
    EXPECT_DOUBLE_EQ(il.qty, 2.5);
    // The rate is per unit while amounts are held in hundredths: 118000 is 1180.00, and 1180.00 /
    // 2.5 = 472. The discount set afterwards changes neither rate nor amount on the way through
    // the save.
    EXPECT_DOUBLE_EQ(il.rate, 472);
    EXPECT_DOUBLE_EQ(il.disc, 2);
    EXPECT_EQ(il.amount, 118000);
    EXPECT_EQ(il.descr, "blue");
    EXPECT_EQ(il.mfg, 20260101);
    EXPECT_EQ(il.expiry, 20270101);
    // The item line hangs under the sales entry. The voucher's own inv list is the one that stock
    // documents fill, so it has to come back empty here.
    EXPECT_TRUE(l.inv.empty());
    // Posting stays 1 although this voucher is both optional and postdated; those flags are kept
    // apart from it. A Memorandum voucher gets 0, as the next test shows.
    EXPECT_EQ(rows("SELECT posting FROM vouchers"), "1\n");
    // seq counts from 0 in the order of the entries vector, which is what lets a load return them
    // in the same order.
    EXPECT_EQ(rows("SELECT seq, ledger FROM entries ORDER BY seq"),
              "0|" + std::to_string(debtor) + "\n1|" + std::to_string(sales) + "\n");
}

TEST_F(Save, NumbersHandedOutKeptAndCleared) {
    Voucher v = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    // A number of blanks counts as no number, so this voucher is handed the first automatic one,
    // 1.
    v.number = "  ";
    save(v);
    // The save put the new id into v. Without this reset the next save would alter voucher 1
    // instead of adding a second one.
    v.id = 0;
    v.number = "A-7";
    save(v);
    EXPECT_EQ(rows("SELECT number FROM vouchers ORDER BY id"), "1\nA-7\n");

    // Altering with the number cleared keeps the stored number ...
    Voucher first = b.load_voucher(1);
    first.number = "";
    save(first);
    EXPECT_EQ(rows("SELECT number FROM vouchers WHERE id=1"), "1\n");
    // ... except under Manual numbering.
    exec_sql(b.db, "INSERT INTO vtypes(name,base,numbering,prevent_dup) VALUES('Hand Journal','Journal','Manual',0)");
    b.load_masters();
    Voucher m = voucher("Hand Journal", 20260501, {{expense, 100}, {cash, -100}});
    m.number = "H1";
    const std::int64_t id = save(m);
    Voucher alt = b.load_voucher(id);
    alt.number = "";
    save(alt);
    // COALESCE tells the two kinds of nothing apart: a NULL would print as ?, so the bare line
    // proves that an empty string was stored.
    EXPECT_EQ(rows("SELECT COALESCE(number,'?') FROM vouchers WHERE id=" + std::to_string(id)), "\n");
    // Memorandum vouchers do not post.
    save(voucher("Memorandum", 20260501, {{expense, 100}, {cash, -100}}));
    EXPECT_EQ(rows("SELECT posting FROM vouchers ORDER BY id DESC LIMIT 1"), "0\n");
}

TEST_F(Save, BranchAndTender) {
    const std::int64_t jaipur = dim("Branch", "Jaipur");
    const std::int64_t bridge = dim("Tender", "Bridge Work", jaipur);
    // Even with a working branch of -1 the stored row holds 0 for branch and tender, never -1.
    b.working_branch = -1;
    Voucher v = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    save(v);
    EXPECT_EQ(rows("SELECT branch, tender FROM vouchers"), "0|0\n");

    // A known tender that belongs to a branch brings the branch with it.
    Voucher t = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    // The branch is plainly given as 0, and the tender's own branch still wins over it. The result
    // is written to the caller's voucher as well as to the row.
    t.branch = 0;
    t.tender = bridge;
    const std::int64_t id = save(t);
    EXPECT_EQ(t.branch, jaipur);
    EXPECT_EQ(rows("SELECT branch, tender FROM vouchers WHERE id=" + std::to_string(id)),
              std::to_string(jaipur) + "|" + std::to_string(bridge) + "\n");
    // An altered voucher with -1 takes its stored place back.
    Voucher alt = b.load_voucher(id);
    alt.branch = alt.tender = -1;
    // With the working branch at 0, Jaipur and the tender can only come back from the stored row,
    // which is what the two checks below rely on.
    b.working_branch = 0;
    save(alt);
    EXPECT_EQ(alt.branch, jaipur);
    EXPECT_EQ(alt.tender, bridge);
    // Unknown dims become 0.
    Voucher u = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    u.branch = 4040;
    u.tender = 5050;
    save(u);
    EXPECT_EQ(u.branch, 0);
    EXPECT_EQ(u.tender, 0);

    // Head office vouchers are refused only when mb_head_office is not "1".
    Voucher h = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    // The same h is tried three times, which works because message_of saves a copy: refused with
    // the value 0, accepted while importing, and accepted once the key is gone, since a missing
    // key counts as allowed.
    b.set_meta("mb_head_office", "0");
    EXPECT_EQ(message_of(h), "Select the branch of this entry (Ctrl+B: working branch)");
    b.importing = true;
    EXPECT_EQ(message_of(h), "");
    b.importing = false;
    exec_sql(b.db, "DELETE FROM meta WHERE k='mb_head_office'");
    EXPECT_EQ(message_of(h), "");
}

TEST_F(Save, GodownsOfThePlace) {
    const std::int64_t jaipur = dim("Branch", "Jaipur");
    const std::int64_t pune = dim("Branch", "Pune");
    const std::int64_t jaipur_store = godown("Jaipur Store", jaipur);
    const std::int64_t pune_store = godown("Pune Store", pune);
    const std::int64_t main = b.godown_by_name("Main Location")->id;

    // The line names the head office godown while the voucher belongs to Jaipur. The save replaces
    // it with Jaipur's own godown, in the caller's voucher and in the row alike.
    Voucher v = invoice("Sales", 20260501, debtor, widget, 1, 1000, "", main);
    v.branch = jaipur;
    save(v);
    EXPECT_EQ(v.entries[1].inv[0].godown, jaipur_store);
    EXPECT_EQ(rows("SELECT godown FROM inv"), std::to_string(jaipur_store) + "\n");

    // A godown of another branch is refused, not replaced: only a head office godown gives way to
    // the one of the voucher's place.
    Voucher w = invoice("Sales", 20260501, debtor, widget, 1, 1000, "", pune_store);
    w.branch = jaipur;
    EXPECT_EQ(message_of(w),
              "Godown 'Pune Store' belongs to Pune; this entry is of Jaipur - use Goods Transfer to move stock between "
              "them");

    // A place without a godown of its own cannot take a head-office line.
    const std::int64_t delhi = dim("Branch", "Delhi");
    Voucher d = invoice("Sales", 20260501, debtor, widget, 1, 1000, "", main);
    d.branch = delhi;
    EXPECT_EQ(message_of(d),
              "Godown 'Main Location' belongs to Head Office; this entry is of Delhi - use Goods Transfer to move "
              "stock between them");

    // Stock journals keep their godowns.
    InvLine from = line(widget, 1, 1000, pune_store);
    from.role = 1;
    // This is the pairing refused above, a Pune godown on a Jaipur voucher, but a Stock Journal
    // may hold it and the save leaves it untouched.
    Voucher sj = stock_doc("Stock Journal", 20260501, 0, {from});
    sj.branch = jaipur;
    save(sj);
    EXPECT_EQ(sj.inv[0].godown, pune_store);
}

TEST_F(Save, DefaultBillAllocations) {
    Voucher r = voucher("Receipt", 20260501, {{cash, 500000}, {debtor, -500000}});
    save(r);
    // Only the debtor's entry gets a bill row; cash gets none. The due date is 30 days after the
    // voucher date: 1 May becomes 31 May.
    EXPECT_EQ(rows("SELECT kind, name, date, due, amount FROM bills"), "On Account||20260501|20260531|-500000\n");
    EXPECT_TRUE(r.entries[1].bills.empty());  // the caller's entries stay as they were

    Voucher s = voucher("Sales", 20260510, {{debtor, 500000}, {sales, -500000}}, debtor);
    s.ref_no = "R-9";
    save(s);
    // A sale to a debtor opens a New Ref named after the reference number, due 30 days on, from 10
    // May to 9 June. The voucher ids 2 to 5 in the queries of this test follow the order of the
    // saves, so a save added in between shifts them.
    EXPECT_EQ(rows("SELECT kind, name, due, amount FROM bills WHERE voucher=2"), "New Ref|R-9|20260609|500000\n");
    // The default bill was never put into s, so saving it again as a new voucher works out a fresh
    // one. With no reference number the name falls back to the voucher number, and as the first
    // sale took 1 this one is 2.
    s.id = 0;
    s.ref_no = "";
    s.number = "";
    save(s);
    EXPECT_EQ(rows("SELECT kind, name FROM bills WHERE voucher=3"), "New Ref|2\n");

    // Not while importing, and not for an amount of 0.
    b.importing = true;
    Voucher i = voucher("Receipt", 20260501, {{cash, 100}, {debtor, -100}});
    save(i);
    b.importing = false;
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE voucher=4"), 0);
    // An On Account allocation is stored without a name.
    Voucher named = voucher("Receipt", 20260501, {{cash, 100}, {debtor, -100}});
    named.entries[1].bills.push_back({0, "On Account", "left over", 0, -100});
    save(named);
    EXPECT_EQ(rows("SELECT kind, name FROM bills WHERE voucher=5"), "On Account|\n");
}

TEST_F(Save, OrdersAndNotesCarryTheirOwnNumber) {
    Voucher o = stock_doc("Sales Order", 20260501, debtor, {line(widget, 10, 0), line(widget, 2, 0)});
    o.number = "SO-12";
    save(o);
    // Each line of an order takes the number of the order itself, which later notes quote to refer
    // to it.
    EXPECT_EQ(rows("SELECT order_no FROM inv ORDER BY seq"), "SO-12\nSO-12\n");
    Voucher n = stock_doc("Delivery Note", 20260502, debtor, {line(widget, 4, 0)});
    n.inv[0].order_no = "SO-12";
    save(n);
    // The note was given no number, so the automatic 1 has to be settled before the lines are
    // completed with it. The order number that the line already quotes is left alone.
    EXPECT_EQ(n.inv[0].tracking_no, "1");
    EXPECT_EQ(rows("SELECT order_no, tracking_no FROM inv WHERE voucher=2"), "SO-12|1\n");
}

TEST_F(Save, AlterationReplacesEveryChildRow) {
    Voucher v = invoice("Sales", 20260501, debtor, widget, 1, 1000);
    v.entries[0].bills.push_back({0, "New Ref", "OLD", 0, 1000});
    const std::int64_t id = save(v);
    const std::string created = rows("SELECT created FROM vouchers");
    Voucher l = b.load_voucher(id);
    l.narration = "changed";
    l.entries[0].bills[0].name = "NEW";
    l.entries[0].bills[0].amount = 3000;
    l.entries[0].amount = 3000;
    l.entries[1].amount = -3000;
    l.entries[1].inv.push_back(line(widget, 2, 2000));
    EXPECT_EQ(save(l), id);
    EXPECT_EQ(rows("SELECT created FROM vouchers"), created);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE altered IS NOT NULL"), 1);
    // Whole result sets are compared here and below, so an old entry, item line or bill left
    // behind would show up as an extra row.
    EXPECT_EQ(rows("SELECT amount FROM entries ORDER BY seq"), "3000\n-3000\n");
    EXPECT_EQ(rows("SELECT seq, qty FROM inv ORDER BY seq"), "0|1.0\n1|2.0\n");
    EXPECT_EQ(rows("SELECT name, amount FROM bills"), "NEW|3000\n");
    // The entries were replaced, so this catches a bill or item line that still points at a row
    // that is gone.
    EXPECT_EQ(bt::foreign_key_problems(b.db), "");

    // Saving a cancelled voucher with cancelled false brings it back.
    b.cancel_voucher(id);
    Voucher c = b.load_voucher(id);
    EXPECT_TRUE(c.cancelled);
    c.cancelled = false;
    save(c);
    EXPECT_EQ(count("SELECT cancelled FROM vouchers"), 0);
}

TEST_F(Save, LoadRefusesUnknownIdAndSkipsForeignBillRows) {
    try {
        b.load_voucher(77);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Voucher not found");
    }
    const std::int64_t a = save(voucher("Journal", 20260501, {{debtor, 100}, {cash, -100}}));
    const std::int64_t c = save(voucher("Journal", 20260501, {{debtor, 200}, {cash, -200}}));
    // A bill row of voucher a that points at an entry of voucher c.
    exec_sql(b.db, "INSERT INTO bills(ledger,voucher,entry,kind,name,amount) VALUES(" + std::to_string(debtor) + "," +
                       std::to_string(a) + ",(SELECT MIN(id) FROM entries WHERE voucher=" + std::to_string(c) +
                       "),'New Ref','X',5)");
    Voucher l = b.load_voucher(a);
    std::size_t bills = 0;
    for (const Entry& e : l.entries) bills += e.bills.size();
    // Two bill rows now carry voucher a, but only one names an entry of a. The stray one is left
    // out of the load; attached to some entry it would make the count 2.
    EXPECT_EQ(bills, 1u);  // only the default On Account row of its own entry
}

TEST_F(Save, HistoryRowsAndTheNoHistorySwitch) {
    b.history_user = "asha";
    Voucher v = voucher("Sales", 20260501, {{debtor, 100}, {sales, -100}}, debtor);
    const std::int64_t id = save(v);
    // The name is the voucher type with its number, and the info is the date followed by two
    // spaces and the party's name. Once the party is cleared below, the two spaces go as well.
    EXPECT_EQ(rows("SELECT kind, action, name, info, user FROM history"),
              "Voucher|Created|Sales No. 1|1-May-26  Ravi Stores|asha\n");
    Voucher l = b.load_voucher(id);
    l.party = 0;
    save(l);
    EXPECT_EQ(last_history(), "Voucher|Altered|Sales No. 1|1-May-26\n");
    // The switch silences the history row only; the voucher itself is still saved. The count
    // therefore stays at 2 here and reaches 3 with the next ordinary save.
    b.no_history = true;
    save(voucher("Journal", 20260501, {{expense, 100}, {cash, -100}}));
    b.no_history = false;
    EXPECT_EQ(history_count(), 2);
    save(voucher("Journal", 20260501, {{expense, 100}, {cash, -100}}));
    EXPECT_EQ(history_count(), 3);
}

TEST_F(Save, RightsAreAskedAndARefusalWritesNothing) {
    std::vector<std::string> asked;
    // The hook is given the name of the right and refuses by throwing; returning means consent.
    // The exception reaches the caller of the save unchanged.
    b.rights_check = [&](const std::string& r) {
        asked.push_back(r);
        if (r == "alter_vouchers") throw std::runtime_error("Your role (Clerk) cannot alter vouchers in this company");
    };
    const std::int64_t id = save(voucher("Journal", 20260501, {{expense, 100}, {cash, -100}}));
    Voucher l = b.load_voucher(id);
    l.entries[0].amount = 300;
    l.entries[1].amount = -300;
    EXPECT_EQ(message_of(l), "Your role (Clerk) cannot alter vouchers in this company");
    // One question for each save: a new voucher asks for enter_vouchers, an alteration for
    // alter_vouchers alone.
    EXPECT_EQ(asked, (std::vector<std::string>{"enter_vouchers", "alter_vouchers"}));
    EXPECT_EQ(rows("SELECT amount FROM entries ORDER BY seq"), "100\n-100\n");
}

TEST_F(Save, AFailureHalfWayLeavesNothing) {
    save(voucher("Sales", 20260501, {{debtor, 100}, {sales, -100}}, debtor));
    ASSERT_EQ(b.next_voucher_number(type_id("Sales")), "2");
    const std::string before = bt::dump(b.db);
    // The item line is the last row a sales invoice writes.
    exec_sql(b.db, "CREATE TRIGGER fail_inv BEFORE INSERT ON inv BEGIN SELECT RAISE(ABORT,'disk trouble'); END");
    // The trigger is part of the database, so the dump is taken again with it in place; the first
    // dump serves once the trigger is dropped.
    const std::string with_trigger = bt::dump(b.db);
    Voucher v = invoice("Sales", 20260502, debtor, widget, 1, 1000);
    try {
        b.save_voucher(v);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("disk trouble"), std::string::npos);
    }
    EXPECT_EQ(bt::dump(b.db), with_trigger);
    exec_sql(b.db, "DROP TRIGGER fail_inv");
    EXPECT_EQ(bt::dump(b.db), before);
    // The number cache did not move on either.
    EXPECT_EQ(b.next_voucher_number(type_id("Sales")), "2");
    // The caller's voucher is still a new one: saving it again stores it.
    EXPECT_EQ(v.id, 0);
    const std::int64_t id = save(v);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_EQ(b.load_voucher(id).entries.size(), 2u);
}

TEST_F(Save, ASaveInsideACallersSavepointGoesWithIt) {
    {
        // The save has to nest inside a transaction that is already open. Its row is visible on
        // this connection at once, but it lasts only if the outer transaction commits.
        db::Transaction outer(b.db);
        save(voucher("Journal", 20260501, {{expense, 100}, {cash, -100}}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
    }  // not committed: rolled back
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    // The save itself succeeded and used number 1, so the next number must follow the outer
    // rollback too; a remembered 2 would leave a gap.
    EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "1");
}

}  // namespace
