// The online client's authentication side: reading answers, the tokens and
// their assurance level, password sign-in, the two-step code, refresh and
// sign-out. Remote procedures are in rpc.cpp, documents in push_pull.cpp.
#include "online/client.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <cctype>

namespace cloud {

namespace {

bool accepted(int status) { return status >= 200 && status <= 299; }

// The member's value in an object, by the rules of Json::get.
const Json& member(const Json& v, std::string_view key) { return v.get(key); }

// {"k1":"v1",...} with every value a JSON string.
std::string string_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    std::string out = "{";
    for (const auto& [k, v] : members) {
        // The text starts as "{", so a length above 1 means a member is already there and a comma
        // is due.
        if (out.size() > 1) out += ',';
        json_write_string(out, k);
        out += ':';
        json_write_string(out, v);
    }
    out += '}';
    return out;
}

// Status 0 marks an error for which there is no HTTP answer.
Error no_connection(const HttpResult& r) { return Error("No internet connection to the server (" + r.error + ")", 0); }

// Base64 with '-' and '_' read as '+' and '/', characters outside the
// alphabet skipped, no padding needed.
std::string decode_base64url(std::string_view in) {
    std::string out;
    unsigned bits = 0;
    int pending = 0;
    for (char ch : in) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+' || ch == '-') v = 62;
        else if (ch == '/' || ch == '_') v = 63;
        else continue;
        // Each character adds 6 bits, and a byte is taken as soon as 8 are waiting. "TW" gives 19
        // * 64 + 22 = 1238 with 12 bits pending; shifted right by 4 that is 77, the letter M, and
        // 4 bits stay for the next byte. Fewer than 8 bits left at the end are dropped.
        bits = (bits << 6) | static_cast<unsigned>(v);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out += static_cast<char>((bits >> pending) & 0xFF);
        }
    }
    return out;
}

}  // namespace

// ---- reading answers ------------------------------------------------------------

std::string json_text(const Json& v) {
    return v.type == Json::String || v.type == Json::Number ? v.text : std::string();
}

// Numbers arrive as text. "3600" is read as an integer and "3.6e3" through a double, both giving
// 3600; a string without leading digits gives 0, as do other types.
std::int64_t json_int(const Json& v) {
    switch (v.type) {
    case Json::Bool: return v.flag ? 1 : 0;
    case Json::Number:
        if (v.text.find_first_of(".eE") != std::string::npos)
            return static_cast<std::int64_t>(std::strtod(v.text.c_str(), nullptr));
        return std::strtoll(v.text.c_str(), nullptr, 10);
    case Json::String: return std::strtoll(v.text.c_str(), nullptr, 10);
    default: return 0;
    }
}

bool json_flag(const Json& v) {
    switch (v.type) {
    case Json::Bool: return v.flag;
    case Json::Number: return json_int(v) != 0;
    // A string is true when it is not empty, whatever it says: "0" and "false" both count as true.
    case Json::String: return !v.text.empty();
    default: return false;
    }
}

// Takes the first text available: the transport's own error, then the first non-empty string among
// the listed members in their order, then the bare status. A body that is not JSON also ends at
// the status.
std::string error_text(const HttpResult& answer) {
    if (!answer.error.empty()) return answer.error;
    try {
        const Json body = json_parse(answer.body);
        for (const char* key : {"msg", "message", "error_description", "error"}) {
            const Json& v = member(body, key);
            if (v.type != Json::String || v.text.empty()) continue;
            return v.text == "Invalid login credentials" ? "Wrong email or password" : v.text;
        }
    } catch (const std::exception&) {
    }
    return "Server error (" + std::to_string(answer.status) + ")";
}

// Reads the "aal" member from the middle of the token's three dot-separated parts. A token without
// two dots, or whose payload does not parse, gives an empty level, which sign_in treats as not yet
// "aal2".
std::string token_level(const std::string& token) {
    const std::size_t a = token.find('.');
    if (a == std::string::npos) return {};
    const std::size_t b = token.find('.', a + 1);
    if (b == std::string::npos) return {};
    try {
        const Json payload = json_parse(decode_base64url(std::string_view(token).substr(a + 1, b - a - 1)));
        const Json& aal = member(payload, "aal");
        if (aal.type == Json::Bool) return aal.flag ? "true" : "false";
        return json_text(aal);
    } catch (const std::exception&) {
        return {};
    }
}

bool secure_url(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    // The bare scheme without a host is refused here, which also makes the indexing below valid.
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    const char host = url[scheme.size()];
    return host != '/' && host != ':' && host != '?' && host != '#';
}

const std::set<std::string>& owner_perms() {
    static const std::set<std::string> perms = {"enter_vouchers", "view_reports", "alter_vouchers",
                                                "delete_vouchers", "import_data", "manage_masters",
                                                "backup_data", "restore_data", "alter_company", "manage_users"};
    return perms;
}

// ---- exchanges -------------------------------------------------------------------

HttpResult Client::send(const std::string& url, const HttpHeaders& headers, const std::string& body) {
    // Each exchange in this class passes through here, so the checks for a transport and for https
    // hold for all of them.
    if (!transport) throw Error("The online server is not set up on this computer", 0);
    // Tokens, passwords and codes never travel in clear text.
    if (!secure_url(url))
        throw Error("The online server's address must begin with https:// - an unsecured address is refused", 0);
    return transport("POST", url, headers, body);
}

HttpResult Client::request(const std::string& method, const std::string& path, const std::string& body) {
    (void)method;  // every exchange is a POST
    HttpResult r = send(auth_url + path,
                        {{"apikey", auth_key}, {"Content-Type", "application/json"}, {"Accept", "application/json"}},
                        body);
    // The transport error is tested before the status, because the status means something only
    // when an answer came back.
    if (!r.error.empty()) throw no_connection(r);
    if (!accepted(r.status)) throw Error(error_text(r), r.status);
    return r;
}

void Client::store_session(const Json& answer) {
    access_token = json_text(member(answer, "access_token"));
    refresh_token = json_text(member(answer, "refresh_token"));
    // The server gives a lifetime in seconds, stored as a moment: 3600 received at clock 1000
    // gives 4600. Without a clock the base is 0, and ensure_token then does not look at the
    // expiry.
    expires_at = (clock ? clock() : 0) + json_int(member(answer, "expires_in"));
    const Json& user = member(answer, "user");
    user_id = json_text(member(user, "id"));
    email = json_text(member(user, "email"));
    if (access_token.empty()) throw Error("Sign-in did not return a session", 0);
}

void Client::sign_in(const std::string& login_email, const std::string& password) {
    // A factor left from an earlier sign-in must not make this one ask for a code.
    factor_id.clear();
    const HttpResult r = request("POST", "/auth/v1/token?grant_type=password",
                                 string_object({{"email", login_email}, {"password", password}}));
    const Json answer = json_parse(r.body);
    store_session(answer);
    // The session already has the second step, so factor_id stays empty and verify_factor has
    // nothing to do.
    if (token_level(access_token) == "aal2") return;
    // The first verified TOTP factor is taken, and a factor without a type is accepted as one. A
    // factor_id set here means that a code is still due.
    for (const Json& f : member(member(answer, "user"), "factors").items) {
        if (f.type != Json::Object || json_text(f.get("status")) != "verified") continue;
        const std::string type = json_text(f.get("factor_type"));
        if (!type.empty() && type != "totp") continue;
        factor_id = json_text(f.get("id"));
        break;
    }
}

void Client::verify_factor(const std::string& code) {
    if (factor_id.empty()) return;
    const std::string base = auth_url + "/auth/v1/factors/" + factor_id;
    const HttpHeaders headers = {
        {"apikey", auth_key}, {"Content-Type", "application/json"}, {"Authorization", "Bearer " + access_token}};

    const HttpResult challenge = send(base + "/challenge", headers, "{}");
    if (!challenge.error.empty()) throw no_connection(challenge);
    if (!accepted(challenge.status)) throw Error(error_text(challenge), challenge.status);
    const Json challenge_answer = json_parse(challenge.body);

    std::string body = "{\"challenge_id\":";
    // The id goes back as the JSON value it arrived as, so it keeps its type and quoting.
    json_write(body, challenge_answer.get("id"));
    body += ",\"code\":";
    json_write_string(body, code);
    body += '}';
    // The code goes out once: whatever comes back, it is not sent again (a
    // 401 here is never answered by a refresh and a resend).
    const HttpResult verify = send(base + "/verify", headers, body);
    if (!verify.error.empty()) throw no_connection(verify);
    // factor_id is kept on this path, so the user can enter another code; each call asks for a
    // fresh challenge first.
    if (verify.status == 422 || verify.status == 400)
        throw Error("Wrong or expired code - try the current one", verify.status);
    if (!accepted(verify.status)) throw Error(error_text(verify), verify.status);
    // The answer holds a new session that replaces the one from the password step. The factor is
    // cleared only after it is stored.
    store_session(json_parse(verify.body));
    factor_id.clear();
}

void Client::refresh_session() {
    if (refresh_token.empty()) throw Error("Please sign in", 401);
    const HttpResult r = send(auth_url + "/auth/v1/token?grant_type=refresh_token",
                              {{"apikey", auth_key}, {"Content-Type", "application/json"}},
                              string_object({{"refresh_token", refresh_token}}));
    if (!r.error.empty()) throw no_connection(r);
    if (!accepted(r.status)) {
        // Only these two answers discard the tokens. After another failure, such as 503, the
        // refresh token is kept and a later call can try again, though the caller gets the same
        // 401 error.
        if (r.status == 400 || r.status == 401) {
            access_token.clear();
            refresh_token.clear();
        }
        throw Error("Session expired - please sign in again", 401);
    }
    store_session(json_parse(r.body));
}

void Client::ensure_token() {
    // With no refresh token either, this throws "Please sign in".
    if (access_token.empty()) return refresh_session();
    if (!clock) return;
    // Renewed 59 seconds early so that a token does not run out during a request: with expires_at
    // at 4600, the refresh starts at 4541.
    if (clock() >= expires_at - 59) refresh_session();
}

// Ends the session here at once and hands the access token to out, with the address, key and
// transport needed for out.sign_out() to tell the server separately. The result says whether there
// was a token to sign out.
bool Client::take_logout(Client& out) {
    const bool had = !access_token.empty();
    out = Client{};
    out.auth_url = auth_url;
    out.auth_key = auth_key;
    out.transport = transport;
    out.access_token = access_token;
    access_token.clear();
    refresh_token.clear();
    user_id.clear();
    email.clear();
    expires_at = 0;
    return had;
}

void Client::sign_out() {
    if (!access_token.empty()) {
        try {
            send(auth_url + "/auth/v1/logout", {{"apikey", auth_key}, {"Authorization", "Bearer " + access_token}},
                 std::string());
        } catch (...) {
            // The local session ends whatever the server says.
        }
    }
    // Cleared after the request, since its header needs the token.
    access_token.clear();
    refresh_token.clear();
    user_id.clear();
    email.clear();
    expires_at = 0;
}

}  // namespace cloud
