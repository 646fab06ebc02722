// The invoice a Share PDF sends from the Modern mode, read back by
// pdftotext: it prints through the same invoice layout as the keyboard
// mode, so an inter-state sale names its place of supply and the buyer's
// State, and its quantity total is given per unit.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>

#include "quick/items.h"
#include "quick/save_doc.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/mdoc_fixture.h"

namespace mdoc_test {
namespace {

using ShareOutside = DocForms;

// A Maharashtra shop's sale of 100 Ltr of oil and 30 Nos of cases to Delhi,
// then the same sale shipped to Gujarat.
TEST_F(ShareOutside, InterStateSaleShowsPlaceOfSupplyAndQuantityPerUnit) {
    if (!testsupport::have_program("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    quick::Item oil;
    oil.name = "Sunflower Oil 1 L";
    oil.unit = "Ltr";
    oil.gst_rate = 5;
    oil.sale_price = 150;
    const std::int64_t oil_id = quick::save_item(books(), oil);

    struct Case {
        const char* name;
        const char* place_typed;  // the form's place of supply; empty: the party's
        const char* place;        // as printed
    } cases[] = {{"the buyer's State", "", "Delhi, Code : 07"},
                 {"shipped elsewhere", "Gujarat", "Gujarat, Code : 24"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick::Doc d;
        d.kind = quick::kSale;
        d.party = delhi_id;
        d.date = books().working_date;
        d.place_of_supply = c.place_typed;
        for (const auto& [item, qty, rate] : {std::tuple{oil_id, 100.0, 150.0}, std::tuple{case_id, 30.0, 300.0}}) {
            quick::Line l;
            l.item = item;
            l.quantity = qty;
            l.rate = rate;
            d.lines.push_back(l);
        }
        const std::int64_t id = quick::save_doc(books(), d);
        const std::string pdf = mui::share_pdf(h.app(), id);
        ASSERT_FALSE(pdf.empty());
        const auto text = testsupport::run_command("pdftotext -layout '" + pdf + "' -");
        ASSERT_EQ(text.status, 0) << text.output;
        const std::string& t = text.output;
        EXPECT_TRUE(std::regex_search(t, std::regex(std::string("Place of Supply[^\n]*\n[^\n]*") + c.place)))
            << t;
        EXPECT_TRUE(std::regex_search(t, std::regex("State Name +: Delhi, Code : 07"))) << t;
        // Each unit's total stands under its line's quantity; no sum of the two.
        for (const char* q : {"100 Ltr", "30 Nos"}) {
            const std::string s(q);
            EXPECT_NE(t.find(s, t.find(s) + 1), std::string::npos) << q << "\n" << t;
        }
        EXPECT_EQ(t.find("130 Nos"), std::string::npos) << t;
        EXPECT_EQ(t.find("130 Ltr"), std::string::npos) << t;
    }
}

}  // namespace
}  // namespace mdoc_test
