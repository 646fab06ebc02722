// The GST rate forms: one rate added from a rate field, the list of rates in
// use chosen as switches and typed others, and the right they need.
#include "tests/ui/classic/masters2/masters2_fixture.h"

#include "ui/classic/company_gst.h"
#include "ui/classic/masters/gst_rate_form.h"

namespace masters2_test {
namespace {

using classic::masters::rates_in_use;

// Exercises two forms that write the same setting, the "gst_rates" meta value, a comma-separated
// list in ascending order. One form adds a single rate and hands its text back to the field that
// asked; the other rewrites the list from switches and a free-text field. Until a save succeeds
// the meta value is empty and the default rates apply, so the first save writes the defaults out
// along with the change. Refused saves leave the stored list as it was, including those of a user
// who lacks the right.
TEST_F(Masters2Test, GstRateFormAddsOneRate) {
    std::string handed = "unset";
    // An id of 99 makes no difference: the title still says Creation and there is no delete
    // action.
    FormEditor* f = open("gstrate", 99, [&handed](const std::string& t) { handed = t; }, "");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title_text, "GST Rate Creation");
    EXPECT_FALSE(f->on_delete);
    EXPECT_EQ(accept(f), "Type the rate");
    f->values["rate"] = "18";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "GST rate 18% is in use");
    EXPECT_EQ(handed, "18");
    // 18 was already among the defaults, so it is not listed twice; the save only writes them out.
    EXPECT_EQ(books().get_meta("gst_rates"), "0,5,18,40");
    f = open("gstrate", 0, [&handed](const std::string& t) { handed = t; }, "0.25");
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "GST rate 0.25% is in use");
    EXPECT_EQ(handed, "0.25");
    EXPECT_EQ(books().get_meta("gst_rates"), "0,0.25,5,18,40");
    f = open("gstrate", 0, [&handed](const std::string& t) { handed = t; }, "0");
    ASSERT_EQ(accept(f), "");
    // A zero rate is accepted, but the calling field receives empty text instead of "0".
    EXPECT_EQ(handed, "");
    // The quick layer's check of the rate holds in the classic form too.
    f = open("gstrate", 0, {}, "150");
    EXPECT_EQ(accept(f), "A GST rate is 0 to 100");
    EXPECT_EQ(books().get_meta("gst_rates"), "0,0.25,5,18,40");
}

TEST_F(Masters2Test, GstRatesInUseForm) {
    auto s = company_hooks_form();
    ASSERT_TRUE(s);
    auto* f = dynamic_cast<FormEditor*>(s.get());
    ASSERT_TRUE(f);
    // The raw pointer f is taken before the move; the form stays the same object once the app's
    // stack owns it.
    h.app().push(std::move(s));
    EXPECT_EQ(f->title_text, "GST Rates in Use");
    // The default rates in use are the slabs 0, 5, 18 and 40.
    for (const char* k : {"r0", "r6", "r10", "r12"}) EXPECT_EQ(f->values[k], "Yes") << k;
    for (const char* k : {"r1", "r2", "r5", "r9", "r11"}) EXPECT_EQ(f->values[k], "No") << k;
    EXPECT_EQ(f->fields[2].label, "GST 0.25 %");
    EXPECT_EQ(f->values["other"], "");
    // The 18 switch is turned off but 18 is also typed under "other", so it stays in use. The
    // typed text also shows that blanks, a percent sign and an empty last entry are tolerated.
    f->values["r10"] = "No";
    f->values["other"] = " 18 ,2, 2.5%, ";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "GST rates saved");
    EXPECT_EQ(books().get_meta("gst_rates"), "0,2,2.5,5,18,40");
    EXPECT_EQ(rates_in_use(h.app()), (std::vector<double>{0, 2, 2.5, 5, 18, 40}));

    s = company_hooks_form();
    f = dynamic_cast<FormEditor*>(s.get());
    h.app().push(std::move(s));
    EXPECT_EQ(f->values["r10"], "Yes");
    // On reopening, 18 has gone back to its own switch, and only the rates without a switch, 2 and
    // 2.5, are left as text.
    EXPECT_EQ(f->values["other"], "2, 2.5");
    // The switches are keyed r0 to r12, thirteen in all; a new one would have to be covered by
    // this loop for the empty case to hold.
    for (int i = 0; i < 13; ++i) f->values['r' + std::to_string(i)] = "No";
    f->values["other"] = "";
    EXPECT_EQ(accept(f), "Keep at least one rate");
    EXPECT_EQ(books().get_meta("gst_rates"), "0,2,2.5,5,18,40");
    f->values["other"] = "abc";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().get_meta("gst_rates"), "0");
}

TEST_F(Masters2Test, GstRatesNeedTheRightToManageMasters) {
    h.app().user = "clerk";
    h.app().role = "data entry";
    h.app().rights = {"view_reports", "enter_vouchers"};
    FormEditor* f = open("gstrate", 0, {}, "3");
    EXPECT_NE(accept(f).find("cannot create or alter masters"), std::string::npos);
    h.app().pop();
    auto s = company_hooks_form();
    f = dynamic_cast<FormEditor*>(s.get());
    h.app().push(std::move(s));
    f->values["r5"] = "Yes";
    EXPECT_NE(accept(f).find("cannot create or alter masters"), std::string::npos);
    // Still empty, not "0,5,18,40": neither refused save wrote even the defaults.
    EXPECT_EQ(books().get_meta("gst_rates"), "");
}

}  // namespace
}  // namespace masters2_test
