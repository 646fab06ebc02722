#pragma once
// The Modern test company (in Maharashtra) with two goods items at 18 % and
// 12 %, a customer in the state and one in Delhi, for the quick document
// form: it is opened through mui::new_doc and driven with keys and clicks
// through the App's dispatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/app.h"
#include "books/books.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/records.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/hooks.h"

namespace mdoc_test {

class DocForms : public mparty_test::MasterForms {
public:
    std::int64_t case_id = 0, cable_id = 0, ravi_id = 0, delhi_id = 0;

    void SetUp() override {
        MasterForms::SetUp();
        mui::install_doc_forms();
        case_id = add_item("Phone Case", 18, 100, 80);
        cable_id = add_item("USB Cable", 12, 50, 30);
        ravi_id = add_party("Ravi Traders", "9876543210", "Maharashtra");
        delhi_id = add_party("Delhi Mart", "", "Delhi");
    }

    std::int64_t add_item(const std::string& name, double gst, double sale, double purchase) {
        quick::Item it;
        it.name = name;
        it.gst_rate = gst;
        it.sale_price = sale;
        it.purchase_price = purchase;
        return quick::save_item(books(), it);
    }
    std::int64_t add_party(const std::string& name, const std::string& phone, const std::string& state) {
        quick::Party p;
        p.name = name;
        p.phone = phone;
        p.state = state;
        p.reg_type = "Regular";
        return quick::save_party(books(), p);
    }
    std::int64_t finance_company(const std::string& name) {
        quick::Party fc;
        fc.name = name;
        fc.finance_company = true;
        fc.reg_type = "Regular";
        return quick::save_party(books(), fc);
    }
    void set_option(const std::string& scope, const std::string& key, const std::string& value) {
        books().set_meta("mcfg." + scope + "." + key, value);
    }

    mui::DocForm& open(quick::Kind kind = quick::kSale, std::int64_t id = 0) {
        mui::new_doc(h.app(), kind, id);
        h.repaint();
        mui::DocForm* f = h.top<mui::DocForm>();
        EXPECT_TRUE(f) << h.status();
        return *f;
    }
    mui::DocForm* form() { return h.top<mui::DocForm>(); }

    // Focuses the field afresh and types the text over it.
    void enter(const std::string& key, const std::string& text) {
        mui::DocForm* f = form();
        ASSERT_TRUE(f);
        f->save_armed = false;
        f->kit.focus(-1);
        h.repaint();
        f->kit.focus_key(key);
        ASSERT_GE(f->kit.focused, 0) << key;
        h.type(text);
    }
    // Types the text into the field and commits it with Tab.
    void put(const std::string& key, const std::string& text) {
        enter(key, text);
        h.press(plat::VK_TAB);
        h.repaint();
    }
    // Line i (from 0) of the item table.
    std::string line_key(const char* prefix, std::size_t i) {
        return mui::row_key(prefix, form()->item_rows.at(i));
    }
    std::string pay_key(const char* prefix, std::size_t i) { return mui::row_key(prefix, form()->pay_rows.at(i)); }

    // Ravi Traders and one phone case on the first line.
    void sale_line() {
        put("party", "Ravi Traders");
        put(line_key("i", 0), "Phone Case");
    }
    // A sale to Ravi Traders: two cases, one cable, part paid in cash.
    void fill_sale() {
        put("party", "Ravi Traders");
        put(line_key("i", 0), "Phone Case");
        put(line_key("q", 0), "2");
        put(line_key("i", 1), "USB Cable");
        put(pay_key("pm", 0), "Cash");
        put(pay_key("pa", 0), "100");
    }
    std::int64_t vouchers() { return db::query_int(books().db, "SELECT COUNT(*) FROM vouchers"); }
};

}  // namespace mdoc_test
