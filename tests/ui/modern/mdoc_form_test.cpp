// The quick document form driven through the App: a sale with lines and
// payments saved and read back, the refusals that keep the form open with
// everything typed (strict numbers and amounts among them), numbering in the
// prefix's series, the referrer list inside the save's savepoint, rights,
// view mode keys and the pick lists built once per form.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/db.h"
#include "quick/load.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "tests/ui/modern/modern_fixture.h"

namespace mdoc_test {
namespace {

using mui::DocForm;

TEST_F(DocForms, SaleWithLinesAndPaymentsIsSavedAndReadBack) {
    DocForm& f = open();
    EXPECT_EQ(f.title_text, "Sale Invoice - New");
    EXPECT_EQ(f.kit.find("number")->label, "Invoice No.  (auto)");
    EXPECT_TRUE(f.kit.find("number")->read_only);
    fill_sale();
    EXPECT_EQ(f.kit.value(line_key("p", 0)), "100");  // the item's sale price
    EXPECT_EQ(f.kit.value(line_key("q", 1)), "1");
    EXPECT_EQ(f.item_rows.size(), 3u);  // an empty line stays at the end
    EXPECT_EQ(f.pay_rows.size(), 2u);
    // 2 x 100 + 18 % and 50 + 12 % = 236 + 56
    EXPECT_EQ(f.totals.total, 29200);
    EXPECT_EQ(f.totals.paid, 10000);
    EXPECT_EQ(f.totals.pending, 19200);
    EXPECT_EQ(f.kit.find(pay_key("pa", 1))->placeholder, "pending 192.00");
    EXPECT_EQ(f.kit.value("phone"), "9876543210");
    h.ctrl('A');
    ASSERT_FALSE(form()) << f.kit.error;
    EXPECT_EQ(h.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(h.app().last_entry_date, 0);  // the default date is not remembered

    const auto ids = db::query_int(books().db, "SELECT MIN(id) FROM vouchers");
    const quick::Doc d = quick::load_doc(books(), ids);
    EXPECT_EQ(d.party, ravi_id);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].item, case_id);
    EXPECT_DOUBLE_EQ(d.lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(d.lines[0].rate, 100);
    ASSERT_EQ(d.payments.size(), 1u);
    EXPECT_EQ(d.payments[0].mode, "Cash");
    EXPECT_EQ(d.payments[0].amount, 10000);

    // Opened again: view mode, the lines and the payment as saved.
    DocForm& again = open(quick::kSale, ids);
    EXPECT_TRUE(again.kit.view);
    EXPECT_EQ(again.title_text, "Sale Invoice");
    EXPECT_EQ(again.kit.value("party"), "Ravi Traders");
    EXPECT_EQ(again.kit.value(mui::row_key("i", again.item_rows[1])), "USB Cable");
    EXPECT_EQ(again.kit.value(mui::row_key("pa", again.pay_rows[0])), "100");
    EXPECT_TRUE(h.drawn_text_contains("Delete"));
    EXPECT_FALSE(h.drawn_text_contains("Save & New"));
}

TEST_F(DocForms, RefusalsKeepTheFormOpenAndSaveNothing) {
    struct Case {
        const char* name;
        std::function<void(DocForms&)> fill;
        const char* error;
        const char* focus;  // where the focus goes; empty: not looked at
    } cases[] = {
        {"no item", [](DocForms& t) { t.put("party", "Ravi Traders"); }, "Add at least one item", ""},
        {"a quantity that does not read",
         [](DocForms& t) {
             t.sale_line();
             t.form()->kit.find(t.line_key("q", 0))->text = "2x";
         },
         "Not a number: 2x", "q"},
        {"a price that does not read",
         [](DocForms& t) {
             t.sale_line();
             t.form()->kit.find(t.line_key("p", 0))->text = "1e3";
         },
         "Not a number: 1e3", "p"},
        {"a payment that does not read",
         [](DocForms& t) {
             t.sale_line();
             t.put(t.pay_key("pm", 0), "Cash");
             t.form()->kit.find(t.pay_key("pa", 0))->text = "ten";
         },
         "Not an amount: ten", "pa"},
        {"a price of 0",
         [](DocForms& t) {
             t.sale_line();
             t.put(t.line_key("p", 0), "0");
         },
         "The price of Phone Case is 0 - type the price (0-price / gift items: allow them in F12)", ""},
        {"a payment beyond ten lakh crore",
         [](DocForms& t) {
             t.sale_line();
             t.put(t.pay_key("pm", 0), "Cash");
             t.form()->kit.find(t.pay_key("pa", 0))->text = "10000000000001";
         },
         "Not an amount: 10000000000001", "pa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = vouchers();
        open();
        c.fill(*this);
        h.ctrl('A');
        DocForm* f = form();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->kit.error, c.error);
        EXPECT_EQ(vouchers(), before);
        if (*c.focus) {
            ASSERT_GE(f->kit.focused, 0);
            EXPECT_EQ(f->kit.fields[static_cast<std::size_t>(f->kit.focused)].key.substr(0, 1), std::string(c.focus).substr(0, 1));
        }
        f->changed = false;
        h.press(plat::VK_ESCAPE);
        ASSERT_FALSE(form());
    }
}

// With a prefix and automatic numbering the number shown at opening is the
// number the document is saved with, and the next one follows it.
TEST_F(DocForms, APrefixNumbersInItsSeries) {
    set_option("sale", "prefix", "INV/26-27/");
    for (const char* want : {"INV/26-27/1", "INV/26-27/2"}) {
        SCOPED_TRACE(want);
        DocForm& f = open();
        EXPECT_EQ(f.kit.value("number"), want);
        sale_line();
        h.ctrl('A');
        ASSERT_FALSE(form()) << f.kit.error;
        EXPECT_EQ(h.status(), std::string("Sale Invoice No. ") + want + " saved");
    }
}

// The referrer list is written in the save's savepoint: when its write fails
// the invoice is not saved either (and a second try does not save it twice).
TEST_F(DocForms, TheReferrerListSharesTheSavepoint) {
    set_option("sale", "referred", "Yes");
    exec_sql(books().db.handle(),
             "CREATE TRIGGER no_reflist BEFORE INSERT ON meta WHEN NEW.k='qreflist' "
             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    DocForm& f = open();
    sale_line();
    put("refby", "Yes");
    h.repaint();
    put("refwho", "Anil Kumar");
    const std::int64_t before = vouchers();
    h.ctrl('A');
    ASSERT_TRUE(form());
    EXPECT_NE(f.kit.error.find("disk is full"), std::string::npos) << f.kit.error;
    EXPECT_EQ(vouchers(), before);

    exec_sql(books().db.handle(), "DROP TRIGGER no_reflist");
    h.ctrl('A');
    ASSERT_FALSE(form()) << f.kit.error;
    EXPECT_EQ(books().get_meta("qreflist", ""), "Anil Kumar");
    EXPECT_EQ(db::query_int(books().db, "SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                                        "WHERE t.name='Sales'"),
              1);
    // Saved again with the same referrer: the name is not listed twice.
    open();
    sale_line();
    put("refby", "Yes");
    h.repaint();
    put("refwho", "Anil Kumar");
    h.ctrl('A');
    ASSERT_FALSE(form());
    EXPECT_EQ(books().get_meta("qreflist", ""), "Anil Kumar");
}

TEST_F(DocForms, RightsAreCheckedByTheOpenerAndTheDelete) {
    // A saved invoice to delete later.
    open();
    sale_line();
    h.ctrl('A');
    ASSERT_FALSE(form());
    const std::int64_t id = db::query_int(books().db, "SELECT MAX(id) FROM vouchers");

    log_in_with({"purchase"});
    mui::new_doc(h.app(), quick::kSale, 0);
    EXPECT_FALSE(form());
    EXPECT_TRUE(h.status_error());
    mui::new_doc(h.app(), quick::kPurchase, 0);
    ASSERT_TRUE(form());
    form()->changed = false;
    h.press(plat::VK_ESCAPE);

    log_in_with({"sales", "alter_vouchers"});
    open(quick::kSale, id);
    ASSERT_TRUE(form());
    ASSERT_TRUE(click_caption("Delete"));
    EXPECT_EQ(h.status(), "Your role cannot delete entries");
    EXPECT_FALSE(question());
    EXPECT_EQ(vouchers(), 1);
}

TEST_F(DocForms, DeleteAsksThenRemovesTheInvoiceAndItsPayments) {
    open();
    fill_sale();
    h.ctrl('A');
    ASSERT_FALSE(form());
    ASSERT_EQ(vouchers(), 2);  // the invoice and its cash receipt
    const std::int64_t id = db::query_int(books().db, "SELECT MIN(id) FROM vouchers");
    open(quick::kSale, id);
    ASSERT_TRUE(click_caption("Delete"));
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Delete this Sale Invoice (and the payments made with it)?");
    h.type("y");
    EXPECT_FALSE(form());
    EXPECT_EQ(h.status(), "Deleted");
    EXPECT_EQ(vouchers(), 0);
}

TEST_F(DocForms, ViewModeTakesNoSaveKeyAndAltPNeedsASavedDocument) {
    open();
    sale_line();
    h.ctrl('A');
    ASSERT_FALSE(form());
    const std::int64_t id = db::query_int(books().db, "SELECT MAX(id) FROM vouchers");
    DocForm& f = open(quick::kSale, id);
    const std::int64_t history = db::query_int(books().db, "SELECT COUNT(*) FROM history");
    h.ctrl('A');
    h.ctrl('S');
    EXPECT_EQ(form(), &f);
    EXPECT_TRUE(f.kit.view);
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(db::query_int(books().db, "SELECT COUNT(*) FROM history"), history);
    h.press(plat::VK_ESCAPE);
    DocForm& fresh = open();
    EXPECT_FALSE(fresh.on_key(Key{'P', 0, false, true, false}));
}

// The party, item and account lists are read from the books once per form:
// opening a list again (or filtering it) runs no statement; a refresh after
// a master form saved a party reads them afresh, with the new party.
TEST_F(DocForms, PickListsAreBuiltOncePerForm) {
    DocForm& f = open();
    const auto open_list = [&f](const std::string& key, const std::string& typed) {
        f.kit.focus(-1);
        f.kit.focus_key(key);
        f.kit.filter = typed;
        return f.kit.matches();
    };
    ASSERT_EQ(open_list("party", "ra").size(), 1u);  // built here
    open_list(line_key("i", 0), "ca");
    h.repaint();
    modern_test::StatementCount statements(books().db.handle());
    for (const char* typed : {"ra", "de", "98"}) {
        EXPECT_FALSE(open_list("party", typed).empty()) << typed;
        EXPECT_EQ(open_list(line_key("i", 0), "usb").size(), 1u);
        h.repaint();
    }
    EXPECT_EQ(statements.count(), 0);
    add_party("Rana Stores", "", "Maharashtra");
    f.refresh();
    const int after_refresh = statements.count();
    EXPECT_EQ(open_list("party", "ra").size(), 2u);
    EXPECT_GT(statements.count(), after_refresh);
}

TEST_F(DocForms, PricesWithGstAreTakenApart) {
    set_option("sale", "rate_incl", "Yes");
    DocForm& f = open();
    put(line_key("i", 0), "Phone Case");
    EXPECT_EQ(f.kit.value(line_key("p", 0)), "118");  // 100 + 18 %
    put(line_key("p", 0), "236");
    const quick::Doc d = f.collect();
    ASSERT_FALSE(d.lines.empty());
    EXPECT_NEAR(d.lines[0].rate, 200, 1e-9);
    EXPECT_TRUE(h.drawn_text_contains("PRICE (INCL. GST)"));
}

TEST_F(DocForms, AFinanceSaleWorksOutTheEmi) {
    set_option("sale", "finance", "Yes");
    finance_company("Easy Finance");
    DocForm& f = open();
    sale_line();
    put(line_key("p", 0), "10000.50");
    // A bill of 11,800.59 rounds to 11,801; 1,000.50 down leaves 10,800.50.
    put("fin", "Yes");
    h.repaint();
    put("fco", "Easy Finance");
    put("fdown", "1000.50");
    put("fmon", "6");
    EXPECT_EQ(f.totals.total, 1180100);
    EXPECT_EQ(f.finance_amount, 1080050);
    EXPECT_EQ(f.kit.value("femi"), "1801");  // 10,800.50 / 6 = 1,800.08, rounded up
    put("femi", "1750");
    put("fmon", "12");
    EXPECT_EQ(f.kit.value("femi"), "1750");  // typed: kept
    EXPECT_EQ(f.totals.paid, f.finance_amount);
    h.ctrl('A');
    ASSERT_FALSE(form()) << f.kit.error;
}

}  // namespace
}  // namespace mdoc_test

namespace mdoc_test {
namespace {

// Save & New opens the next document of the kind on the saved date (a date
// other than the default one is remembered); under manual numbering the
// typed number is the one saved.
TEST_F(DocForms, SaveAndNewStartsOnTheSavedDateWithTheTypedNumber) {
    set_option("purchase", "numbering", "Manual");
    DocForm& f = open(quick::kPurchase);
    EXPECT_EQ(f.kit.find("number")->label, "Bill No.");
    EXPECT_FALSE(f.kit.find("number")->read_only);
    put("number", "SUP/77");
    put("party", "Delhi Mart");
    put("date", "10-6-26");
    put(line_key("i", 0), "USB Cable");
    ASSERT_TRUE(click_caption("Save & New"));
    EXPECT_EQ(h.status(), "Purchase Bill No. SUP/77 saved");
    EXPECT_EQ(h.app().last_entry_date, 20260610);
    DocForm* next = form();
    ASSERT_TRUE(next);
    EXPECT_NE(next, &f);
    EXPECT_EQ(next->title_text, "Purchase Bill - New");
    EXPECT_EQ(next->kit.value("date"), "10-Jun-26");
    EXPECT_EQ(db::query_int(books().db, "SELECT date FROM vouchers WHERE number='SUP/77'"), 20260610);
}

}  // namespace
}  // namespace mdoc_test
