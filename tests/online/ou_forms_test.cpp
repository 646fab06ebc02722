// The sign-in and two-step forms against the office server of the tests:
// refusals stay on the form, a two-step code is sent once per accept (never
// again after a refusal), a failed company list leaves the account signed
// out, and a completed sign-in ends on the company list alone.
#include <fstream>
#include <sstream>

#include "app/crashlog.h"
#include "online/forms.h"
#include "tests/online/ou_fixture.h"
#include "ui/classic/company_select.h"

namespace ou_test {
namespace {

// The tests type into the real forms through key scripts and let the jobs finish, then check three
// sides: the form and its error, the App's signed-in state, and the requests the fake office
// recorded. A sign-in starts with the password; with two_step on, the code form follows, and the
// company list is opened only after both.
class SignInForms : public OnlineUiTest {
protected:
    void open_sign_in() {
        h.app().push(online::make_sign_in(h.app()));
        h.repaint();
    }
    // Types e-mail and password into the sign-in form and accepts it.
    void sign_in(const std::string& email, const std::string& pw) {
        // The form is pushed on top of whatever is showing, so tests that sign in repeatedly call
        // retire_all first. The first ENTER leaves the e-mail field, the second accepts the form,
        // and play returns when the resulting jobs are done.
        open_sign_in();
        play(email + "{ENTER}" + pw + "{ENTER}");
    }
    // A file that cannot be opened gives an empty string, so a log that was never written counts
    // as holding no secret.
    std::string file_text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// A sent value of 0 means the form refused the input itself, without asking the office.
struct SignInCase {
    const char* name;
    const char* email;
    const char* pw;
    const char* message;
    int sent;  // password sign-ins that reached the server
};

// An e-mail of spaces counts as empty and is stopped on the form. The password is not altered:
// "pw1" goes out as typed and the office, which expects "pw 1", refuses it.
TEST_F(SignInForms, RefusedSignInsStayOnTheFormWithTheirMessage) {
    const SignInCase cases[] = {
        {"e-mail of spaces", "   ", "pw 1", "Enter e-mail and password", 0},
        {"no password", "meena@office.test", "", "Enter e-mail and password", 0},
        {"wrong password", "meena@office.test", "nope", "Wrong email or password", 1},
        {"password without its inner space", "meena@office.test", "pw1", "Wrong email or password", 1},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the counts and the previous case's form, so neither an old request nor an old
        // error can satisfy the checks.
        office.calls.clear();
        h.app().retire_all();
        sign_in(c.email, c.pw);
        ASSERT_NE(form(), nullptr);
        EXPECT_EQ(form()->title(), "Sign in");
        EXPECT_EQ(form()->error, c.message);
        EXPECT_EQ(office.calls["password"], c.sent);
        EXPECT_FALSE(h.app().signed_in);
    }
}

TEST_F(SignInForms, LoginWithoutSecondStepEndsOnTheCompanyListAlone) {
    // Without a second step the office's password answer already carries an "aal2" token and lists
    // no factors, so there is nothing to challenge.
    office.two_step = false;
    office.companies_json = {R"({"id":"c1","number":10001,"name":"Shah Traders","role":"viewer","perms":["view_reports"]})"};
    h.app().push(online::make_sign_in(h.app()));  // a second form under the one typed into
    // The office compares the e-mail exactly, so the sign-in can succeed only if the blanks around
    // the address are removed before it is sent.
    sign_in("  meena@office.test\t", "pw 1");
    EXPECT_EQ(office.calls["verify"], 0);
    EXPECT_EQ(office.calls["challenge"], 0);
    // Two sign-in forms were pushed; a depth of 1 shows that the lower one went too and the
    // company list stands alone.
    ASSERT_EQ(h.depth(), 1u);
    EXPECT_NE(h.top<classic::CompanySelect>(), nullptr);
    EXPECT_TRUE(h.app().signed_in);
    EXPECT_FALSE(h.app().offline);
    ASSERT_EQ(h.app().online_companies.size(), 1u);
    EXPECT_EQ(h.app().online_companies[0].name, "Shah Traders");
    EXPECT_EQ(h.status(), "Signed in as Meena Shah");
    EXPECT_TRUE(h.drawn_text_contains("ONLINE COMPANIES"));
}

struct GreetingCase {
    const char* name;
    const char* full_name;
    bool admin;
    const char* expected;
};

// Name and administrator flag come from the office's "me" answer, so changing the office's fields
// before each sign-in is enough to change the greeting.
TEST_F(SignInForms, GreetingNamesTheAccount) {
    const GreetingCase cases[] = {
        {"full name", "Meena Shah", false, "Signed in as Meena Shah"},
        {"no full name: the e-mail", "", false, "Signed in as meena@office.test"},
        {"office administrator", "Meena Shah", true, "Signed in as Meena Shah (office administrator)"},
    };
    for (const GreetingCase& c : cases) {
        SCOPED_TRACE(c.name);
        office.two_step = false;
        office.full_name = c.full_name;
        office.is_admin = c.admin;
        h.app().retire_all();
        sign_in("meena@office.test", "pw 1");
        EXPECT_EQ(h.status(), c.expected);
    }
}

struct CodeCase {
    const char* name;
    const char* typed;
    const char* message;  // empty: accepted
    int verified;         // codes sent to the server
};

// Everything but digits is dropped and exactly six must remain: "123 456" becomes 123456 and is
// sent, "1234567" is refused rather than cut to six, and "abcdef" leaves none.
TEST_F(SignInForms, TheCodeFormTakesSixDigitsWhateverSeparatesThem) {
    const CodeCase cases[] = {
        {"space between the groups", "123 456", "", 1},
        {"dash between the groups", "123-456", "", 1},
        {"five digits", "12345", "Type the 6 digits shown in the authenticator app", 0},
        {"seven digits", "1234567", "Type the 6 digits shown in the authenticator app", 0},
        {"letters only", "abcdef", "Type the 6 digits shown in the authenticator app", 0},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        office.calls.clear();
        h.app().retire_all();
        sign_in("meena@office.test", "pw 1");
        ASSERT_NE(form(), nullptr);
        ASSERT_EQ(form()->title(), "Two-step verification");
        EXPECT_EQ(h.depth(), 1u);  // the code form took the sign-in form's place
        // The second and third cases begin after an accepted one, so this also shows that a new
        // password sign-in does not inherit the earlier signed-in state while its code is
        // outstanding.
        EXPECT_FALSE(h.app().signed_in);
        play(std::string(c.typed) + "{ENTER}");
        EXPECT_EQ(office.calls["verify"], c.verified);
        // An empty message marks an accepted code, where the form has given way to the company
        // list.
        if (*c.message) {
            ASSERT_NE(form(), nullptr);
            EXPECT_EQ(form()->error, c.message);
        } else {
            EXPECT_NE(h.top<classic::CompanySelect>(), nullptr);
            EXPECT_TRUE(h.app().signed_in);
        }
    }
}

TEST_F(SignInForms, ARefusedCodeIsNeverSentAgain) {
    sign_in("meena@office.test", "pw 1");
    play("111111{ENTER}");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->error, "Wrong or expired code - try the current one");
    EXPECT_EQ(form()->values["code"], "");  // the spent code is gone from the field
    // The office logs each code before judging it, so this list shows every code sent, refused
    // ones included.
    EXPECT_EQ(office.codes, std::vector<std::string>{"111111"});
    // Accepting again sends nothing: an empty field, then the same code typed again.
    play("{ENTER}");
    // The complaint is now about the missing digits, which shows that the emptied field was judged
    // afresh and the old code was not reused.
    EXPECT_EQ(form()->error, "Type the 6 digits shown in the authenticator app");
    // "111 111" reduces to the digits already refused. The message is the same as for the office's
    // refusal, but the unchanged log below shows that it was given without sending anything.
    play("111 111{ENTER}");
    EXPECT_EQ(form()->error, "Wrong or expired code - try the current one");
    EXPECT_EQ(office.codes, std::vector<std::string>{"111111"});
    // A new code goes out once, with a new challenge.
    play("123456{ENTER}");
    EXPECT_EQ(office.codes, (std::vector<std::string>{"111111", "123456"}));
    // Two codes were sent and two challenges taken; the two accepts that were held back did not
    // use one.
    EXPECT_EQ(office.calls["challenge"], 2);
    EXPECT_TRUE(h.app().signed_in);
}

TEST_F(SignInForms, AFailedCompanyListLeavesTheAccountSignedOut) {
    // Password and code are both accepted here; only the company list that follows them fails.
    office.companies_status = 503;
    // Taken before the sign-in, since the failed read must leave the App's list at the same size.
    const auto before = h.app().online_companies.size();
    sign_in("meena@office.test", "pw 1");
    play("123456{ENTER}");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->title(), "Two-step verification");
    EXPECT_EQ(form()->error, "Server busy");
    EXPECT_TRUE(online::app_client(h.app()).access_token.empty());
    EXPECT_TRUE(online::app_client(h.app()).refresh_token.empty());
    EXPECT_EQ(h.app().online_companies.size(), before);
    // Brings the App's flag up to date with the client, so the check reflects the cleared tokens
    // and not an older copy.
    h.app().copy_sync_status();
    EXPECT_FALSE(h.app().signed_in);
}

TEST_F(SignInForms, NoSecretReachesTheStatusLineOrTheCrashLog) {
    office.password = "Pass-9876";
    sign_in("meena@office.test", "Pass-9876");
    // A refused and an accepted code are both typed, so the search below covers what either
    // outcome leaves behind.
    play("222222{ENTER}");  // refused
    play("123456{ENTER}");
    ASSERT_TRUE(h.app().signed_in);
    // "refresh-secret" is the common start of the refresh tokens the office hands out, so one
    // search finds any of them whatever its number.
    for (const std::string& secret : {std::string("Pass-9876"), std::string("123456"), std::string("222222"),
                                      std::string("refresh-secret")}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(h.app().status_text.find(secret), std::string::npos);
        EXPECT_EQ(crash::last_action().find(secret), std::string::npos);
        EXPECT_EQ(file_text(h.app().crash_log_path).find(secret), std::string::npos);
        EXPECT_EQ(file_text(h.app().settings_path).find(secret), std::string::npos);
    }
}

TEST_F(SignInForms, CodeDigitsTypedIntoTheCodeFormStayOutOfTheLastAction) {
    sign_in("meena@office.test", "pw 1");
    ASSERT_EQ(form()->title(), "Two-step verification");
    // Types one key without accepting, so the last action is still that key. The character code of
    // "9" is 57, hence "ch=57"; requiring "[masked]" as well keeps an empty last action from
    // passing.
    h.type("9");
    EXPECT_EQ(crash::last_action().find("ch=57"), std::string::npos);
    EXPECT_NE(crash::last_action().find("[masked]"), std::string::npos);
}

}  // namespace
}  // namespace ou_test
