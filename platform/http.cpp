#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kConnectTimeoutMs = 30000;  // name resolution and connection together
std::atomic<bool> g_stopping{false};
constexpr long kSendTimeoutMs = 120000;    // each wait while the request body goes out
constexpr int kMaxRedirects = 10;
constexpr int kPollMs = 25;

// The library is set up once per process, whichever thread asks first.
bool library_ready() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Never destroyed: a job thread may still be in a request while the process ends.
std::mutex& ca_mutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::string& ca_file() {
    static auto* path = new std::string;
    return *path;
}

std::string lower_ascii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool is_token_char(unsigned char c) {
    if (c <= 32 || c >= 127) return false;
    return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool valid_token(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_token_char(c); });
}

bool valid_header_value(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case
    std::string port;
};

// Splits an absolute http or https URL; false for anything else.
bool parse_url(const std::string& url, UrlParts& out) {
    if (url.empty() || !valid_header_value(url)) return false;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), curl_url_cleanup);
    if (!h) return false;
    if (curl_url_set(h.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    auto part = [&](CURLUPart which, std::string& dst, unsigned flags) {
        char* p = nullptr;
        if (curl_url_get(h.get(), which, &p, flags) != CURLUE_OK) return false;
        dst = p ? p : "";
        curl_free(p);
        return true;
    };
    if (!part(CURLUPART_SCHEME, out.scheme, 0) || !part(CURLUPART_HOST, out.host, 0)) return false;
    part(CURLUPART_PORT, out.port, CURLU_DEFAULT_PORT);
    out.scheme = lower_ascii(out.scheme);
    out.host = lower_ascii(out.host);
    return (out.scheme == "http" || out.scheme == "https") && !out.host.empty();
}

bool has_header(const HttpHeaders& headers, const char* name) {
    const std::string want = lower_ascii(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lower_ascii(h.first) == want; });
}

struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

// Where the answer body goes, up to the caller's limit.
struct BodySink {
    std::string* body;
    std::size_t limit;
    bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    if (n > sink->limit - std::min(sink->limit, sink->body->size())) {
        sink->too_large = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

// One request without following redirects. Returns the transfer code; status
// and body are filled as far as the answer came.
struct Hop {
    CURLcode code = CURLE_OK;
    bool stalled = false;
    bool stopped = false;  // the program is closing
    bool too_large = false;  // the body passed the caller's limit
    long status = 0;
    std::string redirect;  // absolute target of a redirect answer, else empty
};

// The handle's cookies as lines of the cookie-file format.
std::vector<std::string> handle_cookies(CURL* easy) {
    std::vector<std::string> out;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    for (curl_slist* p = list; p; p = p->next) out.emplace_back(p->data);
    curl_slist_free_all(list);
    return out;
}

// cookies: null for a request without cookies; else the lines the hop starts
// with, replaced by the handle's cookies once the answer came.
Hop run_hop(CURL* easy, CURLM* multi, const std::string& method, const std::string& url,
            const HttpHeaders& headers, const std::string& body, int receive_timeout_ms,
            std::string& out_body, std::size_t max_body, std::vector<std::string>* cookies) {
    Hop hop;
    BodySink sink{&out_body, max_body};
    curl_easy_reset(easy);
    if (cookies) {
        // The cookie engine in memory only: no file is read or written.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
        for (const std::string& line : *cookies) curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, hop by hop
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kHttpUserAgent);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // An answer that says beforehand it is too large is refused at once.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body));
    {
        std::lock_guard<std::mutex> g(ca_mutex());
        if (!ca_file().empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file().c_str());
    }

    // A body goes out as it is; POST, PUT and PATCH without one say Content-Length: 0.
    const bool sends_body = method != "HEAD" &&
                            (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH");
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sends_body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // The caller's headers in order; none of the library's own additions beyond
    // Host and the user agent: no Accept, no Expect, no guessed Content-Type.
    SList list;
    for (const auto& [name, value] : headers) {
        if (!list.add(value.empty() ? name + ";" : name + ": " + value)) {
            hop.code = CURLE_OUT_OF_MEMORY;
            return hop;
        }
    }
    if (!has_header(headers, "Accept")) list.add("Accept:");
    if (!has_header(headers, "Expect")) list.add("Expect:");
    if (sends_body && !has_header(headers, "Content-Type")) list.add("Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.list);

    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        hop.code = CURLE_FAILED_INIT;
        return hop;
    }

    // Every wait for bytes is bounded on its own: while the body goes out by the
    // send time-out, afterwards by the caller's receive time-out.
    auto last_activity = Clock::now();
    curl_off_t last_up = -1, last_down = -1;
    long last_header = -1;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            hop.code = CURLE_FAILED_INIT;
            break;
        }
        if (!running) break;
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        if (g_stopping.load()) {
            hop.stopped = true;
            break;
        }

        curl_off_t pre = 0, up = 0, down = 0;
        long header = 0;
        curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pre);
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &header);
        const auto now = Clock::now();
        if (pre == 0 || up != last_up || down != last_down || header != last_header) {
            // Still connecting (bounded by the connect time-out), or bytes moved.
            last_activity = now;
            last_up = up;
            last_down = down;
            last_header = header;
            continue;
        }
        const bool sending = static_cast<size_t>(up) < body.size();
        const long limit = sending ? kSendTimeoutMs : std::max(1, receive_timeout_ms);
        if (now - last_activity > std::chrono::milliseconds(limit)) {
            hop.stalled = true;
            break;
        }
    }
    if (!hop.stalled && !hop.stopped && hop.code == CURLE_OK) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) hop.code = msg->data.result;
        }
    }
    hop.too_large = sink.too_large || hop.code == CURLE_FILESIZE_EXCEEDED;
    if (cookies) {
        *cookies = handle_cookies(easy);
        // Ends the engine and frees the list of cookie files the handle keeps,
        // which curl_easy_reset would leave behind.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, nullptr);
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    if (hop.code == CURLE_OK && !hop.stalled && !hop.stopped) {
        char* target = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) hop.redirect = target;
    }
    curl_multi_remove_handle(multi, easy);
    return hop;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

namespace http_detail {

bool redirect_allowed(const std::string& from_url, const std::string& to_url) {
    UrlParts from, to;
    if (!parse_url(from_url, from) || !parse_url(to_url, to)) return false;
    return !(from.scheme == "https" && to.scheme == "http");
}

std::string tally_loopback_url(const std::string& url) {
    static const std::string kName = "://localhost";
    std::string out = url;
    const auto at = out.find(kName);
    if (at != std::string::npos) out.replace(at + 3, 9, "127.0.0.1");
    return out;
}

void set_ca_file(const std::string& path) {
    std::lock_guard<std::mutex> g(ca_mutex());
    ca_file() = path;
}

}  // namespace http_detail

void set_net_stopping(bool stopping) { g_stopping.store(stopping); }

std::string net_error_text(int code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "timed out";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "no internet / name not resolved";
    case CURLE_COULDNT_CONNECT:
        return "cannot connect";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return "connection dropped";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return "secure connection failed";
    default:
        return "network error " + std::to_string(code);
    }
}

std::string utf16le_bytes(const std::u16string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>((u >> 8) & 0xFF));
    }
    return out;
}

std::vector<std::string> NetCookies::lines() const {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_;
}

void NetCookies::replace(std::vector<std::string> lines) {
    std::lock_guard<std::mutex> g(mutex_);
    lines_ = std::move(lines);
}

std::size_t NetCookies::size() const {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_.size();
}

HttpResult net_request(const std::string& method, const std::string& url,
                       const HttpHeaders& headers, const std::string& body,
                       int receive_timeout_ms, std::size_t max_body, NetCookies* cookies) {
    HttpResult r;
    if (g_stopping.load()) {
        r.error = "stopped";
        return r;
    }
    if (!library_ready()) {
        r.error = "network unavailable";
        return r;
    }
    UrlParts parts;
    if (!parse_url(url, parts)) {
        r.error = "bad address";
        return r;
    }
    if (!valid_token(method)) {
        r.error = "bad method";
        return r;
    }
    for (const auto& [name, value] : headers) {
        if (!valid_token(name) || !valid_header_value(value)) {
            r.error = "bad header";
            return r;
        }
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!easy || !multi) {
        r.error = "network unavailable";
        return r;
    }

    // The store's cookies travel through the hops in this list and go back
    // into the store however the request ends.
    std::vector<std::string> jar;
    if (cookies) jar = cookies->lines();
    struct KeepCookies {
        NetCookies* store;
        std::vector<std::string>& jar;
        ~KeepCookies() {
            if (store) store->replace(std::move(jar));
        }
    } keep{cookies, jar};

    std::string cur_url = url;
    std::string cur_method = method;
    std::string cur_body = body;
    HttpHeaders cur_headers = headers;
    for (int hops = 0;; ++hops) {
        r.body.clear();
        const Hop hop = run_hop(easy.get(), multi.get(), cur_method, cur_url, cur_headers, cur_body,
                                receive_timeout_ms, r.body, max_body, cookies ? &jar : nullptr);
        r.status = static_cast<int>(hop.status);
        if (hop.too_large) {
            r.status = 0;
            r.body.clear();
            r.body.shrink_to_fit();
            r.error = "answer too large (more than " + std::to_string(max_body) + " bytes)";
            return r;
        }
        if (hop.stopped) {
            r.status = 0;
            r.error = "stopped";
            return r;
        }
        if (hop.stalled) {
            r.error = net_error_text(CURLE_OPERATION_TIMEDOUT);
            return r;
        }
        if (hop.code != CURLE_OK) {
            r.error = net_error_text(hop.code);
            return r;
        }
        if (!is_redirect(hop.status) || hop.redirect.empty()) return r;
        // A redirect that may not be followed is the answer itself.
        if (!http_detail::redirect_allowed(cur_url, hop.redirect)) return r;
        if (hops >= kMaxRedirects) {
            r.status = 0;
            r.body.clear();
            r.error = net_error_text(CURLE_TOO_MANY_REDIRECTS);
            return r;
        }
        UrlParts from, to;
        parse_url(cur_url, from);
        parse_url(hop.redirect, to);
        // See Other turns every method but HEAD into GET; 301 and 302 do so for POST.
        const bool to_get = (hop.status == 303 && cur_method != "HEAD") ||
                            ((hop.status == 301 || hop.status == 302) && cur_method == "POST");
        // What the caller set (keys, tokens, passwords in the body) goes only
        // to the place it was meant for. Another scheme, host or port gets
        // none of the caller's headers, and a body is never sent there again:
        // such a redirect is the answer itself.
        if (from.host != to.host || from.port != to.port || from.scheme != to.scheme) {
            if (!to_get && !cur_body.empty()) return r;
            cur_headers.clear();
        }
        if (to_get) {
            cur_method = "GET";
            cur_body.clear();
            std::erase_if(cur_headers, [](const auto& h) {
                const std::string n = lower_ascii(h.first);
                return n == "content-type" || n == "content-length";
            });
        }
        cur_url = hop.redirect;
    }
}

std::string tally_request(const std::string& url, const std::u16string& xml) {
    // A whole company's vouchers can come back: a larger limit than the default.
    const HttpResult r = net_request("POST", http_detail::tally_loopback_url(url),
                                     {{"Content-Type", "text/xml;charset=utf-16"}},
                                     utf16le_bytes(xml), 900000, std::size_t{512} << 20);
    if (!r.error.empty()) {
        throw std::runtime_error(
            "Tally is not answering at " + url + " (" + r.error +
            "). Open Tally with the company loaded, and in Tally press F1 > Settings > "
            "Connectivity: set 'TallyPrime acts as' Server, port 9000.");
    }
    if (r.status != 200) throw std::runtime_error("Tally answered with error " + std::to_string(r.status));
    return r.body;
}
