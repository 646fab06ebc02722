// The online client's remote procedures: the envelope (token renewal, one
// resend after a 401, error texts) and the procedures of the profile, the
// companies, their members and the office staff.
#include <limits>
#include <string_view>

#include "online/client.h"
#include "online/rpc_detail.h"

namespace cloud {

namespace detail {

HttpResult rpc_exchange(Client& c, const std::string& body) {
    c.ensure_token();
    HttpHeaders headers = {{"apikey", c.rpc_key}, {"Content-Type", "application/json"}, {"x-office-token", c.access_token}};
    HttpResult r = c.send(c.rpc_url, headers, body);
    if (!r.error.empty()) throw Error("No internet connection to the server (" + r.error + ")", 0);
    if (r.status == 401 && !c.refresh_token.empty()) {
        c.refresh_session();
        headers[2].second = c.access_token;
        r = c.send(c.rpc_url, headers, body);
        // A resend cut short is no answer either, whatever status had arrived.
        if (!r.error.empty()) throw Error("No internet connection to the server (" + r.error + ")", 0);
    }
    return r;
}

Error refusal(const HttpResult& r) {
    std::string message = error_text(r);
    if (message == "MFA_REQUIRED")
        message = "This office login needs two-step verification. Set it up in the office software, then sign in again.";
    return Error(message, r.status);
}

bool accepted(int status) { return status >= 200 && status <= 299; }

}  // namespace detail

namespace {

// Sets a member of an object: replaces the first one of that key where it
// stands, else appends it.
void set_member(Json& object, std::string_view key, const Json& value) {
    for (auto& [k, v] : object.members)
        if (k == key) {
            v = value;
            return;
        }
    object.members.emplace_back(std::string(key), value);
}

Json string_value(const std::string& text) {
    Json v;
    v.type = Json::String;
    v.text = text;
    return v;
}

// The parameters object of a call whose values are all texts.
Json text_params(std::initializer_list<std::pair<std::string_view, std::string>> members) {
    Json p;
    p.type = Json::Object;
    for (const auto& [k, v] : members) set_member(p, k, string_value(v));
    return p;
}

// A company number as the record keeps it: one that does not fit becomes 0,
// which no folder may take (never a wrapped value that might).
int company_number(std::int64_t n) {
    return n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ? 0 : static_cast<int>(n);
}

// The elements of an answer that is an array; none otherwise.
const std::vector<Json>& elements(const Json& answer) {
    static const std::vector<Json> none;
    return answer.type == Json::Array ? answer.items : none;
}

}  // namespace

HttpResult Client::rpc_post(const std::string& body) {
    HttpResult r = detail::rpc_exchange(*this, body);
    if (!detail::accepted(r.status)) throw detail::refusal(r);
    return r;
}

Json Client::rpc(const std::string& action, const Json& params) {
    Json envelope;
    envelope.type = Json::Object;
    envelope.members.emplace_back("action", string_value(action));
    for (const auto& [k, v] : params.members) set_member(envelope, k, v);
    std::string body;
    json_write(body, envelope);
    const HttpResult r = rpc_post(body);
    if (r.body.empty()) return Json{};
    return json_parse(r.body);
}

void Client::load_profile() {
    const Json me = rpc("me", Json{});
    user_id = json_text(me.get("user_id"));
    email = json_text(me.get("email"));
    full_name = json_text(me.get("full_name"));
    is_admin = json_flag(me.get("is_admin"));
}

std::vector<Company> Client::my_companies() {
    const Json answer = rpc("my_companies", Json{});
    std::vector<Company> out;
    for (const Json& e : elements(answer)) {
        Company c;
        c.id = json_text(e.get("id"));
        c.number = company_number(json_int(e.get("number")));
        c.name = json_text(e.get("name"));
        c.role = json_text(e.get("role"));
        c.last_rev = json_int(e.get("last_rev"));
        c.info = e.get("info");
        for (const Json& p : e.get("perms").items) c.rights.insert(json_text(p));
        out.push_back(std::move(c));
    }
    return out;
}

Company Client::create_company(const std::string& name, const Json& info) {
    Json params = text_params({{"p_name", name}});
    Json p_info = info;
    if (p_info.type != Json::Object) {
        p_info = Json{};
        p_info.type = Json::Object;
    }
    set_member(params, "p_info", p_info);
    const Json answer = rpc("create_company", params);
    Company c;
    c.id = json_text(answer.get("id"));
    c.number = company_number(json_int(answer.get("number")));
    c.name = json_text(answer.get("name"));
    c.role = "owner";
    c.rights = owner_perms();
    return c;
}

std::vector<Member> Client::company_users(const std::string& company_id) {
    const Json answer = rpc("company_users", text_params({{"p_company", company_id}}));
    std::vector<Member> out;
    for (const Json& e : elements(answer))
        out.push_back({json_text(e.get("user_id")), json_text(e.get("email")), json_text(e.get("full_name")),
                       json_text(e.get("role"))});
    return out;
}

std::vector<Staff> Client::office_staff() {
    const Json answer = rpc("office_staff", Json{});
    std::vector<Staff> out;
    for (const Json& e : elements(answer))
        out.push_back({json_text(e.get("id")), json_text(e.get("email")), json_text(e.get("full_name")),
                       json_text(e.get("role"))});
    return out;
}

void Client::add_member(const std::string& company_id, const std::string& member_email, const std::string& role) {
    rpc("add_member", text_params({{"p_company", company_id}, {"p_email", member_email}, {"p_role", role}}));
}

void Client::remove_member(const std::string& company_id, const std::string& member_user_id) {
    rpc("remove_member", text_params({{"p_company", company_id}, {"p_user", member_user_id}}));
}

}  // namespace cloud
