#pragma once
// The master-form fixture with the stock item form and the HSN/SAC list
// loader installed, and small helpers for godowns and items.
#include "tests/ui/classic/masters/masters_fixture.h"

#include "books/hsn_list.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/masters/item_form.h"
#include "ui/classic/masters/multi_grid.h"

namespace masters2_test {

class Masters2Test : public masters_test::MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        classic::masters::install_masters2();
        hsn::load_hsn_list("");
        ASSERT_TRUE(books().unit_by_symbol("Nos"));  // a new company has it
    }
    void TearDown() override {
        hsn::load_hsn_list("");
        MastersTest::TearDown();
    }
    // The multiple masters grid of the kind, pushed and drawn once.
    classic::masters::MultiMaster* open_grid(const std::string& kind, bool alter) {
        auto g = classic::masters::make_multi_master(h.app(), kind, alter);
        classic::masters::MultiMaster* p = g.get();
        h.app().push(std::move(g));
        h.repaint();
        return p;
    }
    // The "GST Rates in Use" form as the company features screen opens it.
    std::unique_ptr<Screen> company_hooks_form() {
        auto& hook = classic::company_hooks().gst_rates_form;
        return hook ? hook(h.app()) : nullptr;
    }
    std::int64_t add_godown(const std::string& name) {
        Godown g;
        g.name = name;
        return books().save_godown(g);
    }
    std::int64_t add_item(const std::string& name, const std::string& hsn, double rate) {
        StockItem it;
        it.name = name;
        it.hsn = hsn;
        it.gst_rate = rate;
        it.unit = books().unit_by_symbol("Nos")->id;
        return books().save_item(it);
    }
};

}  // namespace masters2_test
