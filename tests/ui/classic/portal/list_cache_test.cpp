// The kept pick list of a list field: typing reads the field's source once,
// and the list is read again whenever what it shows may have changed (a
// write to the company file, another field committed, another screen opened
// and closed over the form, or the screen saying so).
#include "tests/ui/classic/masters/masters_fixture.h"

#include <algorithm>

namespace masters_test {
namespace {

class ListCache : public MastersTest {
protected:
    int reads = 0;
    std::vector<std::string> extra;  // entries the source adds from memory

    // A form with a text field "kind" and a list field "pick" of the
    // company's group names, the extra entries and one entry per kind.
    FormEditor* open_form() {
        auto f = std::make_unique<FormEditor>();
        FormEditor* form = f.get();
        f->title_text = "Pick Test";
        f->fields.emplace_back("kind", "Kind", classic::kText, 0);
        FormField pick("pick", "Pick", classic::kList, 0);
        pick.list = [this, form] {
            ++reads;
            std::vector<Opt> out;
            for (const Group& g : books().groups) out.push_back(Opt{g.name});
            for (const std::string& e : extra) out.push_back(Opt{e});
            if (!form->values["kind"].empty()) out.push_back(Opt{"Kind " + form->values["kind"]});
            return out;
        };
        f->fields.push_back(pick);
        h.app().push(std::move(f));
        h.repaint();
        return form;
    }
    static bool listed(FormEditor* f, const std::string& text) {
        const std::vector<Opt>& entries = f->list_entries();
        return std::any_of(entries.begin(), entries.end(), [&](const Opt& o) { return o.text == text; });
    }
};

TEST_F(ListCache, TypingReadsTheSourceOnce) {
    FormEditor* f = open_form();
    h.press(plat::VK_RETURN);  // to "pick"
    ASSERT_EQ(f->cur_key, "pick");
    const int before = reads;
    h.type("Sun");
    EXPECT_EQ(reads, before);
    EXPECT_EQ(f->list_entries().front().text, "Sundry Creditors");
    h.press(plat::VK_BACK);
    h.type("x");
    EXPECT_TRUE(f->list_entries().empty() || f->list_entries().front().text != "Sundry Creditors");
    EXPECT_EQ(reads, before);
}

TEST_F(ListCache, ReadAgainWhenTheListMayHaveChanged) {
    struct Case {
        const char* name;
        std::function<void(FormEditor*)> change;
        const char* appears;
    };
    const Case cases[] = {
        {"a group saved in the company file",
         [this](FormEditor*) {
             Group g;
             g.name = "Zeta Agents";
             g.parent = group_id("Sundry Creditors");
             g.nature = 'L';
             books().save_group(g);
         },
         "Zeta Agents"},
        {"another screen opened and closed over the form",
         [this](FormEditor*) {
             extra.push_back("Zeta Memory");
             h.app().push(std::make_unique<FormEditor>());
             h.app().pop();
         },
         "Zeta Memory"},
        {"another field committed",
         [this](FormEditor*) {
             h.script("+{TAB}Zeta{ENTER}");
         },
         "Kind Zeta"},
        {"the screen says its list changed",
         [this](FormEditor* f) {
             extra.push_back("Zeta Told");
             f->list_changed();
         },
         "Zeta Told"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        extra.clear();
        FormEditor* f = open_form();
        h.press(plat::VK_RETURN);
        ASSERT_EQ(f->cur_key, "pick");
        h.type("Zet");
        ASSERT_FALSE(listed(f, c.appears));
        c.change(f);
        if (f->cur_key != "pick") h.type("Zet");
        h.repaint();
        EXPECT_TRUE(listed(f, c.appears));
        h.app().pop();
    }
}

}  // namespace
}  // namespace masters_test
