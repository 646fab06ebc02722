#pragma once
// The HTTP hook the online client is given at start-up: every request to the
// online server goes through net_request with a two-minute wait for answers.
#include <string>

#include "platform/http.h"

inline constexpr int kOnlineReceiveTimeoutMs = 120000;

// method, URL, headers and body pass through unchanged.
inline HttpResult online_http(const std::string& method, const std::string& url, const HttpHeaders& headers,
                              const std::string& body) {
    return net_request(method, url, headers, body, kOnlineReceiveTimeoutMs);
}
