#pragma once
// The program's one HTTP(S) client: a thin synchronous layer over libcurl.
// One call sends one request and returns the status, the raw body and a short
// English error text; it never throws for network failures. Safe to call from
// any thread (each call has its own handles and buffers).
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct HttpResult {
    int status = 0;       // HTTP status of the answer; 0 when none was received
    std::string body;     // the answer's body bytes exactly as received
    std::string error;    // short text of a network failure; empty when the exchange completed
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// User agent sent with every request.
inline constexpr const char* kHttpUserAgent = "KestoERP/1.0";

// Largest answer body net_request takes unless the caller gives its own limit.
inline constexpr std::size_t kHttpMaxBody = std::size_t{64} << 20;

// Cookies kept in memory across requests, as a browser keeps them for one
// visit: what the servers set in their answers goes back to them with later
// requests, by the usual rules of domain, path, expiry and secure-only. Never
// written to disk. One store may serve requests on several threads.
class NetCookies {
public:
    // The cookies as the client library's lines (one cookie a line, the
    // tab-separated cookie-file format); empty when none is held.
    std::vector<std::string> lines() const;
    void replace(std::vector<std::string> lines);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Sends one request. method is sent unchanged ("GET", "POST", ...); url must be
// http or https; headers go out in the given order; an empty body sends none.
// receive_timeout_ms bounds every wait for answer bytes (not the whole transfer).
// Redirects are followed (at most 10), never from https to http: such a redirect
// answer is returned as it is. A redirect to another scheme, host or port gets
// none of the caller's headers, and one that would send the body again there
// (307, 308) is returned as it is. An answer body larger than max_body ends the
// request with the error "answer too large" (no status, no body). With a
// cookie store the request carries its cookies and the store takes the
// cookies of the answers (redirects included); without one no cookie is sent
// or kept.
HttpResult net_request(const std::string& method, const std::string& url,
                       const HttpHeaders& headers, const std::string& body,
                       int receive_timeout_ms, std::size_t max_body = kHttpMaxBody,
                       NetCookies* cookies = nullptr);

// While on, every request in progress ends at its next wait (within a fraction
// of a second) and new ones are refused, both with the error "stopped". The
// program turns it on when it closes, so it never waits out a slow server.
void set_net_stopping(bool stopping);

// Short text for a transfer error code of the client library (CURLcode).
std::string net_error_text(int code);

// UTF-16 text as little-endian bytes, two per unit, no byte-order mark, no terminator.
std::string utf16le_bytes(const std::u16string& text);

// Posts an XML envelope (UTF-16) to a running TallyPrime and returns the answer's
// body bytes. A URL naming "localhost" is sent to 127.0.0.1 at the same port.
// Throws std::runtime_error with a message for the user when Tally does not answer
// or answers with a status other than 200.
std::string tally_request(const std::string& url, const std::u16string& xml);

namespace http_detail {
// Rules shared by the client and its tests.
// True when a redirect from `from` to `to` may be followed: both http or https,
// and never from https to http.
bool redirect_allowed(const std::string& from_url, const std::string& to_url);
// The URL with "://localhost" turned into "://127.0.0.1" (first occurrence only).
std::string tally_loopback_url(const std::string& url);
// Trust this PEM bundle of certificate authorities instead of the system's
// (tests run a local https server with their own authority). Empty restores
// the system's bundle. Certificate and host checks stay on either way.
void set_ca_file(const std::string& path);
}  // namespace http_detail
