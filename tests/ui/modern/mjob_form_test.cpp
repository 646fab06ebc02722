// The service job form: a new job's defaults and refusals (nothing stored,
// the form kept open with what was typed), saving and following a job to
// Done with its history, the customer's phone, a party made from the list,
// the staff choices, the WhatsApp message, the rights of the opener and of
// Delete, and lists built once per form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/users.h"
#include "foundation/db.h"
#include "quick/masters.h"
#include "quick/service.h"
#include "tests/ui/modern/mjob_fixture.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/helpers.h"
#include "ui/modern/master_popup.h"

namespace mjob_test {
namespace {

// Defaults are read from one new form, then each refusal runs on a form of its own. jobs() gives 0
// while the table svc_jobs does not exist, so "nothing stored" can be checked before any job was
// ever saved.
TEST_F(JobForms, ANewJobStartsOpenAsARepairAndRefusesWhatIsMissing) {
    mui::JobForm& f = open_job();
    EXPECT_EQ(f.title_text, "Service Job - New");
    EXPECT_EQ(f.kit.value("status"), "Open");
    EXPECT_EQ(f.kit.value("kind"), "Repair");
    EXPECT_EQ(focused_key(f.kit), "kind");
    EXPECT_TRUE(h.drawn_text_contains("Saved changes show here: who, when, what"));
    EXPECT_FALSE(h.drawn_text_contains("Delete"));

    // refuse_each pops only the forms it opened itself; this one would otherwise stay under them
    // to the end of the test.
    h.app().pop();
    // Each case fills just enough to get past the refusals before it. The last charge is one rupee
    // over ten lakh crore (10,000,000,000,000) and gets the same message as text that is no
    // number.
    refuse_each(
        {
            {"no customer", {{"product", "Mixer grinder"}}, "Enter the customer"},
            {"neither product nor problem", {{"party", "Walk-in Ravi"}}, "Enter the product or the problem"},
            {"charges that do not read",
             {{"party", "Ravi Traders"}, {"product", "Mixer grinder"}, {"charges", "12abc"}},
             "Not a number: 12abc"},
            {"charges past ten lakh crore rupees",
             {{"party", "Ravi Traders"}, {"product", "Mixer grinder"}, {"charges", "10000000000001"}},
             "Not a number: 10000000000001"},
        },
        [this] { open_job(); }, [this] { return jobs(); });
}

// One job goes through three openings: made as Open, marked Done, then given another customer
// text. The stored job is loaded again after each save, so the checks read the database and not
// the form.
TEST_F(JobForms, AJobSavedThenDoneKeepsItsHistory) {
    open_job();
    type_into("kind", "Installation");
    type_into("party", "Ravi Traders");
    EXPECT_EQ(job()->kit.value("phone"), "9876543210");  // the customer's phone comes with the pick
    type_into("product", "Phone Case");
    type_into("serial", "IMEI 1234");
    type_into("callby", "Asha");
    h.ctrl('A');
    // A save that passes closes the form, so job() is null; after a refusal the form is still on
    // top and error_line() tells why.
    ASSERT_FALSE(job()) << error_line();
    EXPECT_EQ(h.status(), "Service job J-1 saved - Open");
    const std::int64_t id = db::query_int(books().db, "SELECT MAX(id) FROM svc_jobs");
    quick::Job j = quick::load_service_job(books(), id);
    EXPECT_EQ(j.kind, "Installation");
    EXPECT_EQ(j.party, ravi_id);
    // The product was typed as the exact name of an item, so the job holds the item's id.
    EXPECT_EQ(j.item, case_id);
    EXPECT_EQ(j.serial, "IMEI 1234");
    EXPECT_EQ(j.call_by, "Asha");

    mui::JobForm& f = open_job(id);
    EXPECT_EQ(f.title_text, "Service Job J-1");
    // A saved job starts on its status, where a new one starts on its kind.
    EXPECT_EQ(focused_key(f.kit), "status");
    ASSERT_EQ(f.history.size(), 1u);
    EXPECT_TRUE(h.drawn_text_contains(f.history[0].text));
    type_into("status", "Done");
    type_into("charges", "500");
    type_into("assigned", "Vijay");
    // Ctrl+S saves and closes just as Ctrl+A did for the first save.
    h.ctrl('S');
    ASSERT_FALSE(job()) << error_line();
    EXPECT_EQ(h.status(), "Service job J-1 saved - Done");
    j = quick::load_service_job(books(), id);
    EXPECT_EQ(j.status, "Done");
    // Money is stored in paise: 500 typed becomes 50000.
    EXPECT_EQ(j.charges, 50000);
    EXPECT_NE(j.done, 0);
    const std::vector<quick::JobLog> log = quick::service_job_log(books(), id);
    // One line for each save, the oldest first: log[0] is the opening and log[1] the change to
    // Done.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].text.find("Status: Open -> Done"), std::string::npos) << log[1].text;

    // The newest line shows first; a typed-over party is no longer linked.
    mui::JobForm& again = open_job(id);
    EXPECT_EQ(again.history.size(), 2u);
    // Only the first 20 bytes are looked for, so the check does not depend on how the rest of a
    // long line is drawn.
    EXPECT_TRUE(h.drawn_text_contains(log[1].text.substr(0, 20)));
    type_into("party", "Ravi Traders (shop)");
    h.ctrl('A');
    ASSERT_FALSE(job()) << error_line();
    j = quick::load_service_job(books(), id);
    // Party 0 means no linked master; the typed text is still kept as the customer's name.
    EXPECT_EQ(j.party, 0);
    EXPECT_EQ(j.customer, "Ravi Traders (shop)");
}

// The order of typing matters: with the phone empty, picking Ravi Traders would bring 9876543210,
// as the test above shows.
TEST_F(JobForms, ThePhoneFollowsTheCustomerOnlyWhenEmpty) {
    open_job();
    type_into("phone", "1111");
    type_into("party", "Ravi Traders");
    EXPECT_EQ(job()->kit.value("phone"), "1111");
}

// Unlike a pick from the list, a party made here replaces a phone that was already typed: 1111
// gives way to the new party's number.
TEST_F(JobForms, APartyMadeFromTheListFillsThePhoneAndMarksTheForm) {
    mui::JobForm& f = open_job();
    type_into("phone", "1111");
    // Typing the phone has marked the form as changed. The mark is cleared so that the check at
    // the end can only pass through the making of the party.
    f.changed = false;
    mui::Field* party = f.kit.find("party");
    ASSERT_TRUE(party && party->create);
    // Calling the field's own callback stands for choosing the create row of its list; it opens
    // the master popup over the job.
    party->create("Sunita Sharma");
    h.repaint();
    auto* pf = h.top<mui::MasterPopup>();
    ASSERT_TRUE(pf);
    mparty_test::MasterForms::enter(*pf, "phone", "9000000001");
    save();
    // The pointers are compared to show that the same form came back to the top, not a new one in
    // its place.
    ASSERT_EQ(job(), &f) << h.status();
    EXPECT_EQ(f.kit.value("party"), "Sunita Sharma");
    EXPECT_EQ(f.kit.value("phone"), "9000000001");
    EXPECT_NE(f.kit.find("party")->id, 0);
    EXPECT_EQ(focused_key(f.kit), "phone");
    // Leaving now asks, so the new customer is not dropped unseen.
    EXPECT_TRUE(f.changed);
    h.press(plat::VK_ESCAPE);
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Close without saving?");
}

// Three names go in and two come out: the user "asha patil" matches the employee "Asha Patil"
// whatever the letter case, and the employee's spelling and hint are the ones kept.
TEST_F(JobForms, StaffAreEmployeesThenUsersNotListedYet) {
    quick::Party emp;
    emp.name = "Asha Patil";
    emp.employee = true;
    quick::save_party(books(), emp);
    if (!users::has_password_hasher()) {
        users::PasswordHasher plain;  // no real work needed here
        plain.hash = [](std::string_view pw) { return "test$" + std::string(pw); };
        plain.verify = [](std::string_view stored, std::string_view pw) { return stored == "test$" + std::string(pw); };
        users::set_password_hasher(plain);
    }
    for (const char* name : {"asha patil", "Manager"}) {
        users::User u;
        u.name = name;
        u.role = "admin";
        users::store_user(books().db, "", u, "secret1");
    }
    const std::vector<mui::Option> staff = mui::staff_options(h.app());
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_EQ(staff[0].label, "Asha Patil");
    EXPECT_EQ(staff[0].hint, "employee");
    EXPECT_EQ(staff[1].label, "Manager");
    EXPECT_EQ(staff[1].hint, "user");
}

TEST_F(JobForms, TheWhatsAppMessageFollowsTheFieldsAndASaleInvoiceOpensOverTheJob) {
    const std::int64_t id = saved_job();
    mui::JobForm& f = open_job(id);
    struct Case {
        const char* name;
        const char* serial;
        const char* charges;
        const char* tail;
    };
    const Case cases[] = {
        {"serial and charges", "SN9", "500", "\nMixer grinder (SN9)\nStatus: Done\nCharges: \u20B9 500.00\nThank you!"},
        {"no serial, no charges", "", "", "\nMixer grinder\nStatus: Done\nThank you!"},
        {"charges that do not read are left out", "", "5x", "\nMixer grinder\nStatus: Done\nThank you!"},
    };
    // Status is typed once and holds for all the cases. Serial and charges are set directly below,
    // because typing would drop the letter of "5x" before the message could meet it.
    type_into("status", "Done");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.kit.find("serial")->text = c.serial;
        f.kit.find("charges")->text = c.charges;
        // The whole message is compared, so a part left out must take its brackets or its line
        // with it: no "()" after the product and no empty "Charges:" line.
        EXPECT_EQ(f.share_text(), "*Modern Test Traders*\nService job J-1" + std::string(c.tail));
    }
    // The button sends the message as the fields read to the phone shown.
    f.kit.find("phone")->text = "98200 11223";
    // Counted before the click, so that exactly one link is shown to come from the button.
    const std::size_t opened = h.platform().opened().size();
    ASSERT_TRUE(click_caption("WhatsApp"));
    ASSERT_EQ(h.platform().opened().size(), opened + 1);
    const std::string link = h.platform().opened().back();
    // The space in the typed phone is gone in the link: "98200 11223" is sent as 9820011223.
    EXPECT_NE(link.find("9820011223"), std::string::npos) << link;
    EXPECT_NE(link.find(mui::url_encode(f.share_text())), std::string::npos) << link;

    // "Sale invoice" opens an empty invoice over the job, which stays.
    ASSERT_TRUE(click_caption("Sale invoice"));
    mui::DocForm* doc = h.top<mui::DocForm>();
    ASSERT_TRUE(doc) << h.status();
    // The job's customer is not carried over to the invoice.
    EXPECT_EQ(doc->kit.value("party"), "");
    doc->close_self();
    EXPECT_EQ(job(), &f);
}

// The job is saved before the first change of login, because the "sales" role alone cannot open
// the form that saved_job() needs.
TEST_F(JobForms, TheOpenerNeedsServiceAndDeleteNeedsTheRightBeforeAsking) {
    const std::int64_t id = saved_job();
    log_in_with({"sales"});
    // Called directly and not through the fixture's open_job(), which expects a form and
    // dereferences it.
    mui::open_job(h.app(), 0);
    EXPECT_FALSE(job());
    EXPECT_TRUE(h.status_error());

    log_in_with({"service"});
    open_job(id);
    ASSERT_TRUE(click_caption("Delete"));
    EXPECT_EQ(h.status(), "Your role cannot delete entries");
    // Refused before asking: no question is up and the job is still stored.
    EXPECT_FALSE(question());
    EXPECT_EQ(jobs(), 1);

    // The form stays open from the login before. Delete now asks, so the right is looked up at the
    // click and not kept from the opening.
    log_in_with({"service", "delete_vouchers"});
    ASSERT_TRUE(click_caption("Delete"));
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Delete this service job?");
    // Answering yes removes the row and closes the form in one go.
    h.type("y");
    EXPECT_FALSE(job());
    EXPECT_EQ(h.status(), "Deleted");
    EXPECT_EQ(jobs(), 0);
}

TEST_F(JobForms, ListsAreBuiltOncePerForm) {
    mui::JobForm& f = open_job();
    for (const char* key : {"party", "product", "callby"}) {
        SCOPED_TRACE(key);
        mui::Field* field = f.kit.find(key);
        ASSERT_TRUE(field && field->options);
        // The first call may build the list and run its queries; it has to come before the
        // counter, which then sees only the second call.
        const std::size_t first = field->options().size();
        modern_test::StatementCount count(books().db.handle());
        EXPECT_EQ(field->options().size(), first);
        // No SQL statement at all for the second call: the list comes from what the form already
        // holds.
        EXPECT_EQ(count.count(), 0);
    }
}

}  // namespace
}  // namespace mjob_test
