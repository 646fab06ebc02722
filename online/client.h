#pragma once
// The online client: sign-in with passwords and two-step codes, the tokens of
// the signed-in office login, the remote procedures of the online-company
// server (profile, companies, members, staff) and the document push and pull.
//
// Every exchange is synchronous and runs on a background job that holds the
// App's lock (one exchange at a time; the client has no lock of its own).
// Failures are cloud::Error carrying the user's message and the HTTP status,
// or the JSON reader's "JSON: " errors for an answer that is not JSON.
//
// Safety rules kept here: the server is reached over https only (an http
// address is refused before anything is sent); tokens, passwords and codes
// never appear in an error message; a two-step code is sent exactly once per
// verify_factor call and never resent after a refresh.
//
// Index: client.cpp (answers, tokens, sign-in, verification, refresh, sign-out),
// rpc.cpp (the envelope and the procedures), push_pull.cpp (push_docs, pull_docs).
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/online_company.h"
#include "foundation/json.h"
#include "online/docs.h"
#include "platform/http.h"

namespace cloud {

// A failure of the online client: what() is the message for the user; status
// is the HTTP status of a refused answer, 401 for "Please sign in" and
// "Session expired - please sign in again", 0 when no answer came.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, int status) : std::runtime_error(message), status(status) {}
    int status = 0;
};

// A user who has access to one online company.
struct Member {
    std::string user_id;
    std::string email;
    std::string full_name;
    std::string role;
};

// An office staff login that can be given access to a company.
struct Staff {
    std::string id;
    std::string email;
    std::string full_name;
    std::string role;
};

// (kind, uid) of one document.
using DocKey = std::pair<std::string, std::string>;

// What the server said to a push. A push refused for want of rights does not
// throw: it comes back with refused set, the server's "No permission" text and
// the documents it named (all of the pushed ones when it named none), so that
// the sync drops only those from the outbox. Nothing of a refused push is kept
// by the server.
struct PushResult {
    bool refused = false;
    std::string message;          // the server's text, beginning "No permission"
    std::vector<DocKey> refused_docs;
};

// The owner's ten permission keys, ascending.
const std::set<std::string>& owner_perms();

// The HTTP hook: (method, URL, headers, body) -> answer.
using Transport = std::function<HttpResult(const std::string&, const std::string&, const HttpHeaders&,
                                           const std::string&)>;

class Client {
public:
    // ---- deployment settings (set at start-up) ---------------------------------
    std::string auth_url;   // base address of the authentication service ("https://...")
    std::string auth_key;   // "apikey" of every authentication exchange
    std::string rpc_url;    // complete address of the remote-procedure endpoint
    std::string rpc_key;    // "apikey" of every remote-procedure call
    Transport transport;    // the HTTP hook; unset: every call fails at once
    std::function<std::int64_t()> clock;  // seconds since 1970; unset: tokens renewed only after a 401

    // ---- session of the signed-in office login ----------------------------------
    std::string access_token;   // empty when signed out
    std::string refresh_token;  // empty when signed out
    std::string user_id;
    std::string email;
    std::string full_name;      // from the profile
    bool is_admin = false;      // from the profile
    std::int64_t expires_at = 0;  // clock seconds when the access token expires
    std::string factor_id;      // set only while a sign-in waits for its two-step code

    // ---- sign-in and tokens (client.cpp) ----------------------------------------
    // Password sign-in. Afterwards factor_id is empty when the login is
    // complete, else it names the factor whose code verify_factor takes.
    void sign_in(const std::string& login_email, const std::string& password);
    // Sends the code once against a new challenge of factor_id; nothing when
    // factor_id is empty. A refused code leaves factor_id set and is never
    // sent again by the client.
    void verify_factor(const std::string& code);
    // Renews both tokens with the refresh token.
    void refresh_session();
    // Renews the session when no access token is held or it is in its last 59 s.
    void ensure_token();
    // One POST to auth_url + path with the sign-in headers; refusals throw.
    HttpResult request(const std::string& method, const std::string& path, const std::string& body);
    // Ends the session on the server (when a token is held; failures ignored)
    // and empties the tokens, user id and e-mail.
    void sign_out();
    // Empties the session at once and returns a client that can send the
    // logout for it into `out` (addresses, key, transport and the old access
    // token); false when no token was held. Used by the App's sign-out so that
    // the window never waits for the server.
    bool take_logout(Client& out);
    // Takes a token answer into the session fields.
    void store_session(const Json& answer);
    // True when signed in: a refresh token and no two-step code pending.
    bool signed_in() const { return !refresh_token.empty() && factor_id.empty(); }

    // ---- remote procedures (rpc.cpp) --------------------------------------------
    // One prepared body to rpc_url: token renewal first, one resend after a
    // 401 (never for verification), error texts. Returns the accepted answer.
    HttpResult rpc_post(const std::string& body);
    // {"action": action, ...params} sent with rpc_post; the answer as JSON
    // (null for an empty body).
    Json rpc(const std::string& action, const Json& params);

    void load_profile();                                  // "me"
    std::vector<Company> my_companies();                  // "my_companies"
    Company create_company(const std::string& name, const Json& info);  // "create_company"
    std::vector<Member> company_users(const std::string& company_id);   // "company_users"
    std::vector<Staff> office_staff();                    // "office_staff"
    void add_member(const std::string& company_id, const std::string& member_email, const std::string& role);
    void remove_member(const std::string& company_id, const std::string& member_user_id);

    // ---- documents (push_pull.cpp) ------------------------------------------------
    // Sends the documents ("put_docs") with the push mode ("edit", "import",
    // "restore"). Throws as rpc_post does, except a "No permission" refusal,
    // which is returned (see PushResult).
    PushResult push_docs(const std::string& company_id, const std::vector<docsync::Doc>& docs,
                         const std::string& mode);
    // Every document after revision `since`, in pages of 1000. `last` ends as
    // the largest revision seen, never below since; a full page that does not
    // raise it ends the pull. On failure nothing is returned and last is
    // left alone. With max_pages above 0 at most that many pages are asked
    // for, and `more` (when given) says whether the last of them was full and
    // raised the revision, so that more may wait on the server.
    std::vector<docsync::Doc> pull_docs(const std::string& company_id, std::int64_t since, std::int64_t& last,
                                        int max_pages = 0, bool* more = nullptr);

    // One POST through the transport. Refuses (cloud::Error, status 0) when no
    // transport is installed or the address is not https.
    HttpResult send(const std::string& url, const HttpHeaders& headers, const std::string& body);
};

// The message for a refused answer: the transport's error, else the server's
// "msg", "message", "error_description" or "error" text ("Invalid login
// credentials" reads "Wrong email or password"), else "Server error (" + status + ")".
std::string error_text(const HttpResult& answer);

// Reading answers: the text of a string or number; the integer (truncated
// decimals, bools, leading digits of a string); the flag.
std::string json_text(const Json& v);
std::int64_t json_int(const Json& v);
bool json_flag(const Json& v);

// The "aal" claim of a token's payload; "" when it cannot be read.
std::string token_level(const std::string& token);

// True for an address the client may use: https with a host.
bool secure_url(const std::string& url);

// Pages of a pull.
inline constexpr int kPullPage = 1000;

}  // namespace cloud
