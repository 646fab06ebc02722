// Creating and altering groups, ledgers and the other masters: names,
// aliases, the kinds' own checks, what is written and what a failure leaves.
#include <gtest/gtest.h>

#include <functional>

#include "tests/books/master_fixture.h"

namespace {

using mt::NewCompany;

// Runs the save operations of the masters on a copy of a new company and compares the error text,
// the stored rows and what the company object then finds. The saves take the record by reference:
// they trim names in place and fill in the id, so saving the same variable again alters the
// master, and a test sets the id back to 0 to add another one. Some states are written by SQL,
// followed by load_masters where the company object must see them. The last test builds its own
// barer company, because the shared one already has the standard ledgers.
class MasterSave : public NewCompany {
public:
    // Every row is listed, not just those of one kind, so an expected text also proves that
    // nothing else was logged. COALESCE shows a missing info as empty.
    std::string history() {
        return rows("SELECT kind, action, name, COALESCE(info,'') FROM history ORDER BY id");
    }
    std::int64_t group_under(const std::string& name, const std::string& parent) {
        Group g;
        g.name = name;
        g.parent = group(parent);
        return b.save_group(g);
    }
};

// ---------------------------------------------------------------------------
// Every save and delete asks for the right first and changes nothing when it
// is refused.

TEST_F(MasterSave, EveryMasterSaveAndDeleteAsksTheRightFirst) {
    std::vector<std::string> asked;
    // The hook notes the right and then throws, so an operation ends at its first request. A
    // second request, or a write made before asking, shows up in the checks below.
    b.rights_check = [&](const std::string& right) {
        asked.push_back(right);
        throw std::runtime_error("Your role (Clerk) cannot manage masters in this company");
    };
    const std::string before = bt::dump(b.db);
    // Each entry fills in the fields its kind needs, so that the missing right is what stops it.
    // Assigning a single character to a name gives a string of one letter.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"group", [&] { Group g; g.name = 'G'; g.parent = group("Capital Account"); b.save_group(g); }},
        {"ledger", [&] { Ledger l; l.name = 'L'; l.grp = group("Capital Account"); b.save_ledger(l); }},
        {"vtype", [&] { VoucherType t; t.name = 'T'; t.base = "Sales"; b.save_vtype(t); }},
        {"unit", [&] { Unit u; u.symbol = 'U'; b.save_unit(u); }},
        {"category", [&] { StockCategory c; c.name = 'C'; b.save_stock_category(c); }},
        {"stock group", [&] { StockGroup g; g.name = 'S'; b.save_stock_group(g); }},
        {"godown", [&] { Godown g; g.name = 'D'; b.save_godown(g); }},
        {"item", [&] { StockItem i; i.name = 'I'; b.save_item(i); }},
        {"cost centre", [&] { CostCentre c; c.name = "CC"; b.save_cost_centre(c); }},
        {"dim", [&] { Dim d; d.name = "North"; b.save_dim(d); }},
        {"dim openings", [&] { b.save_dim_openings(b.ledger_by_name("Cash")->id, "Branch", {}); }},
        {"delete", [&] { b.delete_master("unit", b.unit_by_symbol("Nos")->id); }},
        {"fix gst history", [&] {
             // This operation needs a ledger that has a GSTIN, so the check is switched off for
             // one save and then set again. It must stay last in the list: its save changes the
             // database, and a later entry compared with the first dump would fail.
             Ledger l = *b.ledger_by_name("Cash");
             b.rights_check = nullptr;
             l.gstin = mt::kGstinRajasthan;
             b.save_ledger(l);
             b.rights_check = [&](const std::string& right) {
                 asked.push_back(right);
                 throw std::runtime_error("refused");
             };
             b.fix_party_gst_history(l.id);
         }},
    };
    for (const auto& [what, op] : ops) {
        // Cleared for each operation, so that the size checked below counts its own requests only.
        asked.clear();
        const std::string message = error_of(op);
        EXPECT_FALSE(message.empty()) << what;
        // ASSERT and not EXPECT, because asked[0] is read next and an empty list has no first
        // element.
        ASSERT_EQ(asked.size(), 1u) << what;
        EXPECT_EQ(asked[0], "manage_masters") << what;
        // Left out here because its own preparing save has already changed the database on
        // purpose.
        if (std::string(what) != "fix gst history") {
            EXPECT_EQ(bt::dump(b.db), before) << what;
        }
    }
}

// ---------------------------------------------------------------------------
// Names and aliases.

TEST_F(MasterSave, NamesAreTrimmedAndUniqueWithinTheirKindIgnoringCase) {
    Group g;
    // Spaces, tabs, carriage returns and line feeds are all cut from both ends.
    g.name = " \tSales\r\n";
    g.parent = group("Sales Accounts");
    b.save_group(g);
    EXPECT_EQ(g.name, "Sales");  // a group may share a ledger's name
    EXPECT_EQ(b.group_by_name("  SALES ")->id, g.id);

    Ledger l;
    // The company already has a ledger Sales, and names are compared without regard to case.
    l.name = "sales";
    l.grp = group("Sales Accounts");
    EXPECT_EQ(error_of([&] { b.save_ledger(l); }), "Name 'sales' already exists");

    Group blank;
    blank.name = " \t\r\n ";
    EXPECT_EQ(error_of([&] { b.save_group(blank); }), "Name cannot be blank");
    // The caller's record is trimmed even though the save was refused.
    EXPECT_EQ(blank.name, "");

    // Renaming onto another master's name in another case collides too.
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    // Works on a copy, so the refused rename cannot reach the ledger that the company holds.
    Ledger renamed = *b.ledger_by_id(rent);
    renamed.name = "CASH ";
    // The message quotes the name after trimming but in the case in which it was typed.
    EXPECT_EQ(error_of([&] { b.save_ledger(renamed); }), "Name 'CASH' already exists");
    EXPECT_EQ(b.ledger_by_id(rent)->name, "Rent");
    // Its own name in another case is no collision.
    renamed.name = "RENT";
    // The uniqueness check has to leave out the record being saved, or no master could change only
    // its letter case.
    b.save_ledger(renamed);
    EXPECT_EQ(b.ledger_by_name("rent")->name, "RENT");

    // Each function ends in a save that must fail. Where the new company has no master to collide
    // with, it first saves one, then sets the id to 0 so that the second save adds a record and
    // does not rename the first.
    const struct {
        const char* what;
        std::function<void()> save;
        const char* message;
    } kinds[] = {
        {"vtype", [&] { VoucherType t; t.name = "sales "; t.base = "Sales"; b.save_vtype(t); },
         "Voucher type 'sales' already exists"},
        {"unit", [&] { Unit u; u.symbol = "NOS"; b.save_unit(u); }, "Unit 'NOS' already exists"},
        {"godown", [&] { Godown d; d.name = "main location"; b.save_godown(d); },
         "Godown 'main location' already exists"},
        {"item", [&] { StockItem i; i.name = "Chair"; b.save_item(i); i.id = 0; i.name = "CHAIR"; b.save_item(i); },
         "Stock item 'CHAIR' already exists"},
        {"category", [&] { StockCategory c; c.name = "Tools"; b.save_stock_category(c); c.id = 0; c.name = "tools";
                           b.save_stock_category(c); }, "Stock category 'tools' already exists"},
        {"stock group", [&] { StockGroup s; s.name = "Steel"; b.save_stock_group(s); s.id = 0; s.name = "STEEL";
                              b.save_stock_group(s); }, "Stock group 'STEEL' already exists"},
        {"employee and cost centre", [&] {
             // Employees and cost centres share one set of names, and the message therefore names
             // neither kind.
             CostCentre c;
             c.name = "Ravi";
             b.save_cost_centre(c);
             CostCentre e;
             e.name = "ravi";
             e.employee = true;
             b.save_cost_centre(e);
         }, "'ravi' already exists"},
        {"unit symbol", [&] { Unit u; u.symbol = "  "; b.save_unit(u); }, "Symbol cannot be blank"},
        {"item name", [&] { StockItem i; i.name = ' '; b.save_item(i); }, "Name cannot be blank"},
    };
    for (const auto& k : kinds) EXPECT_EQ(error_of(k.save), k.message) << k.what;
}

TEST_F(MasterSave, AliasesNeverNameTwoMasters) {
    Ledger a;
    a.name = "Alpha Traders";
    // Aliases are trimmed like names, and the look-up below finds the ledger by its alias in
    // another case.
    a.alias = "  AT\t";
    a.grp = group("Sundry Debtors");
    b.save_ledger(a);
    EXPECT_EQ(a.alias, "AT");
    EXPECT_EQ(b.ledger_by_name(" at ")->id, a.id);

    Ledger other;
    other.grp = group("Sundry Debtors");
    other.name = "Beta";
    // Three collisions follow: an alias equal to another's name, an alias equal to another's
    // alias, and a name equal to another's alias.
    other.alias = "alpha traders";
    EXPECT_EQ(error_of([&] { b.save_ledger(other); }), "Alias 'alpha traders' is already used by ledger 'Alpha Traders'");
    other.alias = "at";
    EXPECT_EQ(error_of([&] { b.save_ledger(other); }), "Alias 'at' is already used by ledger 'Alpha Traders'");
    // Emptied first, so that the check on the name is the one that answers.
    other.alias = "";
    other.name = "At";
    EXPECT_EQ(error_of([&] { b.save_ledger(other); }), "Name 'At' is already the alias of ledger 'Alpha Traders'");

    // An alias equal to the record's own name (in any case) skips the checks.
    Group cap;
    cap.name = "Equity";
    cap.alias = "Owners";
    cap.parent = group("Capital Account");
    b.save_group(cap);
    Group own;
    own.name = "Partners";
    own.alias = "PARTNERS";
    own.parent = group("Capital Account");
    EXPECT_EQ(error_of([&] { b.save_group(own); }), "");
    Group clash;
    clash.name = "owners";
    clash.parent = group("Capital Account");
    EXPECT_EQ(error_of([&] { b.save_group(clash); }), "Name 'owners' is already the alias of group 'Equity'");
    // ... unless its alias is its own name: then no alias check runs, and the
    // look-up gives the name precedence over the other group's alias.
    clash.alias = "OWNERS";
    EXPECT_EQ(error_of([&] { b.save_group(clash); }), "");
    // Both groups now answer to this word, one by name and one by alias, and the name wins.
    EXPECT_EQ(b.group_by_name("Owners")->id, clash.id);
    // The last save gave the record an id; without this reset the next one would alter that group
    // and not add a new one.
    clash.id = 0;
    clash.name = "Drawings";
    clash.alias = " Equity ";
    EXPECT_EQ(error_of([&] { b.save_group(clash); }), "Alias 'Equity' is already used by group 'Equity'");
    // As with a blank name, the trimmed text stays in the record after a refusal.
    EXPECT_EQ(clash.alias, "Equity");

    // Items: the same rules with the word stock item.
    StockItem chair;
    chair.name = "Chair";
    chair.alias = "CH";
    b.save_item(chair);
    StockItem same;
    same.name = "Seat";
    same.alias = "seat ";
    b.save_item(same);
    // An alias that only repeats the item's own name is kept, not dropped, and is still trimmed.
    EXPECT_EQ(same.alias, "seat");
    StockItem bad;
    bad.name = "Stool";
    bad.alias = "chair";
    EXPECT_EQ(error_of([&] { b.save_item(bad); }), "Alias 'chair' is already used by stock item 'Chair'");
    bad.alias = "";
    bad.name = "ch";
    EXPECT_EQ(error_of([&] { b.save_item(bad); }), "Name 'ch' is already the alias of stock item 'Chair'");
}

TEST_F(MasterSave, AliasNeverBeatsANameInLookups) {
    // "Kiran" is one ledger's name; a later ledger may not take it as alias,
    // and a stored alias equal to another's name (older data) still loses.
    const std::int64_t kiran = ledger("Kiran", "Sundry Debtors");
    const std::int64_t other = ledger("Kiran Stores", "Sundry Debtors");
    // Written by SQL because a save would refuse this alias.
    exec_sql(b.db, "UPDATE ledgers SET alias='KIRAN' WHERE name='Kiran Stores'");
    b.load_masters();
    // If the look-up let an alias replace a name, this would return the other ledger.
    EXPECT_EQ(b.ledger_by_name("kiran")->id, kiran);
    EXPECT_EQ(b.ledger_by_name("kiran stores")->id, other);
}

// ---------------------------------------------------------------------------
// Groups.

TEST_F(MasterSave, GroupTreeStaysWithoutCycles) {
    const std::int64_t a = group_under("Branch Loans", "Loans (Liability)");
    const std::int64_t b1 = group_under("Branch Loans North", "Branch Loans");
    const std::int64_t c = group_under("Branch Loans North East", "Branch Loans North");
    Group g = *b.group_by_id(a);
    // Three levels are in place, so the check must climb two steps from the new parent, past the
    // middle group, before it meets the group being moved.
    g.parent = c;
    EXPECT_EQ(error_of([&] { b.save_group(g); }), "A group cannot be under itself");
    g.parent = a;
    EXPECT_EQ(error_of([&] { b.save_group(g); }), "A group cannot be under itself");
    g.parent = 99999;
    EXPECT_EQ(error_of([&] { b.save_group(g); }), "Parent group not found");
    // The refused saves left the tree held in memory as it was.
    EXPECT_EQ(b.group_by_id(a)->parent, group("Loans (Liability)"));
    EXPECT_EQ(b.group_by_id(b1)->parent, a);

    // Moving a reserved group is refused; so is altering a group not held.
    Group reserved = *b.group_by_name("Sundry Debtors");
    reserved.parent = group("Capital Account");
    EXPECT_EQ(error_of([&] { b.save_group(reserved); }), "Cannot change parent of a reserved group");
    // The parent it already has, so a reserved group can be saved with a new alias as long as it
    // does not move.
    reserved.parent = group("Current Assets");
    reserved.alias = "Debtors";
    EXPECT_EQ(error_of([&] { b.save_group(reserved); }), "");
    EXPECT_TRUE(b.group_by_name("Debtors")->reserved);
    Group ghost;
    // No group has this id, and the answer is the same as for a reserved group.
    ghost.id = 77777;
    ghost.name = "Ghost";
    EXPECT_EQ(error_of([&] { b.save_group(ghost); }), "Cannot change parent of a reserved group");
}

TEST_F(MasterSave, SubGroupTakesItsParentsNatureAndIsWrittenAsGiven) {
    Group g;
    g.name = "Retail Debtors";
    g.parent = group("Sundry Debtors");
    // The nature and the gross flag given here are both overruled: the sub-group takes A from its
    // parent and gross is cleared. The subledger flag is kept as given.
    g.nature = 'I';
    g.gross = true;
    g.subledger = true;
    b.save_group(g);
    EXPECT_EQ(g.nature, 'A');
    EXPECT_FALSE(g.gross);
    // A new group gets the sort key 1000 and is not reserved.
    EXPECT_EQ(rows("SELECT nature, gross, subledger, reserved, sortkey FROM groups WHERE id=" + std::to_string(g.id)),
              "A|0|1|0|1000\n");

    Group primary;
    primary.name = "Other Income";
    // Without a parent there is nothing to inherit, so this group keeps its own nature and gross
    // flag.
    primary.nature = 'I';
    primary.gross = true;
    b.save_group(primary);
    EXPECT_EQ(rows("SELECT nature, gross, parent FROM groups WHERE id=" + std::to_string(primary.id)), "I|1|0\n");
    // An alteration keeps the sort key and the reserved flag.
    exec_sql(b.db, "UPDATE groups SET sortkey=5 WHERE id=" + std::to_string(primary.id));
    // Reloaded so that the copy taken next comes from the stored row with sort key 5.
    b.load_masters();
    primary = *b.group_by_id(primary.id);
    primary.name = "Other Incomes";
    b.save_group(primary);
    EXPECT_EQ(rows("SELECT name, sortkey FROM groups WHERE id=" + std::to_string(primary.id)), "Other Incomes|5\n");
    // Groups are logged as Saved both when added and when altered, and a rename adds no note,
    // unlike with ledgers.
    EXPECT_EQ(history(), "Group|Saved|Retail Debtors|\nGroup|Saved|Other Income|\nGroup|Saved|Other Incomes|\n");
}

// ---------------------------------------------------------------------------
// Ledgers.

TEST_F(MasterSave, LedgerGroupAndGstinChecks) {
    Ledger l;
    l.name = "New Party";
    EXPECT_EQ(error_of([&] { b.save_ledger(l); }), "Select a group (Under)");
    // A group id that does not exist is treated like no group at all.
    l.grp = 4242;
    EXPECT_EQ(error_of([&] { b.save_ledger(l); }), "Select a group (Under)");

    // The reserved Profit & Loss A/c may be altered without a group.
    Ledger pl = *b.ledger_by_name("Profit & Loss A/c");
    pl.address = "Head office";
    EXPECT_EQ(error_of([&] { b.save_ledger(pl); }), "");
    EXPECT_EQ(b.ledger_by_name("Profit & Loss A/c")->address, "Head office");

    l.grp = group("Sundry Debtors");
    l.reg_type = "Consumer";
    // With this registration type the GSTIN is dropped and not checked, so even nonsense text does
    // not stop the save.
    l.gstin = "not a gstin";
    b.save_ledger(l);
    EXPECT_EQ(l.gstin, "");

    Ledger r;
    r.name = "Registered Party";
    r.grp = group("Sundry Creditors");
    r.reg_type = "Regular";
    // Trimmed and put in capitals before the check digit is tested, both in the record and in the
    // store.
    r.gstin = " 27aapfu0939f1zv ";
    b.save_ledger(r);
    EXPECT_EQ(r.gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(b.ledger_by_id(r.id)->gstin, "27AAPFU0939F1ZV");
    // One character short, one too many, and the right length with a wrong last character; all
    // three get the same message.
    for (const char* bad : {"27AAPFU0939F1Z", "27AAPFU0939F1ZVV", "27AAPFU0939F1ZW"}) {
        r.gstin = bad;
        EXPECT_EQ(error_of([&] { b.save_ledger(r); }), std::string("GSTIN '") + bad + "' is invalid (check digit mismatch)");
    }
}

TEST_F(MasterSave, OpeningBillsMustMatchTheOpeningBalance) {
    Ledger l;
    l.name = "Ravi Stores";
    l.grp = group("Sundry Debtors");
    // In hundredths: the balance is 1,000.00, while the two bills come to 60000 + 30000 = 90000,
    // which is 900.00.
    l.opening = 100000;
    l.billwise = true;
    BillAlloc b1, b2;
    b1.name = "INV-1";
    b1.amount = 60000;
    b1.due = 20260430;
    b2.name = "INV-2";
    b2.amount = 30000;
    std::vector<BillAlloc> bills{b1, b2};
    EXPECT_EQ(error_of([&] { b.save_ledger(l, bills); }),
              "Opening bill-wise allocations (900.00) must equal opening balance (1,000.00)");
    // The check must stop the save before a ledger is left behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Ravi Stores'"), 0);
    // Bills near the 64-bit limit must not wrap round to the balance.
    BillAlloc huge = b1;
    huge.amount = INT64_MAX;
    BillAlloc rest = b1;
    rest.amount = INT64_MAX;
    BillAlloc tail = b1;
    // Twice INT64_MAX wraps round to -2 in 64 bits, and adding 100002 gives 100000, exactly the
    // balance. A plain sum would therefore accept these bills.
    tail.amount = 100000 + 2;
    EXPECT_NE(error_of([&] { b.save_ledger(l, std::vector<BillAlloc>{huge, rest, tail}); }), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Ravi Stores'"), 0);
    // The id stays 0 after a failure, so the next save still adds the ledger and does not look for
    // one to alter.
    EXPECT_EQ(l.id, 0);

    // Bill-wise off: stored without the check.
    l.billwise = false;
    // The same bills that were refused above, 900.00 against 1,000.00, are now stored as they are.
    b.save_ledger(l, bills);
    // Opening bills belong to no voucher, so that column is NULL. The date is filled in although
    // the bills gave none, and a missing due date is stored as 0.
    EXPECT_EQ(rows("SELECT kind, name, date, due, amount, voucher IS NULL FROM bills WHERE ledger=" +
                   std::to_string(l.id) + " ORDER BY id"),
              "New Ref|INV-1|20260401|20260430|60000|1\nNew Ref|INV-2|20260401|0|30000|1\n");
    // No list: the bills stay. A list: they are replaced (an empty one clears them).
    l.billwise = true;
    // Set to the total of the two bills, so that the save with a list further down passes the
    // check.
    l.opening = 90000;
    b.save_ledger(l);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(l.id)), 2);
    b.save_ledger(l, std::vector<BillAlloc>{b1, b2});
    // Still two and not four: the given list replaces the stored bills and is not added to them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(l.id)), 2);
    l.opening = 0;
    // An empty list differs from no list: it clears the bills. Its total of 0 matches the opening
    // of 0 set just before.
    b.save_ledger(l, std::vector<BillAlloc>{});
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(l.id)), 0);
}

TEST_F(MasterSave, RenamedTaxLedgerFollowsIntoVoucherTypes) {
    exec_sql(b.db,
             "UPDATE vtypes SET tax_cgst='cgst', tax_igst='CGST', tax_round='Cgst' WHERE name='Sales';"
             "UPDATE vtypes SET tax_cgst='CGST Old' WHERE name='Purchase'");
    b.load_masters();
    Ledger l = *b.ledger_by_name("CGST");
    l.name = "Central GST";
    b.save_ledger(l);
    // All three columns that held the name in some letter case take the new one, and the column
    // without a name stays empty.
    EXPECT_EQ(rows("SELECT tax_igst, tax_cgst, COALESCE(tax_sgst,''), tax_round FROM vtypes WHERE name='Sales'"),
              "Central GST|Central GST||Central GST\n");
    // Only a whole name counts as a match, so a longer text that begins with the old name is left
    // alone.
    EXPECT_EQ(rows("SELECT tax_cgst FROM vtypes WHERE name='Purchase'"), "CGST Old\n");
    // Changing only the letter case renames too.
    l.name = "CENTRAL GST";
    b.save_ledger(l);
    EXPECT_EQ(rows("SELECT tax_cgst FROM vtypes WHERE name='Sales'"), "CENTRAL GST\n");
    // The old name is kept in the info column, also when only the letter case changed.
    EXPECT_EQ(history(),
              "Ledger|Altered|Central GST|renamed from CGST\nLedger|Altered|CENTRAL GST|renamed from Central GST\n");
}

TEST_F(MasterSave, LedgerWritesEveryColumnAndReadsBackTheSame) {
    Ledger l;
    l.name = "Full Ledger";
    l.alias = "FL";
    l.grp = group("Fixed Assets");
    l.opening = -12345;
    // Bill-wise with an opening but no list of bills: the total is checked only when a list is
    // passed, so this saves.
    l.billwise = true;
    l.credit_days = 30;
    l.cost_centres = true;
    l.interest = true;
    l.int_rate = 1.5;
    l.inventory = true;
    l.roundoff = true;
    l.address = "Addr";
    l.state = "Goa";
    l.pan = "ABCDE1234F";
    l.reg_type = "Regular";
    l.hsn = "8471";
    l.tax_type = "GST";
    l.payhead_type = "Earnings";
    l.payhead_calc = "Flat";
    l.bank_acno = "1234";
    l.ifsc = "SBIN0000001";
    l.phone = "9876543210";
    l.email = "a@b.in";
    l.gst_applicable = true;
    l.gst_rate = 18;
    l.duty_rate = 2;
    l.dep_on = true;
    l.dep_rate = 15;
    l.dep_method = "SLM";
    l.dep_half = false;
    l.gst_hist = "0|18|8471";
    l.eco_gstin = "E";
    l.cess_type = "On Value";
    l.cess_unit = 3.5;
    l.upi = "x@upi";
    b.save_ledger(l);
    // Looked up in the company and not taken from l, so each check compares what was kept with
    // what was given.
    const Ledger& back = *b.ledger_by_id(l.id);
    EXPECT_EQ(back.name, l.name);
    EXPECT_EQ(back.alias, l.alias);
    EXPECT_EQ(back.opening, l.opening);
    EXPECT_EQ(back.credit_days, 30);
    EXPECT_TRUE(back.cost_centres && back.interest && back.inventory && back.roundoff && back.billwise);
    EXPECT_DOUBLE_EQ(back.int_rate, 1.5);
    EXPECT_EQ(back.ifsc, l.ifsc);
    EXPECT_EQ(back.email, l.email);
    EXPECT_TRUE(back.gst_applicable);
    EXPECT_DOUBLE_EQ(back.duty_rate, 2);
    EXPECT_TRUE(back.dep_on);
    EXPECT_EQ(back.dep_method, "SLM");
    EXPECT_FALSE(back.dep_half);
    EXPECT_EQ(back.gst_hist, l.gst_hist);
    EXPECT_EQ(back.eco_gstin, "E");
    EXPECT_EQ(back.cess_type, "On Value");
    EXPECT_DOUBLE_EQ(back.cess_unit, 3.5);
    EXPECT_EQ(back.upi, "x@upi");
    EXPECT_FALSE(back.reserved);
    // One save gives one row, logged as Created.
    EXPECT_EQ(history(), "Ledger|Created|Full Ledger|\n");
}

TEST_F(MasterSave, PartyHookRunsAfterTheCommit) {
    std::vector<std::pair<std::int64_t, std::string>> calls;
    // Notes what it was given and then fails, standing in for a hook whose own work cannot be
    // done.
    b.party_saved = [&](std::int64_t id, const std::string& old_name) {
        calls.emplace_back(id, old_name);
        throw std::runtime_error("other business is closed");
    };
    Ledger l;
    l.name = "Shared Party";
    l.grp = group("Sundry Debtors");
    // The hook's exception reaches the caller, so an error from save_ledger does not prove that
    // nothing was saved.
    EXPECT_EQ(error_of([&] { b.save_ledger(l); }), "other business is closed");
    ASSERT_NE(b.ledger_by_name("Shared Party"), nullptr);  // saved all the same
    // The id was filled in despite the exception, so this save renames the ledger and does not add
    // a second.
    l.name = "Shared Party Ltd";
    // The message is ignored because only the recorded call matters here.
    error_of([&] { b.save_ledger(l); });
    ASSERT_EQ(calls.size(), 2u);
    // A new ledger passes an empty old name; an alteration passes the name it had before.
    EXPECT_EQ(calls[0], std::make_pair(l.id, std::string()));
    EXPECT_EQ(calls[1], std::make_pair(l.id, std::string("Shared Party")));
    // With hooks off the save neither calls the hook nor meets its exception.
    b.hooks_off = true;
    b.save_ledger(l);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(MasterSave, FailedWriteRollsBackTheLedgerTheRenamesAndTheBills) {
    exec_sql(b.db, "UPDATE vtypes SET tax_cgst='CGST' WHERE name='Sales'");
    b.load_masters();
    const std::string before = bt::dump(b.db);
    // The abort undoes only the insert of the bill. The renamed ledger and the name copied into
    // the voucher type must be undone by the save's own rollback.
    exec_sql(b.db, "CREATE TEMP TRIGGER boom BEFORE INSERT ON main.bills BEGIN SELECT RAISE(ABORT,'disk full'); END");
    Ledger l = *b.ledger_by_name("CGST");
    l.name = "Central Tax";
    BillAlloc bill;
    bill.name = "X";
    EXPECT_NE(error_of([&] { b.save_ledger(l, std::vector<BillAlloc>{bill}); }).find("disk full"), std::string::npos);
    exec_sql(b.db, "DROP TRIGGER temp.boom");
    // Compared once the trigger is gone, so a renamed ledger or a changed voucher type would show
    // as a difference.
    EXPECT_EQ(bt::dump(b.db), before);
    // The company in memory must still know the ledger by its old name too, not just the database.
    EXPECT_NE(b.ledger_by_name("CGST"), nullptr);
}

TEST_F(MasterSave, AlteringARecordThatIsGoneIsRefused) {
    Ledger l;
    // An id other than 0 means alteration, so a record that is missing must give an error and not
    // be inserted again.
    l.id = 99999;
    l.name = "Ghost";
    l.grp = group("Sundry Debtors");
    EXPECT_EQ(error_of([&] { b.save_ledger(l); }), "Ledger not found");
    Unit u;
    u.id = 99999;
    u.symbol = "Ghost";
    EXPECT_EQ(error_of([&] { b.save_unit(u); }), "Unit not found");
    // Neither refused save may leave a history row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), 0);
}

TEST_F(MasterSave, FixPartyGstHistoryFillsGstinAndType) {
    Ledger p;
    p.name = "Mehta & Sons";
    p.grp = group("Sundry Creditors");
    p.reg_type = "Regular";
    p.gstin = mt::kGstinRajasthan;
    // Rows are parted by semicolons and fields by bars: date, rate, HSN, registration type, GSTIN.
    // The first row has a type but no GSTIN, the second has both, and the third stops after the
    // rate.
    p.gst_hist = std::string("20260401|18||Unregistered;20270101|18||Composition|") + mt::kGstinKarnataka + ";0|5";
    b.save_ledger(p);
    b.fix_party_gst_history(p.id);
    // The first and third rows take the ledger's type and GSTIN, the short one being padded with
    // empty fields to reach them. The second already has a GSTIN and keeps its own type with it.
    EXPECT_EQ(b.ledger_by_id(p.id)->gst_hist,
              std::string("20260401|18||Regular|") + mt::kGstinRajasthan + ";20270101|18||Composition|" +
                  mt::kGstinKarnataka + ";0|5||Regular|" + mt::kGstinRajasthan);
    // Empty rows stay empty: the rate before the first dated row is unchanged.
    Ledger r;
    r.name = "Gupta Brothers";
    r.grp = group("Sundry Creditors");
    r.gstin = mt::kGstinRajasthan;
    // Ends in two empty rows, which must come back as the same two semicolons.
    r.gst_hist = "20260401|18||Unregistered|;;";
    b.save_ledger(r);
    b.fix_party_gst_history(r.id);
    const Ledger& fixed = *b.ledger_by_id(r.id);
    EXPECT_EQ(fixed.gst_hist, std::string("20260401|18||Regular|") + mt::kGstinRajasthan + ";;");
    // A date a year before the first dated row still gets the rate of 18.
    EXPECT_EQ(b.ledger_gst_rate(fixed, 20250401), 18);
    // No GSTIN: nothing happens.
    Ledger q;
    q.name = "Walk-in";
    q.grp = group("Sundry Debtors");
    q.gst_hist = "0|5";
    b.save_ledger(q);
    const std::int64_t before = count("SELECT COUNT(*) FROM history");
    // A ledger without a GSTIN and an id that does not exist are both passed over without an error
    // or a history row.
    b.fix_party_gst_history(q.id);
    b.fix_party_gst_history(424242);
    EXPECT_EQ(b.ledger_by_id(q.id)->gst_hist, "0|5");
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), before);
}

// ---------------------------------------------------------------------------
// Voucher types, units, categories, stock groups, godowns, items, cost centres.

TEST_F(MasterSave, VoucherTypeBaseIsCheckedAndFixedAfterCreation) {
    VoucherType t;
    t.name = "Cash Sale";
    // The base must match in case as well; names ignore case, but this does not.
    t.base = "sales";
    EXPECT_EQ(error_of([&] { b.save_vtype(t); }), "Select a valid type of voucher");
    t.base = "Sales";
    t.prefix = "CS/";
    t.width = 4;
    b.save_vtype(t);
    EXPECT_EQ(rows("SELECT base, prefix, width FROM vtypes WHERE id=" + std::to_string(t.id)), "Sales|CS/|4\n");
    // Purchase is a valid base in itself, so the refusal comes from comparing it with the stored
    // one.
    t.base = "Purchase";
    EXPECT_EQ(error_of([&] { b.save_vtype(t); }), "Type of voucher cannot be changed after creation");
    VoucherType ghost = t;
    // For an id that does not exist no stored base can match, so even a valid base gets this
    // message.
    ghost.id = 99999;
    ghost.name = "Ghost";
    ghost.base = "Sales";
    EXPECT_EQ(error_of([&] { b.save_vtype(ghost); }), "Type of voucher cannot be changed after creation");
    t.base = "Sales";
    t.name = "Counter Sale";
    b.save_vtype(t);
    // The refused saves are not logged, and the rename carries no note of the old name.
    EXPECT_EQ(history(), "Voucher Type|Created|Cash Sale|\nVoucher Type|Altered|Counter Sale|\n");
}

TEST_F(MasterSave, UnitSymbolDecimalsAndUqc) {
    Unit u;
    u.symbol = "  Rim ";
    // Just outside the range on either side: 5 here and -1 below, with 0 to 4 allowed.
    u.decimals = 5;
    EXPECT_EQ(error_of([&] { b.save_unit(u); }), "Decimal places must be 0 to 4");
    u.decimals = -1;
    EXPECT_EQ(error_of([&] { b.save_unit(u); }), "Decimal places must be 0 to 4");
    u.decimals = 2;
    // This choice means no code, so it is stored as empty, and the caller's record is changed to
    // match.
    u.uqc = "Not Applicable";
    b.save_unit(u);
    EXPECT_EQ(u.uqc, "");
    EXPECT_EQ(b.unit_by_symbol("rim")->id, u.id);
    EXPECT_EQ(rows("SELECT symbol, decimals, uqc FROM units WHERE id=" + std::to_string(u.id)), "Rim|2|\n");
    // Units are saved without history, unlike ledgers and voucher types.
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), 0);
}

TEST_F(MasterSave, CategoryRenameFollowsIntoItemsInAnyCase) {
    StockCategory tools;
    tools.name = "tools";
    b.save_stock_category(tools);
    int n = 0;
    // An item's category is free text that need not match a record. It is trimmed when stored but
    // keeps its letter case, and the last one only begins like the category.
    for (const char* cat : {"Tools", "TOOLS", " tools ", "Toolsets"}) {
        StockItem it;
        it.name = "Item " + std::to_string(++n);
        it.category = cat;
        b.save_item(it);
    }
    EXPECT_EQ(rows("SELECT category FROM items ORDER BY id"), "Tools\nTOOLS\ntools\nToolsets\n");
    // The record already has its id, so this is a rename, and the items that hold the old name in
    // whatever case must follow.
    tools.name = "Hand Tools";
    b.save_stock_category(tools);
    EXPECT_EQ(rows("SELECT category FROM items ORDER BY id"), "Hand Tools\nHand Tools\nHand Tools\nToolsets\n");
    // Gives the item a spelling that a rename would overwrite, so the next save shows whether one
    // ran.
    exec_sql(b.db, "UPDATE items SET category='HAND TOOLS' WHERE name='Item 1'");
    b.save_stock_category(tools);  // unchanged name: nothing renamed
    EXPECT_EQ(rows("SELECT category FROM items WHERE name='Item 1'"), "HAND TOOLS\n");
    // Saving without a change still logs an alteration.
    EXPECT_EQ(rows("SELECT kind, action, name FROM history WHERE kind='Stock Category' ORDER BY id"),
              "Stock Category|Created|tools\nStock Category|Altered|Hand Tools\nStock Category|Altered|Hand Tools\n");
}

TEST_F(MasterSave, StockGroupsAndCategoriesRefuseEveryCycle) {
    StockGroup a, b1, c;
    a.name = "A";
    b.save_stock_group(a);
    b1.name = "B";
    b1.parent = a.id;
    b.save_stock_group(b1);
    c.name = "C";
    c.parent = b1.id;
    b.save_stock_group(c);
    // Three cycles are tried on the chain A, B, C: A under itself, under its child, and under its
    // grandchild.
    a.parent = a.id;
    EXPECT_EQ(error_of([&] { b.save_stock_group(a); }), "A group cannot be under itself");
    a.parent = b1.id;  // A under B while B is under A
    EXPECT_EQ(error_of([&] { b.save_stock_group(a); }), "A group cannot be under itself");
    a.parent = c.id;
    EXPECT_EQ(error_of([&] { b.save_stock_group(a); }), "A group cannot be under itself");
    // The refused moves changed only the local record; the group held by the company is still at
    // the top.
    EXPECT_EQ(b.stock_group_by_id(a.id)->parent, 0);
    c.parent = a.id;  // a move that keeps a tree is fine
    EXPECT_EQ(error_of([&] { b.save_stock_group(c); }), "");

    StockCategory x, y;
    x.name = "X";
    b.save_stock_category(x);
    y.name = "Y";
    y.parent = x.id;
    b.save_stock_category(y);
    // Categories follow the same rule, with their own wording in the message.
    x.parent = y.id;
    EXPECT_EQ(error_of([&] { b.save_stock_category(x); }), "A category cannot be under itself");
    x.parent = x.id;
    EXPECT_EQ(error_of([&] { b.save_stock_category(x); }), "A category cannot be under itself");
    EXPECT_EQ(b.stock_category_by_id(x.id)->parent, 0);
}

TEST_F(MasterSave, ItemWithOpeningStock) {
    StockItem it;
    it.name = "Bolt";
    // A blank kind is stored as Goods.
    it.kind = "";
    it.category = "  Hardware ";
    it.unit = b.unit_by_symbol("Nos")->id;
    ItemOpening first, empty;
    first.godown = b.godown_by_name("Main Location")->id;
    first.qty = 10;
    first.rate = 5.5;
    // A row without a quantity is skipped even though it has a rate, so one opening is stored out
    // of two.
    empty.qty = 0;
    empty.rate = 3;
    b.save_item(it, std::vector<ItemOpening>{first, empty});
    EXPECT_EQ(rows("SELECT kind, category FROM items WHERE id=" + std::to_string(it.id)), "Goods|Hardware\n");
    // Unlike a name or an alias, the category is trimmed only in the stored row; the caller's
    // record keeps its spaces.
    EXPECT_EQ(it.category, "  Hardware ");
    // No amount was given, so it is worked out: 10 times 5.5 is 55.00, stored as 5500 hundredths.
    EXPECT_EQ(rows("SELECT qty, rate, amount FROM item_openings WHERE item=" + std::to_string(it.id)), "10.0|5.5|5500\n");
    b.save_item(it);  // no list: rows kept
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_openings WHERE item=" + std::to_string(it.id)), 1);
    // An amount that is given is stored as it is, although quantity times rate would still make
    // 5500.
    first.amount = 6000;
    b.save_item(it, std::vector<ItemOpening>{first});
    EXPECT_EQ(rows("SELECT amount FROM item_openings WHERE item=" + std::to_string(it.id)), "6000\n");

    it.unit = 4242;
    EXPECT_EQ(error_of([&] { b.save_item(it); }), "Unit not found");

    std::vector<std::pair<std::int64_t, std::string>> calls;
    // Set only now, so the earlier saves are not counted, and it receives the old name on a
    // rename.
    b.item_saved = [&](std::int64_t id, const std::string& old) { calls.emplace_back(id, old); };
    // Zero means no unit and is accepted, while an id that matches no unit is refused.
    it.unit = 0;
    it.name = "Hex Bolt";
    b.save_item(it);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].second, "Bolt");
    EXPECT_EQ(rows("SELECT action, name FROM history WHERE kind='Stock Item' ORDER BY id"),
              "Created|Bolt\nAltered|Bolt\nAltered|Bolt\nAltered|Hex Bolt\n");
}

TEST_F(MasterSave, GodownAndCostCentre) {
    Godown g;
    g.name = " Yard ";
    // Negative references are stored as 0, the value for none, and cause no error.
    g.branch = -1;
    g.tender = -5;
    b.save_godown(g);
    EXPECT_EQ(rows("SELECT name, branch, tender FROM godowns WHERE id=" + std::to_string(g.id)), "Yard|0|0\n");

    CostCentre e;
    e.name = "Asha";
    e.employee = true;
    e.joining = 20260401;
    e.designation = "Clerk";
    e.pan = "ABCDE1234F";
    b.save_cost_centre(e);
    EXPECT_EQ(rows("SELECT employee, joining, designation, pan FROM cost_centres WHERE id=" + std::to_string(e.id)),
              "1|20260401|Clerk|ABCDE1234F\n");
    // This look-up trims and ignores case as well.
    EXPECT_EQ(b.cost_centre_by_name(" ASHA")->id, e.id);
}

// ---------------------------------------------------------------------------
// Standard ledgers.

TEST_F(MasterSave, StandardLedgersAreMadeOnceAndOnlyWhereMissing) {
    // A new company has them all but Cess.
    for (const char* name : {"Sales", "Purchase", "CGST", "SGST", "IGST", "Round Off"})
        EXPECT_NE(b.ledger_by_name(name), nullptr) << name;
    EXPECT_EQ(b.ledger_by_name("Cess"), nullptr);
    const std::int64_t n = count("SELECT COUNT(*) FROM ledgers");
    // Making the company already created the standard ledgers, so another run must add nothing.
    b.ensure_tax_ledgers();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), n);

    // A stock item with cess brings the Cess ledger.
    StockItem coal;
    coal.name = "Coal";
    // A cess per quantity on one item is enough to call for the ledger.
    coal.cess_qty = 400;
    b.save_item(coal);
    b.ensure_tax_ledgers();
    const Ledger* cess = b.ledger_by_name("Cess");
    ASSERT_NE(cess, nullptr);
    // Fields filled in on creation are checked along with the group, since the ledger is made
    // without a user entering them.
    EXPECT_EQ(cess->duty_head, "Cess");
    EXPECT_EQ(cess->cess_type, "On Value");
    EXPECT_EQ(cess->tax_type, "GST");
    EXPECT_TRUE(b.ledger_is_under(cess->id, "Duties & Taxes"));

    // Enabled extra lines get their ledgers.
    b.set_meta("inv_freight", "1");
    // Freight and discount are switched on but labour is not, so the last check finds no ledger
    // for labour.
    b.set_meta("inv_discount", "1");
    b.ensure_tax_ledgers();
    EXPECT_TRUE(b.ledger_is_under(b.ledger_by_name("Freight Charges")->id, "Indirect Expenses"));
    EXPECT_TRUE(b.ledger_is_under(b.ledger_by_name("Discount")->id, "Indirect Expenses"));
    EXPECT_EQ(b.ledger_by_name("Labour Charges"), nullptr);
}

TEST(StandardLedgers, SalesLedgerOnlyWhenNoLedgerLiesUnderSalesAccounts) {
    testsupport::TempDir dir;
    const std::string path = dir.str("books.db");
    // A barer company than the shared template, which already has a Sales ledger and could not
    // show this case.
    bt::make_company(path);
    Books b;
    b.open_company(path);
    Group exports;
    exports.name = "Export Sales";
    // The ledger will lie one level below Sales Accounts, so the search must follow sub-groups and
    // not just look at the group itself.
    exports.parent = b.group_id_by_name("Sales Accounts");
    b.save_group(exports);
    Ledger l;
    l.name = "Export Sales A/c";
    l.grp = exports.id;
    b.save_ledger(l);
    b.ensure_tax_ledgers();
    // The export ledger already serves for sales, so no second one is made, while the other
    // standard ledgers are still added.
    EXPECT_EQ(b.ledger_by_name("Sales"), nullptr);
    const Ledger* purchase = b.ledger_by_name("Purchase");
    ASSERT_NE(purchase, nullptr);
    EXPECT_TRUE(purchase->inventory);
    const Ledger* round = b.ledger_by_name("Round Off");
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(round->roundoff);
    EXPECT_EQ(b.ledger_by_name("SGST")->duty_head, "SGST/UTGST");
    // The tax ledger is created with a rate of 0.
    EXPECT_DOUBLE_EQ(b.ledger_by_name("IGST")->gst_rate, 0);
}

}  // namespace
