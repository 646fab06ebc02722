// Tender partners: the stored list and its lenient reading, the checks of a
// save and that a refused save writes nothing, the partners' ledgers (one
// ledger per partner, never a ledger outside "Tender Partners"), the right
// to save, the masters in memory after a rolled-back save, and the basis.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dims/tender.h"
#include "tests/dims/dtenders_fixture.h"

namespace {

using dtt::TenderCompany;
using Partners = std::vector<dims::TenderPartner>;

// Saves partner lists for a tender and checks what reaches the stored text, the ledgers and the
// masters held in memory. dims::save_partners works on the caller's list, filling in names and
// ledger ids, and stores one text under "tp." and the tender's id; dims::load_partners turns that
// text back into partners. A save touches both the database and the masters in memory, so the
// tests of failing saves look at both. The sharing basis is kept apart, under "tp.basis." and the
// same id.
class TenderPartnersTest : public TenderCompany {};

// Follows one list through save, load, rename, rounding and clearing; the steps build on each
// other, so their order matters.
TEST_F(TenderPartnersTest, SavedListIsStoredAndReadBackWithItsLedgers) {
    // Bala is given shares of 10 on purpose: they must be dropped and not counted, as the other
    // two already make 100.
    Partners ps = give(road, {partner("  Asha ", 60, 50), partner("Bala", 10, 10, true, 2500000),
                              partner("Chetan", 40, 50)});
    ASSERT_EQ(ps.size(), 3u);
    // The name is trimmed and the tender's name is added in brackets, which keeps the ledgers of
    // partners in different tenders apart.
    EXPECT_EQ(ps[0].name, "Asha (Road Work)");
    EXPECT_EQ(ps[1].profit_pct, 0);  // a salary-only partner keeps no share
    EXPECT_EQ(ps[1].loss_pct, 0);
    const std::string a = std::to_string(ps[0].ledger), s = std::to_string(ps[1].ledger),
                      c = std::to_string(ps[2].ledger);
    // A record is ledger, profit, loss, salary-only flag and monthly salary in paise, split by
    // "|", with ";" between records.
    EXPECT_EQ(meta("tp." + std::to_string(road)), a + "|60|50|0|0;" + s + "|0|0|1|2500000;" + c + "|40|50|0|0");
    for (const auto& p : ps) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(b.ledger_is_under(p.ledger, "Tender Partners"));
        EXPECT_TRUE(b.ledger_is_under(p.ledger, "Capital Account"));
    }
    // The group made for partners must take over the nature of Capital Account.
    EXPECT_EQ(b.group_by_id(b.ledger_by_id(ps[0].ledger)->grp)->nature, b.group_by_name("Capital Account")->nature);

    const Partners back = dims::load_partners(b, road);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].name, "Chetan (Road Work)");
    EXPECT_EQ(back[1].salary_month, 2500000);
    EXPECT_TRUE(back[1].salary_only);

    // A partner whose name differs from his ledger's renames the ledger.
    Partners renamed = back;
    // This partner already has a ledger, so the name is used as given and the tender's name is not
    // added a second time.
    renamed[0].name = "Asha Devi (Road Work)";
    dims::save_partners(b, road, renamed);
    EXPECT_EQ(b.ledger_name(back[0].ledger), "Asha Devi (Road Work)");
    // Two saves have had three partners so far, the first one and the rename, and each leaves a
    // row in the history.
    EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Tender' AND action='Partners' AND info='3 partners'"),
              2);

    // Six significant digits are kept.
    Partners thirds = give(road, {partner("P", 33.333333, 33.333333), partner("Q", 66.666667, 66.666667)});
    // 33.333333 is stored as 33.3333 and 66.666667 as 66.6667, which still add up to 100. The
    // comparison can be exact because both sides come from the same decimal text.
    EXPECT_EQ(dims::load_partners(b, road)[0].profit_pct, 33.3333);
    // An empty list stores the empty text.
    give(road, {});
    EXPECT_EQ(meta("tp." + std::to_string(road)), "");
    EXPECT_TRUE(dims::load_partners(b, road).empty());
}

// Writes the stored text directly, past the checks of a save, to fix how short, odd or outdated
// records are read.
TEST_F(TenderPartnersTest, StoredTextIsReadLeniently) {
    // The ledger is not under Tender Partners, yet its records are read: loading asks only that
    // the ledger exists.
    const std::int64_t id = ledger("Old Partner", "Capital Account");
    const std::string l = std::to_string(id);
    struct Case {
        const char* name;
        std::string stored;
        std::size_t count;
        double profit, loss;
        bool salary_only;
        std::int64_t salary;
    };
    // Fields are read by position. With "|60" alone the loss takes the profit's 60, but a loss
    // that is present and unreadable, such as "x", gives 0 instead. A flag of "11" is not "1", so
    // that partner is not salary-only although his salary of 900 is kept.
    const Case cases[] = {
        {"two fields: the loss follows the profit", l + "|60", 1, 60, 60, false, 0},
        {"one field: no shares", l, 1, 0, 0, false, 0},
        {"a share that is no number reads 0", l + "|abc|x|0|0", 1, 0, 0, false, 0},
        {"leading blanks and a sign", " +" + l + "| 12.5|7", 1, 12.5, 7, false, 0},
        {"the flag is exactly 1", l + "|0|0|11|900", 1, 0, 0, false, 900},
        {"further fields ignored", l + "|0|0|1|900|zz|yy", 1, 0, 0, true, 900},
        {"a final separator makes no record", l + "|50|50|0|0;", 1, 50, 50, false, 0},
        {"a deleted ledger drops its record", "987654|50;" + l + "|50", 1, 50, 50, false, 0},
        {"nothing stored", "", 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.set_meta("tp." + std::to_string(road), c.stored);
        const Partners ps = dims::load_partners(b, road);
        ASSERT_EQ(ps.size(), c.count);
        // An empty list has no first partner to compare.
        if (c.count == 0) continue;
        EXPECT_EQ(ps[0].ledger, id);
        EXPECT_EQ(ps[0].name, "Old Partner");
        EXPECT_EQ(ps[0].profit_pct, c.profit);
        EXPECT_EQ(ps[0].loss_pct, c.loss);
        EXPECT_EQ(ps[0].salary_only, c.salary_only);
        EXPECT_EQ(ps[0].salary_month, c.salary);
    }
}

// Each list must fail with its own message and leave stored lists, ledgers and groups as they
// were, in the database and in memory.
TEST_F(TenderPartnersTest, RefusedSavesWriteNothing) {
    // Has exactly the name a new partner "Ravi" of this tender would get, for the row where that
    // name is taken by a party.
    ledger("Ravi (Road Work)", "Sundry Debtors");
    const std::int64_t north = branch("North");
    const std::int64_t old_partner = ledger("Old Partner", "Capital Account");
    struct Case {
        const char* name;
        std::int64_t tender;
        Partners partners;
        std::string message;
    };
    // Some rows break two rules to fix the order of the checks. The salary of -1 is reported as
    // negative, not as missing, and a list with profit 100 and loss 90 gets past the profit test
    // first. Names are compared after trimming and without regard to case, so " asha " repeats
    // "Asha". Two rows on the same ledger id also clash, even with no names given.
    const std::vector<Case> cases = {
        {"not a tender", north, {partner("A", 100, 100)}, "Choose the tender"},
        {"a partner without a name", road, {partner(" \t", 100, 100)}, "Every partner needs a name"},
        {"a negative salary before the salary-only test",
         road,
         {partner("A", 100, 100), partner("S", 0, 0, true, -1)},
         "Shares and salary cannot be negative"},
        {"a salary-only partner without salary",
         road,
         {partner("A", 100, 100), partner("S", 5, 5, true, 0)},
         "S: a salary-only partner needs his monthly salary"},
        {"three of 33.3", road, {partner("A", 33.3, 33.3), partner("B", 33.3, 33.3), partner("C", 33.3, 33.3)},
         "The profit shares add up to 99.9%, not 100%"},
        {"the loss is tested after the profit", road, {partner("A", 70, 50), partner("B", 30, 40)},
         "The loss shares add up to 90%, not 100%"},
        {"two partners of one name", road, {partner("Asha", 50, 50), partner(" asha ", 50, 50)},
         "Partner asha (Road Work) is given twice"},
        {"two rows on one ledger",
         road,
         {partner("", 50, 50, false, 0, old_partner), partner("", 50, 50, false, 0, old_partner)},
         "Partner Old Partner is given twice"},
        {"a new partner whose name belongs to a party",
         road,
         {partner("Ravi", 100, 100)},
         "A ledger named Ravi (Road Work) exists outside Tender Partners - give the partner another name"},
        {"a ledger id that names no ledger",
         road,
         {partner("Ghost", 100, 100, false, 0, 987654)},
         "Partner Ghost has no ledger any more"},
    };
    const std::int64_t ledgers = count("SELECT COUNT(*) FROM ledgers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A save may change the list it is given, so it gets a copy of the constant case.
        Partners ps = c.partners;
        EXPECT_EQ(error_of([&] { dims::save_partners(b, c.tender, ps); }), c.message);
        EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'tp.%'"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
        EXPECT_EQ(b.group_by_name("Tender Partners"), nullptr);
        // The ledgers in memory must match the table's count, or later lookups would find ledgers
        // that were never kept.
        EXPECT_EQ(b.ledgers.size(), static_cast<std::size_t>(ledgers));
    }
    // Shares of 33.33, 33.33 and 33.34 pass; a sharing partner with 0 % of
    // both still counts as sharing.
    EXPECT_EQ(error_of([&] {
                  // 33.33 + 33.33 + 33.34 = 100, and the partner with 0 % changes neither sum.
                  give(road, {partner("A", 33.33, 33.33), partner("B", 33.33, 33.33), partner("C", 33.34, 33.34),
                              partner("Z", 0, 0)});
              }),
              "");
    EXPECT_EQ(error_of([&] { give(road, {partner("S", 0, 0, true, 100)}); }), "");  // salary-only only: no sums
}

// A new partner comes with no ledger id, so his ledger is looked up by the full name. One inside
// the group is taken over and one outside it is refused.
TEST_F(TenderPartnersTest, NewPartnerTakesOnlyATenderPartnersLedger) {
    give(road, {partner("Asha", 100, 100)});
    // The group exists only because the save above made it; before a first partner there would be
    // nothing to find.
    const std::int64_t group = b.group_id_by_name("Tender Partners");
    Ledger kept;
    kept.name = "Gopal (Road Work)";
    kept.grp = group;
    const std::int64_t gopal = b.save_ledger(kept);
    const Partners ps = give(road, {partner("Gopal", 100, 100)});
    EXPECT_EQ(ps[0].ledger, gopal);
    // Under an alias outside the group: refused as well.
    Ledger aliased;
    aliased.name = "Mehta Traders";
    // The alias, not the name, matches the new partner "Mehta". The refusal then quotes the
    // ledger's own name, Mehta Traders.
    aliased.alias = "Mehta (Road Work)";
    aliased.grp = b.group_id_by_name("Sundry Creditors");
    b.save_ledger(aliased);
    Partners mehta = {partner("Mehta", 100, 100)};
    EXPECT_EQ(error_of([&] { dims::save_partners(b, road, mehta); }),
              "A ledger named Mehta Traders exists outside Tender Partners - give the partner another name");
}

// Checks that the right is asked for by the save itself, not only when a ledger has to be made or
// renamed.
TEST_F(TenderPartnersTest, SavingNeedsTheRightToManageMasters) {
    // The ledgers exist already: a change of shares alone saves no master,
    // and must still be refused.
    Partners ps = give(road, {partner("Asha", 50, 50), partner("Bala", 50, 50)});
    const std::string stored = meta("tp." + std::to_string(road));
    // Refuses this one right and lets the others pass, so the message can only come from the check
    // for managing masters.
    b.rights_check = [](const std::string& right) {
        if (right == "manage_masters") throw std::runtime_error("Masters are closed to you");
    };
    ps[0].profit_pct = 70;
    ps[1].profit_pct = 30;
    EXPECT_EQ(error_of([&] { dims::save_partners(b, road, ps); }), "Masters are closed to you");
    Partners fresh = {partner("Chetan", 100, 100)};
    EXPECT_EQ(error_of([&] { dims::save_partners(b, road, fresh); }), "Masters are closed to you");
    EXPECT_EQ(error_of([&] { dims::set_tender_basis(b, road, "GST as cost"); }), "Masters are closed to you");
    b.rights_check = nullptr;
    // The list from before the refusals must still be there in full, with the shares at 50 and 50.
    EXPECT_EQ(meta("tp." + std::to_string(road)), stored);
    EXPECT_EQ(meta("tp.basis." + std::to_string(road)), "");
}

TEST_F(TenderPartnersTest, RolledBackSaveLeavesNoMasterInMemory) {
    // The first partner makes the group and his ledger; renaming the second
    // onto a party's name fails inside the savepoint.
    const std::int64_t old_partner = ledger("Old Partner", "Capital Account");
    Partners ps = {partner("Sunil", 50, 50), partner("Ravi Stores", 50, 50, false, 0, old_partner)};
    // Only the fact of an error is tested, not its wording.
    EXPECT_NE(error_of([&] { dims::save_partners(b, road, ps); }), "");
    EXPECT_EQ(b.group_by_name("Tender Partners"), nullptr);
    // Sunil's ledger had been made before the second partner failed, so memory must lose it too,
    // as the table does below.
    EXPECT_EQ(b.ledger_by_name("Sunil (Road Work)"), nullptr);
    EXPECT_EQ(b.ledger_name(old_partner), "Old Partner");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Sunil (Road Work)'"), 0);
    EXPECT_EQ(meta("tp." + std::to_string(road)), "");
}

// A tender with no stored basis reads as "Books". The choice is matched with its case, and a
// refused one leaves the earlier choice in force.
TEST_F(TenderPartnersTest, SharingBasis) {
    EXPECT_EQ(dims::tender_basis(b, road), "Books");
    dims::set_tender_basis(b, road, "GST as cost");
    EXPECT_EQ(dims::tender_basis(b, road), "GST as cost");
    EXPECT_EQ(error_of([&] { dims::set_tender_basis(b, road, "gst as cost"); }), "Books or GST as cost");
    EXPECT_EQ(dims::tender_basis(b, road), "GST as cost");
}

}  // namespace
