// Company creation and alteration through the keys: the fields and their
// order, the refusals of the save with their exact texts (a wrong GSTIN or
// State on both company forms), the telephone as stored and printed,
// creating and entering a company, the dates question of an alteration, and
// a creation whose company cannot be opened leaving nothing behind.
#include <algorithm>
#include <filesystem>

#include "books/books.h"
#include "books/company_remove.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "tests/ui/classic/company/company_fixture.h"
#include "ui/classic/company_form.h"

namespace company_test {
namespace {

// Drives the company forms as a user would and checks what they leave behind. A test pushes a
// form, types keys or writes straight into its values map, accepts with Ctrl+A, and then reads the
// form's error, the status line, the open books or the number of company folders. The form and
// question helpers look at the top of the App's stack, so the order of pushes and key presses
// decides what they find. One table of GSTIN cases runs through the creation, alteration and GST
// details forms alike. Hooks belong to the whole program, so the fixture's teardown clears them
// after each test.
class CompanyFormTest : public CompanyTest {
protected:
    // The creation form over the company list.
    FormEditor& creation() {
        // The App holds the pushed form and the caller gets a reference to it, so the reference is
        // good only while the form stays open. EXPECT is used below because gtest's ASSERT macros
        // need a function that returns void.
        app().push(classic::make_company_form(app(), false));
        h.repaint();
        FormEditor* f = form();
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(h.top_title(), "Company Creation");
        return *f;
    }
    // Keeps the order of the fields, so comparing the result with a list catches a moved field as
    // well as a missing or extra one.
    std::vector<std::string> keys_of(FormEditor& f) {
        std::vector<std::string> out;
        for (const FormField& fld : f.fields) out.push_back(fld.key);
        return out;
    }
};

TEST_F(CompanyFormTest, CreationAndAlterationFieldsInOrder) {
    FormEditor& f = creation();
    const std::vector<std::string> creation_keys = {"dir",  "name",  "mailing", "prop",     "address", "state",
                                                    "country", "pin", "city",   "phone",    "email",   "gstin",
                                                    "maintain", "fy", "bb",     "grp",      "newgrp",  "common",
                                                    "citems"};
    EXPECT_EQ(keys_of(f), creation_keys);
    // Both dates start on the same day: the books begin with the financial year unless the user
    // says otherwise.
    EXPECT_EQ(f.values["fy"], "1-Apr-26");
    EXPECT_EQ(f.values["bb"], "1-Apr-26");
    EXPECT_EQ(f.values["state"], "");  // no company yet: no State the user never chose
    EXPECT_EQ(f.values["dir"], data());
    EXPECT_TRUE(h.drawn_text_contains("Directory"));
    EXPECT_EQ(f.cur_key, "name");  // the read-only Directory row is skipped

    h.press(plat::VK_ESCAPE);
    open_company("Om Traders");
    auto alter = classic::make_company_form(app(), true);
    // Alteration shows the same fields in the same order without the first one, "dir", since the
    // company already has its folder. The 19 creation keys become 18.
    std::vector<std::string> alter_keys(creation_keys.begin() + 1, creation_keys.end());
    EXPECT_EQ(keys_of(*alter), alter_keys);
    EXPECT_EQ(alter->title_text, "Company Alteration");
    // Must stop the test when the count is wrong, because the next lines index both keys.
    ASSERT_EQ(alter->keys.size(), 2u);
    EXPECT_EQ(alter->keys[0].caption, "Delete Company");
    EXPECT_EQ(alter->keys[1].caption, "Fetch GSTIN Details");
}

// A new company starts in the State of the company made last, or in none;
// its form names itself in the Modern window's bar too.
TEST_F(CompanyFormTest, CreationStartsInTheLastCompanysStateAndSaysWhatItIs) {
    // The rows build on each other, as companies stay in the data folder from one round to the
    // next. The row without a company must come first, while the folder is still empty.
    const struct {
        const char* made;  // the company made before the form opens ("" none)
        const char* state;
        const char* starts;
    } cases[] = {
        {"", "", ""},
        {"Sharma Traders", "Karnataka", "Karnataka"},
        {"Aaa Goa Stores", "Goa", "Goa"},  // made last, though first by name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.starts);
        if (*c.made) {
            CompanyInfo info;
            info.state = c.state;
            make_company(c.made, info);
        }
        FormEditor& f = creation();
        EXPECT_EQ(f.values["state"], c.starts);
        h.press(plat::VK_ESCAPE);
    }

    // A second harness with default settings, because the fixture's own is fixed to the keyboard
    // mode when it is constructed.
    testsupport::AppHarness modern;  // the Modern mode, no company open
    modern.app().push(classic::make_company_form(modern.app(), false));
    modern.repaint();
    EXPECT_TRUE(modern.drawn_text_contains("Company Creation"));
    EXPECT_FALSE(modern.drawn_text_contains("Kesto ERP Plenar"));
}

TEST_F(CompanyFormTest, ChangesFillMailingStateAndBooksBeginning) {
    // One change: the values before it, the key and new value of the changed field, and the field
    // that must hold the wanted text afterwards.
    struct Case {
        const char* name;
        std::map<std::string, std::string> start;
        const char* key;
        const char* value;
        const char* field;
        const char* want;
    };
    // The rows pair a fill with the case where it must hold back: mailing name and State are
    // filled only when empty, while a new financial year replaces the books date even if one was
    // typed (5-May-26 becomes 1-Apr-25). The State comes from the first two characters of the
    // GSTIN, so a lone "2" gives none.
    const Case cases[] = {
        {"name fills an empty mailing name", {{"mailing", ""}}, "name", "Om", "mailing", "Om"},
        {"name keeps a mailing name", {{"mailing", "Om & Sons"}}, "name", "Om", "mailing", "Om & Sons"},
        {"GSTIN 27 fills an empty State", {{"state", ""}}, "gstin", "27AAPFU0939F1ZV", "state", "Maharashtra"},
        {"one character fills nothing", {{"state", ""}}, "gstin", "2", "state", ""},
        {"a chosen State stays", {{"state", "Goa"}}, "gstin", "27AAPFU0939F1ZV", "state", "Goa"},
        {"financial year overwrites books beginning", {{"bb", "5-May-26"}}, "fy", "1-Apr-25", "bb", "1-Apr-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare form with no App is enough, because the change handler works on the values map.
        // The new value goes in before the call, since the handler is told only which key changed.
        FormEditor f;
        f.values = c.start;
        f.values[c.key] = c.value;
        classic::company_form_changed(f, c.key);
        EXPECT_EQ(f.values[c.field], c.want);
    }
}

TEST_F(CompanyFormTest, RefusalsOfTheSave) {
    // The values are laid over an otherwise valid form. A null message means that some error must
    // appear but its wording is not fixed here.
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* message;
    };
    // The GSTIN row is wrong twice, with an empty name and 14 characters, and so fixes which check
    // speaks first. Names of spaces alone count as blank, for the company and for a new group.
    // 31-2-26 has the shape of a date but is no day of the calendar.
    const Case cases[] = {
        {"blank name", {{"name", "  "}}, "Name cannot be blank"},
        {"GSTIN of 14 checked before the name", {{"name", ""}, {"gstin", "27AAPFU0939F1Z"}}, "GSTIN/UIN has 15 characters"},
        {"letters in the phone", {{"phone", "98290 1234x"}}, "Phone / mobile can have only digits"},
        {"short phone", {{"phone", "12345"}}, nullptr},
        {"e-mail without a dot", {{"email", "om@traders"}}, "E-mail should be like name@example.com (om@traders)"},
        {"second e-mail bad", {{"email", "a@b.in; x@"}}, "E-mail should be like name@example.com (x@)"},
        {"date that does not read", {{"fy", "31-2-26"}}, "Enter valid dates"},
        {"books before the year", {{"fy", "1-Apr-26"}, {"bb", "1-Mar-26"}}, "Books cannot begin before the financial year"},
        {"new group without a name", {{"grp", "New group..."}, {"newgrp", " "}}, "Type the new group's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor& f = creation();
        f.values["name"] = "Om Traders";
        // Runs after the valid name is set so that a case can replace it. Fields a case does not
        // mention keep the form's defaults, which leaves the case's own values as the cause of the
        // refusal.
        for (const auto& [k, v] : c.values) f.values[k] = v;
        h.ctrl('A');
        EXPECT_EQ(form(), &f);
        if (c.message) {
            EXPECT_EQ(f.error, c.message);
        }
        else EXPECT_FALSE(f.error.empty());
        // The checks must come before the folder is made; a refusal after that point would leave
        // an empty company behind.
        EXPECT_EQ(company_folders(), 0);
        h.press(plat::VK_ESCAPE);
        // Leaving a changed form may ask first. Answering yes clears the stack for the next case.
        if (question()) h.type("y");
    }
}

TEST_F(CompanyFormTest, CreatingEntersTheCompanyAndAsksForFeatures) {
    creation();
    // Typed through the keys on purpose: writing into the values map runs no change handling, so
    // the mailing name checked below would not be filled while the form is open.
    enter("Om Traders");  // name, then the mailing name is filled
    FormEditor& f = *form();
    // These go straight into the map, so the GSTIN does not fill the State, and the State has to
    // be set as well.
    f.values["gstin"] = "27AAPFU0939F1ZV";
    f.values["state"] = "Maharashtra";
    f.values["phone"] = "+91 98290-12345";
    h.ctrl('A');
    ASSERT_TRUE(app().company_open) << h.status();
    EXPECT_EQ(company_folders(), 1);
    EXPECT_EQ(app().books.company.name, "Om Traders");
    EXPECT_EQ(app().books.company.mailing, "Om Traders");
    EXPECT_EQ(app().books.company.pan, "AAPFU0939F");  // characters 3 to 12 of the GSTIN
    // Spaces and the hyphen are dropped and the leading plus is kept.
    EXPECT_EQ(app().books.company.phone, "+919829012345");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Set GST and other features now (F11)?");
    EXPECT_EQ(h.status(), "Company created: Om Traders");
    h.type("y");
    EXPECT_EQ(h.top_title(), "Company Features - Om Traders");
}

// A GSTIN and State as the company forms take them, with the ledger form's
// refusals (nullptr: taken).
struct GstinCase {
    const char* name;
    const char* gstin;
    const char* state;
    const char* message;
};
// The GSTIN ending in Z fails the check character, while the same one ending in L passes. The
// third row is wrong in both ways and must get the check digit message, so that test comes before
// the comparison with the State. Code 97 is accepted with Goa because it stands for no State that
// could disagree.
const GstinCase kGstinCases[] = {
    {"wrong check character", "27AAGFK5678M1ZZ", "Maharashtra",
     "GSTIN '27AAGFK5678M1ZZ' is invalid (check digit mismatch)"},
    {"State of another code", "27AAGFK5678M1ZL", "Karnataka",
     "GSTIN 27... is of Maharashtra, but the state is Karnataka - correct the GSTIN or the state"},
    {"check character before the State", "27AAGFK5678M1ZZ", "Karnataka",
     "GSTIN '27AAGFK5678M1ZZ' is invalid (check digit mismatch)"},
    {"GSTIN of its State", "27AAGFK5678M1ZL", "Maharashtra", nullptr},
    {"another State with its own GSTIN", "29AAGFK5678M1ZH", "Karnataka", nullptr},
    {"no GSTIN", "", "Karnataka", nullptr},
    {"code 97 (other territory) names no State", "97AAGFK5678M1ZE", "Goa", nullptr},
};

// Lets one table run against whichever form is on top. That form needs the keys "gstin" and
// "state"; the other fields are the caller's business.
class CompanyGstinTest : public CompanyFormTest {
protected:
    // Puts the case's GSTIN and State into the form on top and accepts it. A
    // refusal must give the case's message with the focus on the GSTIN; the
    // form is then left. True when the form took the values.
    bool accept(const GstinCase& c) {
        FormEditor& f = *form();
        f.values["gstin"] = c.gstin;
        f.values["state"] = c.state;
        h.ctrl('A');
        if (!c.message) {
            // The form may already be gone here, so only its address is compared. gtest evaluates
            // the streamed error only when the check fails, and then the form is still open and
            // can be read.
            EXPECT_NE(form(), &f) << f.error;
            return true;
        }
        EXPECT_EQ(form(), &f);
        EXPECT_EQ(f.error, c.message);
        EXPECT_EQ(f.cur_key, "gstin");
        h.press(plat::VK_ESCAPE);
        if (question()) h.type("y");
        EXPECT_NE(form(), &f);
        return false;
    }
};

TEST_F(CompanyGstinTest, CreationRefusesAWrongGstinOrStateLikeTheLedgerForm) {
    // Counts the companies really created, and so gives the number of folders to expect after each
    // case. The first three rows are refused, so "Co 1" is tried four times and is made by the
    // fourth row; the table ends with four companies.
    int made = 0;
    for (const GstinCase& c : kGstinCases) {
        SCOPED_TRACE(c.name);
        creation().values["name"] = std::string("Co ") + std::to_string(made + 1);
        if (!accept(c)) {
            EXPECT_EQ(company_folders(), made);
            continue;
        }
        ++made;
        ASSERT_TRUE(app().company_open);
        EXPECT_EQ(company_folders(), made);
        EXPECT_EQ(app().books.company.gstin, c.gstin);
        EXPECT_EQ(app().books.company.state, c.state);
        // Answers the features question, which would otherwise stay on the stack beneath the next
        // creation form.
        h.type("n");  // no features now
    }
}

TEST_F(CompanyGstinTest, AlterationAndGstDetailsRefuseAWrongGstinOrStateLikeTheLedgerForm) {
    open_company("Om Traders");
    for (const GstinCase& c : kGstinCases) {
        SCOPED_TRACE(c.name);
        // A copy, not a reference: an accepted case changes the open company, so a refusal is
        // compared with what the case before it left, not with a fixed value.
        const CompanyInfo before = app().books.company;
        app().push(classic::make_company_form(app(), true));
        if (accept(c)) {
            EXPECT_EQ(h.status(), "Company altered");
            EXPECT_EQ(app().books.get_meta("gstin"), c.gstin);
            EXPECT_EQ(app().books.get_meta("state"), c.state);
        } else {
            EXPECT_EQ(app().books.company.gstin, before.gstin);
            EXPECT_EQ(app().books.company.state, before.state);
        }

        // The settings are shared with the form, which writes into them only on acceptance. They
        // start with a State found in no case and without a GSTIN, so after a refusal the GSTIN
        // must read empty and the State must still be Rajasthan.
        auto gst = std::make_shared<GstSettings>(GstSettings{{"state", "Rajasthan"}, {"reg", "Regular"}});
        app().push(classic::gst_details_form(app(), gst));
        const bool taken = accept(c);
        EXPECT_EQ((*gst)["gstin"], taken ? c.gstin : "");
        EXPECT_EQ((*gst)["state"], taken ? c.state : "Rajasthan");
    }
}

TEST_F(CompanyFormTest, TelephoneKeepsItsTrunkZeroOrCountryCodeAndPrintsAsStored) {
    struct Case {
        const char* name;
        const char* typed;
        const char* stored;
    };
    // Only spaces, hyphens and brackets go; a leading 0 or plus is part of the number. "(020) 2445
    // 6789" is stored as 02024456789, the same as the hyphenated landline above it.
    const Case cases[] = {
        {"mobile", "98765 43210", "9876543210"},
        {"landline with its STD code", "020-24456789", "02024456789"},
        {"STD code in brackets", "(020) 2445 6789", "02024456789"},
        {"mobile with +91", "+91 98765 43210", "+919876543210"},
        {"international", "+44 20 7946 0958", "+442079460958"},
    };
    open_company("Om Traders");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().push(classic::make_company_form(app(), true));
        form()->values["phone"] = c.typed;
        h.ctrl('A');
        ASSERT_EQ(h.status(), "Company altered");
        EXPECT_EQ(app().books.get_meta("phone"), c.stored);
        // The invoice's company block shows the number as stored.
        const std::vector<prt::CompanyLine> lines = prt::company_lines(app().books);
        // The line must match in full, but its place in the block is left open.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const prt::CompanyLine& l) {
            return l.text == std::string("Contact : ") + c.stored;
        }));
    }
}

TEST_F(CompanyFormTest, ACompanyThatCannotBeOpenedIsNotKeptAndTheFormStays) {
    int opened = 0;
    // Takes the place of opening the new company: it reports an error and opens nothing, which the
    // form must treat as a failure. It captures a local variable, so it must not stay set after
    // the test.
    classic::company_hooks().open_created = [&opened](App& a, const std::string&) {
        ++opened;
        a.show_message("disk I/O error", true);
    };
    FormEditor& f = creation();
    f.values["name"] = "Om Traders";
    h.ctrl('A');
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(company_folders(), 0);  // the folder made for it is gone again
    EXPECT_FALSE(app().company_open);
    EXPECT_EQ(form(), &f);
    // The text in brackets is the message the hook showed, passed on so that the user learns the
    // cause.
    EXPECT_EQ(f.error, "The new company could not be opened, so it was not kept (disk I/O error)");
    EXPECT_NE(h.status().find("was not kept"), std::string::npos);
    // Accepting again after the cause is gone makes exactly one company.
    classic::company_hooks().open_created = nullptr;
    // The same form with its typed values is accepted again. One folder in the end shows that the
    // failed attempt left none to add to it.
    h.ctrl('A');
    EXPECT_TRUE(app().company_open);
    EXPECT_EQ(company_folders(), 1);
}

TEST_F(CompanyFormTest, AlterationAsksBeforeADateChangeAndCountsVouchersBeforeTheNewBeginning) {
    open_company("Om Traders");
    // Dates are whole numbers in the order year, month, day. With 117 vouchers on 1 May and 3 on
    // 10 April, the total is 120, and a beginning of 15 April leaves exactly 3 before it.
    add_vouchers(117, 20260501);
    add_vouchers(3, 20260410);
    struct Case {
        const char* name;
        const char* bb;
        int bb_date;
        const char* question;
    };
    // For 2 April no voucher is earlier, so the middle part of the question is dropped instead of
    // saying 0.
    const Case cases[] = {
        {"same dates ask nothing", "1-Apr-26", 20260401, nullptr},
        {"a later books beginning counts the vouchers before it", "15-Apr-26", 20260415,
         "Dates change all data (120 vouchers) - 3 fall before books beginning. Continue?"},
        {"none before it", "2-Apr-26", 20260402, "Dates change all data (120 vouchers). Continue?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().push(classic::make_company_form(app(), true));
        FormEditor& f = *form();
        f.values["bb"] = c.bb;
        h.ctrl('A');
        if (!c.question) {
            EXPECT_EQ(h.status(), "Company altered");
            continue;
        }
        ASSERT_NE(question(), nullptr);
        EXPECT_EQ(question()->question, c.question);
        // Answering no returns to the same form with nothing saved. The changed date is still in
        // it, so the next Ctrl+A asks again.
        h.type("n");
        EXPECT_EQ(form(), &f);
        EXPECT_EQ(app().books.company.books_from, 20260401);
        h.ctrl('A');
        ASSERT_NE(question(), nullptr);
        h.type("y");
        EXPECT_EQ(h.status(), "Company altered");
        EXPECT_EQ(app().books.get_meta("books_from"), std::to_string(c.bb_date));
        // Back to the old beginning for the next case, without a question.
        CompanyInfo info = app().books.company;
        // Saving through the books skips the form and its question. Each case needs this start,
        // since the check after "n" compares with 1 April.
        info.books_from = 20260401;
        app().books.save_company(info);
    }
}

TEST_F(CompanyFormTest, GroupSettingsAreWrittenOnlyWithGroupsOn) {
    open_company("Om Traders");
    app().push(classic::make_company_form(app(), true));
    FormEditor& f = *form();
    // The typed group name counts because this choice is selected, and it is stored without its
    // outer spaces. Yes and No are stored as 1 and 0; "citems" is not touched and is saved with
    // its default, Yes.
    f.values["grp"] = "New group...";
    f.values["newgrp"] = "  Om Group ";
    f.values["common"] = "No";
    h.ctrl('A');
    EXPECT_EQ(app().books.get_meta("mb_group"), "Om Group");
    EXPECT_EQ(app().books.get_meta("mb_common_parties"), "0");
    EXPECT_EQ(app().books.get_meta("mb_common_items"), "1");

    // Must be switched before the form is made, because the group fields are left out while it is
    // built. That makes "bb" the last field.
    app().groups_on = false;
    app().push(classic::make_company_form(app(), true));
    EXPECT_EQ(form()->fields.back().key, "bb");
    form()->values["city"] = "Jaipur";
    h.ctrl('A');
    EXPECT_EQ(app().books.company.city, "Jaipur");
    EXPECT_EQ(app().books.get_meta("mb_group"), "Om Group");  // untouched
}

TEST_F(CompanyFormTest, GroupChoicesCountBusinessesAndJoinSpellings) {
    // With no companies there are just the two fixed choices, "Not in a group" and "New group...".
    EXPECT_EQ(classic::group_choices(data()).size(), 2u);
    for (const char* g : {"Om Group", "om group", "Kesto"}) {
        const std::string path = make_company(std::string("Co ") + g);
        Books b;
        b.open_company(path);
        b.set_meta("mb_group", g);
    }
    const std::vector<Opt> choices = classic::group_choices(data());
    // The two fixed choices plus two groups: the spellings "Om Group" and "om group" count as one
    // group with 2 businesses.
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices.front().text, "Not in a group");
    EXPECT_EQ(choices.back().text, "New group...");
    EXPECT_EQ(choices[1].text, "Kesto");
    EXPECT_EQ(choices[1].detail, "1 business");
    // Compared in small letters because either spelling may be the one shown.
    EXPECT_EQ(lower(choices[2].text), "om group");
    EXPECT_EQ(choices[2].detail, "2 businesses");
}

TEST_F(CompanyFormTest, FetchedGstinDetailsFillTheForm) {
    FormEditor& f = creation();
    f.values["city"] = "Pune";
    std::string asked;
    // Answers at once by calling done before it returns, so the form is already filled when the
    // Alt+L call below comes back.
    classic::company_hooks().fetch_gstin = [&asked](App&, const std::string& g, auto done) {
        asked = g;
        GstinDetails d2;
        d2.gstin = "27AAPFU0939F1ZV";
        // No other name is given, so the legal name becomes the company's name. For a
        // proprietorship it is the proprietor's name too.
        d2.legal_name = "Ramesh Kumar";
        d2.constitution = "Proprietorship";
        d2.taxpayer_type = "COMPOSITION";
        d2.state = "Maharashtra";
        done(d2);
    };
    f.values["gstin"] = "27AAPFU0939F1ZV";
    h.alt('L');
    classic::company_hooks() = {};
    EXPECT_EQ(asked, "27AAPFU0939F1ZV");
    EXPECT_EQ(f.values["name"], "Ramesh Kumar");
    EXPECT_EQ(f.values["prop"], "Ramesh Kumar");
    EXPECT_EQ(f.values["state"], "Maharashtra");
    EXPECT_EQ(f.values["city"], "Pune");  // an empty fetched city leaves it
    // The creation form has no field with this key. The fetched taxpayer type is kept in the
    // values map all the same, turned from capitals into the form's wording.
    EXPECT_EQ(f.values["regtype"], "Composition");
    EXPECT_TRUE(f.dirty);
    // Without the GST part Alt+L says so.
    h.alt('L');
    EXPECT_EQ(h.status(), "Fetching GSTIN details from the GST portal is not available in this build yet");
}

}  // namespace
}  // namespace company_test
