// The GST portal client: the checked services address, the request headers,
// the captcha load and the taxpayer search with the reading of its answer.
// Every request carries the visit's cookies and takes at most 1 MB back.
#include "gst/portal.h"

#include <string_view>

#include "books/states.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "gst/states.h"

namespace gst {

namespace {

// The parts of an address that the checks need.
struct AddressParts {
    std::string scheme;     // lower case
    std::string authority;  // host with its port, as written
    std::string host;       // lower case; an IPv6 host keeps its brackets
    std::string path;       // from the first "/" on
};

// Splits "scheme://authority/path"; false when the text is not of that shape
// or holds what a services address never has (blanks, user names, queries).
bool split_address(std::string_view text, AddressParts& out) {
    // The scheme must have at least one character, so "://host" is refused along with a text that
    // has no separator.
    const std::size_t sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0) return false;
    // Request paths are appended to the address as plain text, so a "?" or "#" in it would swallow
    // them. An "@" would turn the text before it into a user name, and the host worked out below
    // would no longer be the one contacted.
    if (text.find_first_of(" \t\r\n?#@\\") != std::string_view::npos) return false;
    out.scheme = lower(std::string(text.substr(0, sep)));
    const std::string_view rest = text.substr(sep + 3);
    const std::size_t slash = rest.find('/');
    // Without a slash the count is npos, so the whole rest is the authority and the path stays
    // empty.
    out.authority = std::string(rest.substr(0, slash));
    out.path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
    std::string_view host = out.authority;
    // The colons inside an IPv6 host are not port separators, so the host is cut at the bracket:
    // "[::1]:8080" gives "[::1]". Any other host is cut at its last colon, so "localhost:8080"
    // gives "localhost".
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    out.host = lower(std::string(host));
    return !out.host.empty();
}

// The host names this computer: localhost, 127.x.x.x or [::1].
bool loopback_host(const std::string& host) {
    // The comparison is exact and relies on split_address having lowered the host.
    if (host == "localhost" || host == "[::1]") return true;
    // The prefix alone would also accept a name such as "127.example.com"; the loop refuses it at
    // the first letter, and the dot count demands four groups.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 3;
}

std::string text_of(const Json& v) { return trim(v.as_text()); }

// Tells a member that is present but empty from one that is absent, which the text of the value
// alone would not show. A JSON value that is no object has no members and gives false.
bool has_member(const Json& v, std::string_view key) {
    if (v.type != Json::Object) return false;
    for (const auto& m : v.members)
        if (m.first == key) return true;
    return false;
}

// The one-line address from the parts of "pradr"."addr", each part taken once.
std::string address_line(const Json& addr) {
    std::string line;
    for (const char* key : {"bno", "flno", "bnm", "st", "locality", "loc", "landMark"}) {
        const std::string part = text_of(addr.get(key));
        // A part already in the line is dropped whatever its case: after "MG Road" from "st", a
        // "loc" of "mg road" adds nothing.
        if (part.empty() || lower(line).find(lower(part)) != std::string::npos) continue;
        if (!line.empty()) line += ", ";
        line += part;
    }
    return line;
}

// The state list's name for a state text of the portal, by the matching key.
std::string listed_state(const std::string& text) {
    const std::string key = state_key(text);
    // A text without a key must not be compared with the list. The empty result, here or after the
    // loop, makes details_of take the state from the GSTIN.
    if (key.empty()) return {};
    for (const std::string& name : state_names())
        if (state_key(name) == key) return name;
    return {};
}

}  // namespace

std::string portal_services(const std::string& setting) {
    std::string address = trim(setting);
    if (address.empty()) return kPortalServices;
    AddressParts parts;
    if (!split_address(address, parts) || (parts.scheme != "http" && parts.scheme != "https"))
        throw PortalError("The GST portal address is not a web address: " + address);
    if (parts.scheme == "http" && !loopback_host(parts.host))
        throw PortalError("The GST portal address must begin with https:// (plain http only to this computer): " +
                          address);
    if (address.back() != '/') address += '/';
    return address;
}

std::string portal_host(const std::string& address) {
    AddressParts parts;
    return split_address(address, parts) ? parts.host : std::string();
}

std::string portal_origin(const std::string& address) {
    AddressParts parts;
    return split_address(address, parts) ? parts.scheme + "://" + parts.authority : std::string();
}

HttpHeaders browser_headers(const std::string& services, const std::string& accept) {
    return {{"User-Agent",
             "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36"},
            {"Accept", accept},
            {"Referer", services + "searchtp"},
            {"Origin", portal_origin(services)}};
}

CaptchaAnswer fetch_captcha(PortalVisit& visit, std::uint32_t rnd) {
    CaptchaAnswer out;
    // The search page only hands out the cookies the captcha and the search
    // need; a page that cannot be reached at all ends the load at once.
    HttpResult r = net_request("GET", visit.services + "searchtp", browser_headers(visit.services, "text/html,*/*"), "",
                               kCaptchaWaitMs, kPortalMaxAnswer, &visit.cookies);
    // Only a failed exchange stops the load; the search page's HTTP status is not looked at. Since
    // r is reused, the checks below judge either that first failure or the captcha's own answer.
    if (r.error.empty())
        r = net_request("GET", visit.services + "captcha?rnd=" + std::to_string(rnd),
                        browser_headers(visit.services, "image/png,image/*,*/*"), "", kCaptchaWaitMs,
                        kPortalMaxAnswer, &visit.cookies);
    if (!r.error.empty()) {
        out.failure = "GST portal not reachable (" + r.error + ")";
    } else if (r.status != 200 || r.body.size() <= 7) {
        // A status of 200 with a body of seven bytes or fewer also ends here, so the message can
        // read "error 200".
        out.failure = "GST portal is not answering (error " + std::to_string(r.status) +
                      ") - it may be down for maintenance";
    } else {
        try {
            // Decoding reads the body, so it must come before the move. If it throws, the picture
            // stays empty and only the failure text is set.
            out.pixels = plat::decode_picture(r.body, kCaptchaMaxPixels);
            out.picture = std::move(r.body);
        } catch (const plat::PictureError& e) {
            out.failure = std::string("GST portal sent no captcha picture (") + e.what() + ")";
        }
    }
    return out;
}

std::string search_body(const std::string& gstin, const std::string& captcha) {
    std::string body = "{\"gstin\":";
    // json_write_string adds the quotes and escapes, so a quote typed into the captcha cannot
    // break the body.
    json_write_string(body, gstin);
    body += ",\"captcha\":";
    json_write_string(body, captcha);
    body += "}";
    return body;
}

GstinDetails search_taxpayer(PortalVisit& visit, const std::string& gstin, const std::string& captcha) {
    HttpHeaders headers = browser_headers(visit.services, "application/json, text/plain, */*");
    headers.emplace_back("Content-Type", "application/json;charset=UTF-8");
    // The visit must be the one that fetched the captcha, because its cookies tie the typed text
    // to that picture.
    const HttpResult r = net_request("POST", visit.services + "api/search/taxpayerDetails", headers,
                                     search_body(gstin, captcha), kSearchWaitMs, kPortalMaxAnswer, &visit.cookies);
    if (!r.error.empty()) throw PortalError("GST portal not reachable (" + r.error + ")");
    // The HTTP status is passed on unchecked, since an error status may still carry a JSON body
    // with the portal's own reason.
    return read_search_answer(r.status, r.body, gstin);
}

GstinDetails read_search_answer(int status, const std::string& body, const std::string& gstin) {
    Json answer;
    try {
        answer = json_parse(body);
    } catch (const std::runtime_error&) {
        // The status is used only here: an HTML page sent with 503 gives "error 503", while a JSON
        // body is judged by its members alone.
        throw PortalError("GST portal answered with error " + std::to_string(status) +
                          " - it may be down for maintenance, try later");
    }
    // The member's presence marks a refusal, even when its value is empty. This check precedes the
    // one for names, which would otherwise hide the reason behind "no details".
    if (has_member(answer, "errorCode")) {
        const std::string code = answer.get("errorCode").as_text();
        const std::string message = answer.get("message").as_text();
        if (code == "SWEB_9000") throw PortalError("The captcha does not match - type the new one");
        if (code == "SWEB_9035" || code == "FO8000" || code == "SWEB_9036")
            throw PortalError("No taxpayer is registered with this GSTIN/UIN");
        // Any other code shows the portal's message, or the bare code when there is none.
        throw PortalError("GST portal: " + (message.empty() ? code : message));
    }
    // One of the two names is enough; blanks count as empty because text_of trims.
    if (text_of(answer.get("lgnm")).empty() && text_of(answer.get("tradeNam")).empty())
        throw PortalError("GST portal sent no details for this GSTIN/UIN");
    return details_of(answer, gstin);
}

GstinDetails details_of(const Json& answer, const std::string& gstin) {
    GstinDetails d;
    // The typed GSTIN stands in when the answer has none. The state fallback below reads d.gstin,
    // so this must be set first.
    d.gstin = answer.get("gstin").as_text(gstin);
    d.legal_name = text_of(answer.get("lgnm"));
    d.trade_name = text_of(answer.get("tradeNam"));
    d.status = answer.get("sts").as_text();
    d.taxpayer_type = answer.get("dty").as_text();
    d.constitution = answer.get("ctb").as_text();
    d.reg_date = answer.get("rgdt").as_text();
    const Json& addr = answer.get("pradr").get("addr");
    d.address = address_line(addr);
    // The ready-made "adr" text is used only when the separate parts gave nothing.
    if (d.address.empty()) d.address = text_of(answer.get("pradr").get("adr"));
    d.district = text_of(addr.get("dst"));
    d.city = text_of(addr.get("city"));
    if (d.city.empty()) d.city = d.district;
    d.pin = text_of(addr.get("pncd"));
    d.state = listed_state(addr.get("stcd").as_text());
    if (d.state.empty()) d.state = gstin_state_name(d.gstin);
    return d;
}

}  // namespace gst
