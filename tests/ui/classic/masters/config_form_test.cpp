// The F12 configuration form of any screen: title by scope, fields by
// option, every option written on accept, the screen told once.
#include "tests/ui/classic/masters/masters_fixture.h"

#include "ui/classic/config_form.h"

namespace masters_test {
namespace {

// A minimal screen that offers two options and counts the calls of config_changed. The test sets
// scope, which decides the form's title and the keys its values are stored under, as in
// cfg.voucher.Sales.sort.
class Configurable : public Screen {
public:
    std::string scope;
    int changed = 0;
    std::string title() override { return "Sales Register"; }
    void paint(Painter&, const plat::Rect&) override {}
    bool key(const Key&) override { return false; }
    std::string config_scope() override { return scope; }
    std::vector<ConfigOption> config_options() override {
        // An option without choices becomes a Yes/No field; one with choices becomes a list field.
        return {{"narr", "Show narration", "No", {}}, {"sort", "Sort by", "Date", {"Date", "Party", "Amount"}}};
    }
    void config_changed() override { ++changed; }
};

TEST_F(MastersTest, ConfigurationFormOfAnyScreen) {
    const struct {
        const char* scope;
        const char* title;
    } titles[] = {
        {"report.sales", "Configuration (F12): Sales Register"},
        {"voucher.Sales", "Configuration (F12): Voucher type Sales"},
        {"voucher.", "Configuration (F12): Voucher type "},
    };
    // A scope starting with "voucher." puts the rest of the scope in the title, so with nothing
    // after the dot the title ends in a space. The report scope takes the screen's own title
    // instead.
    for (const auto& t : titles) {
        Configurable s;
        s.scope = t.scope;
        EXPECT_EQ(classic::make_config(h.app(), &s)->title_text, t.title);
    }

    auto screen = std::make_unique<Configurable>();
    // Taken before the move, since the unique_ptr gives up the screen when it is pushed.
    Configurable* s = screen.get();
    s->scope = "voucher.Sales";
    h.app().push(std::move(screen));
    // One option is stored before F12 and the other left unset, so the form has to show one stored
    // value and one default.
    books().set_meta("cfg.voucher.Sales.sort", "Party");
    h.press(plat::VK_F12);
    auto* f = h.top<FormEditor>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->popup);
    EXPECT_EQ(f->popup_width, 760);
    ASSERT_EQ(f->fields.size(), 2u);
    EXPECT_EQ(f->fields[0].kind, classic::kYesNo);
    EXPECT_EQ(f->fields[1].kind, classic::kList);
    EXPECT_EQ(f->fields[1].width, 160);
    EXPECT_EQ(f->fields[1].list().size(), 3u);
    EXPECT_EQ(f->values["narr"], "No");     // the default
    EXPECT_EQ(f->values["sort"], "Party");  // the stored value
    EXPECT_EQ(f->notes, std::vector<std::string>{"These settings apply to this screen in this company, on this PC."});
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.app().top_screen(), s);
    EXPECT_EQ(s->changed, 1);
    EXPECT_EQ(books().get_meta("cfg.voucher.Sales.narr"), "No");  // written though unchanged
    EXPECT_EQ(books().get_meta("cfg.voucher.Sales.sort"), "Party");
    // The fallback comes back, so accepting the form for Sales wrote nothing under another voucher
    // type.
    EXPECT_EQ(books().get_meta("cfg.voucher.Purchase.sort", "none"), "none");
}

}  // namespace
}  // namespace masters_test
