// How the voucher screen opens (entry mode, date, failures), what it offers
// (F12 options, side keys) and its small keys (F2, Ctrl+R, Ctrl+H).
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

// Opens voucher screens by type, then compares their fields, options and side keys with what is
// expected, before and after a few keys. The fixture adds nothing of its own: each test starts
// from a fresh copy of the template company, so a type or option saved in one test does not reach
// the next. Fields are read through the reference that open returns, so a test reads them before
// it pops that screen.
class ScreenState : public VoucherTest {};

TEST_F(ScreenState, EntryModeFollowsTheBaseAndTheTypesInvoiceMode) {
    struct Case {
        const char* type;
        const char* inv_mode;  // set on the type first when not empty
        int mode;
        bool acct_invoice;
    } cases[] = {
        {"Journal", "", classic::kModeDouble, false},
        {"Sales", "", classic::kModeInvoice, false},
        {"Sales Order", "", classic::kModeInvoice, false},
        {"Stock Journal", "", classic::kModeStockJnl, false},
        {"Physical Stock", "", classic::kModePhysical, false},
        {"Purchase", "Accounting Invoice", classic::kModeInvoice, true},
        {"Credit Note", "As Voucher", classic::kModeDouble, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        if (*c.inv_mode) {
            // A copy is edited, so the new mode reaches the base through save_vtype, which has to
            // run before the screen opens.
            VoucherType t = *b().vtype_by_name(c.type);
            t.inv_mode = c.inv_mode;
            b().save_vtype(t);
        }
        VoucherScreen& s = open(c.type);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.acct_invoice, c.acct_invoice);
        EXPECT_EQ(s.vdate_text, "15-Apr-26");
        app().pop();
    }
    // A single-entry Payment starts with Cash as its account.
    VoucherType p = *b().vtype_by_name("Payment");
    p.single_entry = true;
    b().save_vtype(p);
    VoucherScreen& s = open("Payment");
    EXPECT_EQ(s.mode, classic::kModeSingle);
    EXPECT_EQ(s.account, "Cash");
}

TEST_F(ScreenState, FailedOpeningsShowTheErrorAndGiveTheHelpScreen) {
    const std::size_t depth = h.depth();
    // Both tuples must deduce to one type (const char*, int, const char*) for the braced list to
    // compile; an id written as 0LL would break it.
    for (auto [type, id, message] : {std::tuple{"Nope", 0, "Voucher type not found: Nope"},
                                     std::tuple{"", 999, "Voucher not found"}}) {
        SCOPED_TRACE(message);
        std::unique_ptr<Screen> s = classic::make_voucher_screen(app(), type, id);
        EXPECT_EQ(dynamic_cast<VoucherScreen*>(s.get()), nullptr);
        EXPECT_EQ(h.status(), message);
        EXPECT_TRUE(h.status_error());
    }
    // make_voucher_screen builds a screen without pushing it, so even a failed opening leaves the
    // stack as it was.
    EXPECT_EQ(h.depth(), depth);
}

TEST_F(ScreenState, NewVoucherDateIsKeptInsideThePeriod) {
    // 15-Jun-27 lies past the last day, 31-Mar-27, so the new voucher takes that last day.
    b().working_date = 20270615;  // after the period's end
    EXPECT_EQ(open("Journal").vdate_text, "31-Mar-27");
    // A date handed in wins over the working date when it lies inside the period. The cast is to a
    // reference, so any other kind of screen throws std::bad_cast and fails the test.
    EXPECT_EQ(dynamic_cast<VoucherScreen&>(*classic::make_dated_voucher_screen(app(), "Journal", 20260501)).vdate_text,
              "1-May-26");
}

TEST_F(ScreenState, F12OptionsPerEntryMode) {
    // Joins the option keys in the order offered, each followed by a space, so the expected
    // strings pin the order as well as the set.
    auto keys = [this](const char* type) {
        VoucherScreen& s = open(type);
        std::string out;
        for (const ConfigOption& o : s.config_options()) out += o.key + " ";
        app().pop();
        return out;
    };
    EXPECT_EQ(keys("Journal"), "billdef narr bal negcash skipdate ");
    EXPECT_EQ(keys("Sales"), "ref disc inclrate shipto descr hsnrows billdef vchref narr bal negwarn skipdate ");
    EXPECT_EQ(keys("Stock Journal"), "narr bal negwarn skipdate ");
    EXPECT_EQ(keys("Physical Stock"), "narr bal skipdate ");
    VoucherScreen& s = open("Purchase");
    EXPECT_EQ(s.config_scope(), "voucher.Purchase");
    EXPECT_EQ(s.config_options()[0].caption, "Provide supplier invoice no. and date");
}

TEST_F(ScreenState, F12FormChangesTheLayoutOfTheType) {
    VoucherScreen& s = open("Sales");
    EXPECT_NE(s.column("disc"), nullptr);
    h.press(plat::VK_F12);
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Configuration (F12): Voucher type Sales");
    f->values["disc"] = "No";
    h.ctrl('A');
    // It is the same screen object, so the column must vanish from the open voucher without
    // reopening it.
    ASSERT_EQ(h.top<VoucherScreen>(), &s);
    // The meta key is "cfg." plus the screen's config_scope, "voucher.Sales", plus the option key.
    EXPECT_EQ(b().get_meta("cfg.voucher.Sales.disc"), "No");
    EXPECT_EQ(s.column("disc"), nullptr);
}

TEST_F(ScreenState, SideKeysFollowTheVoucher) {
    VoucherScreen& s = open("Sales");
    // The bar closes each key, so a search for "Ctrl+H|" cannot match a longer name that merely
    // starts with Ctrl+H.
    auto captions = [&s] {
        std::string out;
        for (const KeyButton& k : s.side_keys()) out += k.key + "|";
        return out;
    };
    EXPECT_NE(captions().find("Ctrl+H|"), std::string::npos);
    EXPECT_EQ(captions().find("Alt+D|"), std::string::npos);
    EXPECT_LE(s.side_keys().size(), 20u);
    VoucherScreen& o = open("Sales Order");
    std::string order;
    for (const KeyButton& k : o.side_keys()) order += k.key + "|";
    EXPECT_EQ(order.find("Ctrl+H|"), std::string::npos);
    EXPECT_EQ(order.find("Alt+B|"), std::string::npos);
}

TEST_F(ScreenState, InvoiceModeCyclesOnAnEmptyVoucherOnly) {
    VoucherScreen& s = open("Sales");
    // Starts with the second mode, because a new Sales voucher is already an item invoice; the
    // third press comes round to it again.
    const char* expected[] = {"Accounting Invoice (ledgers with GST)", "As Voucher (Dr/Cr lines)", "Item Invoice"};
    for (const char* m : expected) {
        h.ctrl('H');
        EXPECT_EQ(h.status(), m);
    }
    EXPECT_EQ(s.mode, classic::kModeInvoice);
    EXPECT_FALSE(s.acct_invoice);
    // One item is enough to make the voucher non-empty, and the refused switch must leave it in
    // place.
    s.set_item(0, "Widget");
    h.ctrl('H');
    EXPECT_EQ(h.status(), "Change mode on an empty voucher only");
    EXPECT_EQ(s.items[0].item, "Widget");
}

TEST_F(ScreenState, DateKeyAndRepeatedNarration) {
    VoucherScreen& s = open("Payment");
    h.ctrl('R');
    EXPECT_EQ(h.status(), "No earlier narration for Payment");
    // The missing year is filled in from the period: 20-4 becomes 20-Apr-26. The later 1-5-27 is
    // past 31-Mar-27, so the date before it stays.
    h.script("{F2}20-4{ENTER}");
    EXPECT_EQ(s.vdate_text, "20-Apr-26");
    EXPECT_TRUE(s.dirty);
    h.script("{F2}1-5-27{ENTER}");
    EXPECT_EQ(h.status(), "Date is outside the current period 1-Apr-26 to 31-Mar-27 (Alt+F2 to change)");
    EXPECT_EQ(s.vdate_text, "20-Apr-26");

    s.narration = "Rent for April";
    s.lines = {};
    classic::AcctRow r;
    r.ledger = "Rent";
    r.amount = "10.00";
    s.lines.push_back(r);
    // The rows were set directly and not typed, so the screen has to be rebuilt around them before
    // Ctrl+A.
    s.rebuild();
    h.ctrl('A');
    ASSERT_EQ(vouchers(), 1) << s.error;
    // The voucher just saved is now the earlier Payment whose narration can be repeated; at the
    // top of the test there was none.
    h.ctrl('R');
    EXPECT_EQ(h.status(), "Narration repeated");
    EXPECT_EQ(s.narration, "Rent for April");
}

}  // namespace
}  // namespace vt
