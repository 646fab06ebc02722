#pragma once
// A whole App on the headless back end whose online client talks to a small
// office server kept in the test (a transport hook): password sign-in with or
// without a two-step code, the profile, the company list, members and staff.
// It counts every exchange, so the tests see what reached the "server".
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/progress_screen.h"
#include "books/company_create.h"
#include "foundation/json.h"
#include "online/forms.h"
#include "online/session.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"

namespace ou_test {

// base64url without padding, for the fake tokens' payloads.
inline std::string ou_b64url(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    int val = 0, bits = -6;
    for (unsigned char c : in) {
        val = (val << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(t[(val >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6) out.push_back(t[((val << 8) >> (bits + 8)) & 0x3F]);
    return out;
}

// A token whose payload carries the assurance level.
inline std::string ou_token(const std::string& aal, int n) {
    return ou_b64url("{\"alg\":\"HS256\"}") + "." + ou_b64url("{\"aal\":\"" + aal + "\",\"n\":" + std::to_string(n) + "}") +
           ".sig";
}

struct FakeMember {
    std::string user_id, email, full_name, role;
};

// The office server of the tests. Answers are fixed by the fields below.
struct FakeOffice {
    std::string email = "meena@office.test";
    std::string password = "pw 1";  // the inner space is part of it
    bool two_step = true;
    std::string good_code = "123456";
    std::string full_name = "Meena Shah";
    bool is_admin = false;
    int companies_status = 200;         // answer status of "my_companies"
    std::string members_refusal;        // non-empty: add_member/remove_member answer 403 with it
    std::vector<std::string> companies_json;  // elements of the my_companies answer
    std::vector<FakeMember> members{{"u1", "meena@office.test", "Meena Shah", "owner"},
                                    {"u2", "ravi@office.test", "Ravi", "accountant"}};
    std::string staff_json = "[{\"id\":\"s1\",\"email\":\"boss@office.test\",\"full_name\":\"Boss\",\"role\":\"admin\"},"
                             "{\"id\":\"s2\",\"email\":\"asha@office.test\",\"full_name\":\"Asha\",\"role\":\"staff\"}]";
    int staff_status = 200;
    int new_number = 10234;             // the number create_company gives
    std::string create_refusal;         // non-empty: create_company answers 403 with it

    std::map<std::string, int> calls;   // "password", "challenge", "verify", or an action name
    std::vector<std::string> codes;     // every code sent to verify
    std::vector<std::string> bodies;    // every rpc body
    int token_n = 0;

    HttpResult answer(const std::string& url, const std::string& body) {
        const Json in = body.empty() ? Json{} : json_parse(body);
        if (url.find("/auth/v1/token?grant_type=password") != std::string::npos) {
            ++calls["password"];
            if (in.get("email").text != email || in.get("password").text != password)
                return {400, "{\"error_description\":\"Invalid login credentials\"}", ""};
            return {200, token_answer(two_step ? "aal1" : "aal2"), ""};
        }
        if (url.find("/challenge") != std::string::npos) {
            ++calls["challenge"];
            return {200, "{\"id\":\"ch" + std::to_string(calls["challenge"]) + "\"}", ""};
        }
        if (url.find("/verify") != std::string::npos) {
            ++calls["verify"];
            codes.push_back(in.get("code").text);
            if (in.get("code").text != good_code) return {422, "{\"msg\":\"Invalid TOTP code entered\"}", ""};
            return {200, token_answer("aal2"), ""};
        }
        if (url.find("/auth/v1/logout") != std::string::npos) {
            ++calls["logout"];
            return {204, "", ""};
        }
        const std::string action = in.get("action").text;
        ++calls[action];
        bodies.push_back(body);
        if (action == "me")
            return {200, "{\"user_id\":\"u1\",\"email\":\"" + email + "\",\"full_name\":\"" + full_name +
                             "\",\"is_admin\":" + (is_admin ? "true" : "false") + "}", ""};
        if (action == "my_companies") {
            if (companies_status != 200) return {companies_status, "{\"message\":\"Server busy\"}", ""};
            std::string out = "[";
            for (std::size_t i = 0; i < companies_json.size(); ++i) out += (i ? "," : "") + companies_json[i];
            return {200, out + "]", ""};
        }
        if (action == "company_users") {
            std::string out = "[";
            for (std::size_t i = 0; i < members.size(); ++i)
                out += std::string(i ? "," : "") + "{\"user_id\":\"" + members[i].user_id + "\",\"email\":\"" +
                       members[i].email + "\",\"full_name\":\"" + members[i].full_name + "\",\"role\":\"" +
                       members[i].role + "\"}";
            return {200, out + "]", ""};
        }
        if (action == "office_staff") {
            if (staff_status != 200) return {staff_status, "{\"message\":\"No permission\"}", ""};
            return {200, staff_json, ""};
        }
        if (action == "create_company") {
            if (!create_refusal.empty()) return {403, "{\"message\":\"" + create_refusal + "\"}", ""};
            return {200, "{\"id\":\"c-new\",\"number\":" + std::to_string(new_number) + ",\"name\":\"" +
                             in.get("p_name").text + "\"}", ""};
        }
        if (action == "add_member" || action == "remove_member") {
            if (!members_refusal.empty()) return {403, "{\"message\":\"" + members_refusal + "\"}", ""};
            if (action == "add_member") {
                const std::string e = in.get("p_email").text, r = in.get("p_role").text;
                bool found = false;
                for (FakeMember& m : members)
                    if (m.email == e) m.role = r, found = true;
                if (!found) members.push_back({"u" + std::to_string(members.size() + 1), e, "", r});
            } else {
                const std::string u = in.get("p_user").text;
                std::erase_if(members, [&](const FakeMember& m) { return m.user_id == u; });
            }
            return {200, "null", ""};
        }
        return {404, "{\"message\":\"unknown action\"}", ""};
    }

    std::string token_answer(const std::string& aal) {
        ++token_n;
        return "{\"access_token\":\"" + ou_token(aal, token_n) + "\",\"refresh_token\":\"refresh-secret-" +
               std::to_string(token_n) + "\",\"expires_in\":3600,\"user\":{\"id\":\"u1\",\"email\":\"" + email +
               "\",\"factors\":[" +
               (two_step ? "{\"id\":\"f1\",\"status\":\"verified\",\"factor_type\":\"totp\"}" : "") + "]}}";
    }
};

// Runs the App's background jobs to their completions (at most ten seconds).
inline void ou_settle(testsupport::AppHarness& h) {
    for (int i = 0; i < 2000; ++i) {
        // A step run (the Modern home's figures gather in steps when the
        // machine is slow) takes every key until it ends: run it out.
        while (step_run_showing(h.app())) h.app().progress_tick();
        h.pump();
        if (h.app().jobs.pending() == 0) {
            h.pump();
            if (h.app().jobs.pending() == 0) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "a background job did not finish";
}

class OnlineUiTest : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    FakeOffice office;

    void SetUp() override {
        cloud::Client& c = online::app_client(h.app());
        c.auth_url = "https://office.test";
        c.auth_key = "anon-key";
        c.rpc_url = "https://office.test/rpc";
        c.rpc_key = "anon-key";
        c.clock = [] { return std::int64_t{1'800'000'000}; };
        c.transport = [this](const std::string&, const std::string& url, const HttpHeaders&,
                             const std::string& body) { return office.answer(url, body); };
    }

    void settle() { ou_settle(h); }

    // Keys of a key script, then the jobs they started run to their end.
    void play(const std::string& keys) {
        h.script(keys);
        settle();
    }

    FormEditor* form() { return h.top<FormEditor>(); }

    // The account signed in without the forms (tokens set, profile copied).
    void mark_signed_in(bool admin = false) {
        cloud::Client& c = online::app_client(h.app());
        c.access_token = ou_token("aal2", 99);
        c.refresh_token = "refresh-secret-99";
        c.expires_at = std::int64_t{1'800'000'000} + 3600;
        c.user_id = "u1";
        c.email = office.email;
        c.full_name = office.full_name;
        c.is_admin = admin;
        c.factor_id.clear();
        h.app().offline = false;
        h.app().copy_sync_status();
    }

    // Makes a company on this PC and opens it; returns its books.db path.
    std::string open_local(const std::string& name) {
        CompanyInfo info;
        info.name = name;
        info.fy_from = 20260401;
        info.books_from = 20260401;
        const std::string path = new_company(h.app().data_path, info, 0);
        h.app().load_company(path);
        h.repaint();
        settle();
        return path;
    }
};

}  // namespace ou_test
