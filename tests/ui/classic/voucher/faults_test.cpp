// Failures and marks that must never lose or double what the user entered:
// a failure after the save, the optional and post-dated marks, the type
// switch, the bill-wise and cost-centre pop-ups, the consignee GSTIN, keys
// typed before the first frame or across a resize.
#include <cstdlib>

#include "app/keyscript.h"
#include "app/utf16.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

// Drives the voucher screen through the fixture's harness with key scripts and single keys, then
// checks both the open screen's state and the vouchers that reached the database. Settings,
// masters or triggers a test depends on are put in place before its screen is opened. Ctrl+A
// accepts whatever is on top, so an open pop-up takes the first press and the voucher itself the
// next. Amounts on the screen are text such as 1,000.00, while stored ones are whole hundredths
// with debits positive and credits negative.
class Faults : public VoucherTest {};

TEST_F(Faults, AFailureAfterTheSaveIsAWarningAndNeverASecondInsert) {
    // Remembering the last voucher type fails once the voucher is stored.
    db::exec_sql(b().db,
                 "CREATE TRIGGER no_last BEFORE INSERT ON meta WHEN NEW.key LIKE 'cfg.last_vtype.%' "
                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    // The reference stays in use after the save, because the same screen object is expected to go
    // on with a fresh voucher.
    VoucherScreen& s = open("Payment");
    h.script("{ENTER}{ENTER}Rent{ENTER}400{ENTER}^a");
    EXPECT_EQ(vouchers(), 1);
    EXPECT_NE(h.status().find("Saved Payment No. 1"), std::string::npos) << h.status();
    EXPECT_NE(h.status().find("WARNING"), std::string::npos);
    EXPECT_TRUE(h.status_error());
    // The screen now holds an empty new voucher, so two more accepts must store nothing and the
    // count stays at 1.
    h.ctrl('A');
    h.ctrl('A');
    EXPECT_EQ(vouchers(), 1);
    EXPECT_EQ(s.voucher.id, 0);  // the screen moved on to the next voucher

    // The same failure while altering: the voucher is altered once, the screen closes.
    open("", last_id());
    // Accepting an existing voucher must update it in place: the count stays at 1 and the status
    // says Altered, not Saved.
    h.ctrl('A');
    EXPECT_EQ(vouchers(), 1);
    EXPECT_NE(h.status().find("Altered Payment No. 1"), std::string::npos) << h.status();
}

TEST_F(Faults, OptionalAndPostDatedMarksAreUnsavedChanges) {
    for (char letter : {'L', 'T'}) {
        SCOPED_TRACE(letter);
        VoucherScreen& s = open("Journal");
        // The mark is the only change made, so the dirty flag and the question on Escape can come
        // from nothing else.
        h.ctrl(letter);
        EXPECT_TRUE(s.dirty);
        EXPECT_NE(s.title().find(letter == 'L' ? "(Optional)" : "(Post-dated)"), std::string::npos);
        h.press(plat::VK_ESCAPE);
        ASSERT_NE(h.top<ConfirmBox>(), nullptr);
        EXPECT_EQ(h.top<ConfirmBox>()->question, "Quit without saving?");
        // Answering yes closes the voucher as well as the question, so the second letter starts
        // without a leftover screen.
        h.type("y");
        EXPECT_EQ(h.top<VoucherScreen>(), nullptr);
    }
}

TEST_F(Faults, TypeSwitchCarriesTheLinesAndReplacesTheScreen) {
    open("Payment");
    h.script("{ENTER}{ENTER}Rent{ENTER}1000{ENTER}Wages{ENTER}500{ENTER}");
    // Taken before the switch: an equal depth afterwards shows that the new screen took the old
    // one's place instead of being stacked on it.
    const std::size_t depth = h.depth();
    h.press(plat::VK_F7);
    auto* j = h.top<VoucherScreen>();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->base, "Journal");
    EXPECT_EQ(h.depth(), depth);
    EXPECT_TRUE(j->dirty);
    // Guards the three indexed reads below; further lines are allowed.
    ASSERT_GE(j->lines.size(), 3u);
    EXPECT_EQ(j->lines[0].side + j->lines[0].ledger + j->lines[0].amount, "DrRent1,000.00");
    EXPECT_EQ(j->lines[1].side + j->lines[1].ledger + j->lines[1].amount, "DrWages500.00");
    // The payment's cash side was never typed as a line. In the journal it becomes an explicit
    // credit of the total, 1,000.00 + 500.00 = 1,500.00.
    EXPECT_EQ(j->lines[2].side + j->lines[2].ledger + j->lines[2].amount, "CrCash1,500.00");
    h.ctrl('A');
    EXPECT_EQ(vouchers(), 1) << j->error;

    // A saved voucher keeps its identity and gets its own number back.
    app().pop();
    open("", last_id());
    // The saved voucher is a Journal by now, so F5 moves it to a foreign type and F7 brings it
    // home. Only the return restores number 1 and clears the dirty flag.
    h.press(plat::VK_F5);
    auto* p = h.top<VoucherScreen>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->base, "Payment");
    EXPECT_TRUE(p->altering);
    EXPECT_TRUE(p->dirty);
    h.press(plat::VK_F7);
    // Fetched again because a type switch puts a new screen on top; the pointer from before F7
    // must not be used.
    p = h.top<VoucherScreen>();
    EXPECT_EQ(h.status(), "Back to the voucher's own type");
    EXPECT_EQ(p->number, "1");
    EXPECT_FALSE(p->dirty);
}

TEST_F(Faults, TypeSwitchToABaseWithoutATypeKeepsTheScreen) {
    db::exec_sql(b().db, "UPDATE vtypes SET active=0 WHERE base='Contra'");
    // The UPDATE went straight to the database, so the masters are loaded again for the book to
    // see that Contra has no active type.
    b().load_masters();
    VoucherScreen& s = open("Payment");
    h.script("{ENTER}{ENTER}Rent{ENTER}1000{ENTER}");
    h.press(plat::VK_F4);
    // Comparing addresses proves that this is the very same screen, not a new one filled with the
    // same lines.
    EXPECT_EQ(h.top<VoucherScreen>(), &s);
    EXPECT_EQ(h.status(), "No active voucher type of type Contra");
    EXPECT_EQ(s.lines[0].ledger, "Rent");
}

TEST_F(Faults, ReceiptSettlesTheOldestBillsFirstWithDefaults) {
    // Two sales bills to Ravi Traders: 10,000.00 (older) and 8,000.00.
    int day = 20260410;
    // The date takes the value before day++ and the bill name the one after it: the first bill is
    // S1 dated 20260410, the second S2 dated 20260411. The dates make S1 the older bill.
    for (std::int64_t amount : {1000000, 800000}) {
        Voucher v;
        v.vtype = b().vtype_by_name("Sales")->id;
        v.date = day++;
        v.party = id_of("Ravi Traders");
        ::Entry p;
        p.ledger = v.party;
        p.amount = amount;
        p.bills.push_back({0, "New Ref", "S" + std::to_string(day - 20260410), 0, amount});
        ::Entry sl;
        sl.ledger = id_of("Sales");
        // The opposite sign of the party's entry, so that the two entries of the voucher add up to
        // zero.
        sl.amount = -amount;
        v.entries = {p, sl};
        b().save_voucher(v);
    }
    ASSERT_EQ(vouchers(), 2);
    // With this setting the script can go from the amount straight to Ctrl+A, with no keys for a
    // bill-wise pop-up.
    b().set_meta("cfg.voucher.Receipt.billdef", "Yes");
    VoucherScreen& s = open("Receipt");
    h.script("{ENTER}{ENTER}Ravi Traders{ENTER}15,000{ENTER}^a");
    ASSERT_EQ(vouchers(), 3) << s.error;
    const Voucher v = last();
    ASSERT_EQ(v.entries.size(), 2u);
    const std::vector<BillAlloc>& bills = v.entries[0].bills;
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].kind + " " + bills[0].name, "Agst Ref S1");
    // 15,000.00 pays S1 in full with 10,000.00 and leaves 5,000.00 for S2, which stays partly
    // open. Both are negative because a receipt credits the party.
    EXPECT_EQ(bills[0].amount, -1000000);
    EXPECT_EQ(bills[1].kind + " " + bills[1].name, "Agst Ref S2");
    EXPECT_EQ(bills[1].amount, -500000);
}

TEST_F(Faults, BillWisePopUpChecksTheRows) {
    VoucherScreen& s = open("Journal");
    h.script("{ENTER}{ENTER}Supplier Co{ENTER}1000{ENTER}");
    auto* g = h.top<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Bill-wise Details for: Supplier Co   (1,000.00 Dr)");
    ASSERT_EQ(g->rows.size(), 2u);  // the proposal and the empty row the grid keeps
    EXPECT_EQ(g->rows[0].at("type"), "New Ref");
    // The rows are set directly instead of typed. 600.00 Dr less 400.00 Cr nets to 200.00 Dr,
    // which the footer shows and which falls short of the 1,000.00 needed.
    g->rows[0]["amt"] = "600.00";
    g->rows[1] = {{"type", "New Ref"}, {"name", "B2"}, {"amt", "400.00"}, {"side", "Cr"}};
    EXPECT_EQ(g->footer(), "Allocated 200.00 Dr  of  1,000.00 Dr");
    h.ctrl('A');
    EXPECT_EQ(g->error, "Allocate the full amount: 1,000.00");
    // Back on Dr the rows add up to 1,000.00, so the amount check passes and the name of blanks is
    // the only thing left to refuse.
    g->rows[1]["side"] = "Dr";
    g->rows[1]["name"] = "  ";
    g->rebuild();
    h.ctrl('A');
    EXPECT_EQ(g->error, "Enter a bill name");
    g->rows[1]["name"] = "B2";
    g->rebuild();
    h.ctrl('A');
    // The pop-up closes only once the amounts and the names are both right; until then g stays
    // valid and carries the error.
    ASSERT_EQ(h.top<VoucherScreen>(), &s);
    EXPECT_TRUE(s.lines[0].bills_set);
    ASSERT_EQ(s.lines[0].bills.size(), 2u);
    EXPECT_EQ(s.lines[0].bills[1].amount, 40000);
}

TEST_F(Faults, PartyBillOfAnInvoiceIsProposedAsANewBill) {
    Ledger ravi = *b().ledger_by_name("Ravi Traders");
    // The credit period sets the proposed due date: 30 days from 15-Apr-26 is 15-May-26.
    ravi.credit_days = 30;
    b().save_ledger(ravi);
    VoucherScreen& s = open("Sales");
    h.script("{ENTER}{ENTER}{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}Widget{ENTER}1{ENTER}{ENTER}100{ENTER}");
    h.alt('B');
    auto* g = h.top<GridPopup>();
    ASSERT_NE(g, nullptr);
    // One Widget at 100.00 with 18 % tax makes 118.00, so the bill covers the invoice total and
    // not just the goods.
    EXPECT_EQ(g->title_text, "Bill-wise Details for: Ravi Traders   (118.00 Dr)");
    EXPECT_EQ(g->cell_text(0, "type") + "|" + g->cell_text(0, "name") + "|" + g->cell_text(0, "due") + "|" +
                  g->cell_text(0, "amt") + "|" + g->cell_text(0, "side"),
              "New Ref|1|15-May-26|118.00|Dr");
    // This accept only closes the pop-up and keeps its bills on the screen; the second one below
    // saves the voucher.
    h.ctrl('A');
    ASSERT_EQ(h.top<VoucherScreen>(), &s);
    EXPECT_TRUE(s.party_bills_set);
    h.ctrl('A');
    ASSERT_EQ(vouchers(), 1) << s.error;
    const Voucher v = last();
    const std::vector<BillAlloc>& bills = v.entries[0].bills;
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].due, 20260515);
    EXPECT_EQ(bills[0].amount, 11800);
}

TEST_F(Faults, CostCentrePopUpFillsTheRemainder) {
    // Cost centres have to be switched on before the line is entered, or the amount would not
    // bring up the allocation pop-up.
    b().set_meta("f_costcentre", "1");
    VoucherScreen& s = open("Payment");
    h.script("{ENTER}{ENTER}Office Expenses{ENTER}1000{ENTER}");
    auto* g = h.top<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Cost Centre Allocations for: Office Expenses  (1,000.00)");
    h.script("Jaipur{ENTER}");
    // The first centre is offered the whole amount. Typing 600 over it leaves 1,000.00 - 600.00 =
    // 400.00, which the next centre is offered.
    EXPECT_EQ(g->cell_text(0, "amt"), "1,000.00");
    h.script("600{ENTER}Ajmer{ENTER}");
    EXPECT_EQ(g->cell_text(1, "amt"), "400.00");
    EXPECT_EQ(g->footer(), "Allocated 1,000.00 of 1,000.00");
    h.ctrl('A');
    ASSERT_EQ(h.top<VoucherScreen>(), &s);
    ASSERT_EQ(s.lines[0].ccs.size(), 2u);
    h.ctrl('A');
    ASSERT_EQ(vouchers(), 1) << s.error;
    const Voucher v = last();
    // 60000 + 40000 hundredths; the split must add up to the line's full 1,000.00.
    EXPECT_EQ(v.entries[0].cc[0].amount + v.entries[0].cc[1].amount, 100000);
}

TEST_F(Faults, ConsigneeAndOperatorGstinsAreChecked) {
    VoucherScreen& s = open("Sales");
    // The phrase is matched whatever its case and means no separate consignee, so the name stays
    // empty.
    s.set_consignee("same AS party");
    EXPECT_EQ(s.ship_name, "");
    // A ledger is found whatever the case typed, and its stored spelling and state are taken over.
    s.set_consignee("delhi stores");
    EXPECT_EQ(s.ship_name, "Delhi Stores");
    EXPECT_EQ(s.ship_state, "Delhi");
    h.alt('S');
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Ship To (consignee): Delhi Stores");
    // Surrounding blanks and small letters are accepted and normalised before the number is kept.
    f->values["gstin"] = " 27aapfu0939f1zv ";
    h.ctrl('A');
    ASSERT_EQ(h.top<VoucherScreen>(), &s);
    EXPECT_EQ(s.ship_gstin, "27AAPFU0939F1ZV");
    h.alt('S');
    f = h.top<FormEditor>();
    // Only the last character, the check digit, differs from the valid number, so length and
    // pattern cannot be what refuses it.
    f->values["gstin"] = "27AAPFU0939F1ZW";
    h.ctrl('A');
    EXPECT_EQ(f->error, "GSTIN is invalid (check digit mismatch)");

    EXPECT_NO_THROW(s.set_eco_gstin("27 AAPFU 0939F1ZV"));
    EXPECT_EQ(s.eco_gstin, "27AAPFU0939F1ZV");
    // Blanks inside the number are dropped, but a hyphen is not; the next number is one character
    // short of 15. An empty text is allowed and clears the field.
    EXPECT_THROW(s.set_eco_gstin("27AAPFU-0939F1ZV"), std::runtime_error);
    EXPECT_THROW(s.set_eco_gstin("27AAPFU0939F1Z"), std::runtime_error);
    EXPECT_NO_THROW(s.set_eco_gstin(""));
    EXPECT_EQ(s.eco_gstin, "");
}

// A quick typist's keys (or a scanner's, or a key script's) may reach a new
// voucher before its first frame; the first frame lays the fields out for the
// window and must keep what was typed, in the field it was typed into, with
// its caret. A window resized in the middle of a field keeps it the same way.
TEST_F(Faults, KeysTypedBeforeTheFirstFrameOrAcrossAResizeAreKept) {
    ledger("Kiran Textiles", "Sundry Creditors");
    // Each case splits its keys around a frame, so the result is right only if text and caret both
    // survive. In the fourth, five steps left from the end of "Kiran Tetiles" put the caret before
    // "tiles", and the x typed after the frame makes it "Kiran Textiles"; a caret reset to the end
    // would give an unknown name.
    const struct {
        const char* name;
        const char* before;  // sent together, with no frame between them
        const char* edit;    // the current field's text after the frame
        const char* after;   // typed after the frame, then Ctrl+A
        std::int64_t amount;
        const char* narration;
        bool resize;  // a frame first, then the keys, then the window resized
    } cases[] = {
        {"party, amount and narration at once", "{ENTER}{ENTER}Kiran Textiles{ENTER}400{ENTER}{ENTER}Paid for March",
         "Paid for March", "", 40000, "Paid for March", false},
        {"half a party name, finished after the frame", "{ENTER}{ENTER}Kir", "Kir",
         "an Textiles{ENTER}250{ENTER}{ENTER}Rent for May", 25000, "Rent for May", false},
        {"half an amount", "{ENTER}{ENTER}Kiran Textiles{ENTER}12", "12", "5{ENTER}{ENTER}Cash", 12500, "Cash",
         false},
        {"the caret moved back inside the name", "{ENTER}{ENTER}Kiran Tetiles{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}",
         "Kiran Tetiles", "x{ENTER}75{ENTER}", 7500, "", false},
        {"the window resized in the middle of the narration",
         "{ENTER}{ENTER}Kiran Textiles{ENTER}90{ENTER}{ENTER}Paid in ca", "Paid in ca", "sh", 9000, "Paid in cash",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the window back to one size for every case, as the resize case leaves it at 900 x
        // 600.
        h.platform().resize(1280, 800);
        h.pump();
        // Vouchers pile up over the cases, so each one is checked against the count at its own
        // start.
        const std::int64_t before = vouchers();
        // Pushed without asking for a frame, so the keys below meet a screen not yet laid out,
        // except in the resize case.
        app().push(classic::make_voucher_screen(app(), "Payment", 0));
        if (c.resize) h.repaint();
        std::vector<Key> ks;
        parse_key_script(to_wide(c.before), ks, nullptr);
        h.keys(ks);  // one frame, after all of them
        if (c.resize) {
            h.platform().resize(900, 600);
            h.pump();
        }
        auto* s = h.top<VoucherScreen>();
        ASSERT_NE(s, nullptr);
        // Checked before the remaining keys are sent, so lost text shows up here and not as a
        // wrong voucher later.
        EXPECT_EQ(to_utf8(s->edit), c.edit);
        h.script(c.after);
        h.ctrl('A');
        ASSERT_EQ(vouchers(), before + 1) << h.status() << " / " << s->error;
        const Voucher v = last();
        // Only the size of the amount matters here, not which side it is on: "12" and then "5"
        // must store 125.00, that is 12500.
        EXPECT_EQ(std::llabs(on(v, "Kiran Textiles")), c.amount);
        EXPECT_EQ(v.narration, c.narration);
        while (h.depth() > 1) app().pop();
    }
}

}  // namespace
}  // namespace vt
