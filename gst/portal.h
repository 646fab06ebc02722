#pragma once
// The GST portal's public taxpayer search as a client: the services address
// (a setting, checked before use), the browser-like headers, the captcha
// picture and the search by GSTIN and captcha, read into GstinDetails. No
// screen here: the GSTIN pop-up (gst/gstin_popup.h) runs these on job threads.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/http.h"
#include "platform/picture.h"
#include "ui/classic/company_gst.h"

struct Json;

namespace gst {

// The portal's public services address, used when the setting is empty.
inline constexpr const char* kPortalServices = "https://services.gst.gov.in/services/";

// Receive time-outs: the search page and the captcha, and the search.
inline constexpr int kCaptchaWaitMs = 20000;
inline constexpr int kSearchWaitMs = 30000;
// The largest answer taken from the portal; a larger one ends the request.
inline constexpr std::size_t kPortalMaxAnswer = std::size_t{1} << 20;

// A refusal or failure of the lookup; what() is the user's message.
class PortalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The services address to use: the setting trimmed (the public address when
// empty), ending in "/". Throws PortalError for anything but an https address,
// or an http address of this computer (localhost, 127.x.x.x, [::1]):
//   "The GST portal address is not a web address: " + setting
//   "The GST portal address must begin with https:// (plain http only to this computer): " + setting
std::string portal_services(const std::string& setting);
// The host of an address ("services.gst.gov.in"); empty when it has none.
std::string portal_host(const std::string& address);
// The scheme and host of an address with its port, without a path.
std::string portal_origin(const std::string& address);

// The request headers of every portal request, in order: User-Agent, Accept,
// Referer (the services address + "searchtp") and Origin.
HttpHeaders browser_headers(const std::string& services, const std::string& accept);

// One visit to the portal: its address and the cookies it sets, which the
// captcha request and the search carry. Shared by the pop-up's jobs.
struct PortalVisit {
    explicit PortalVisit(std::string services_) : services(std::move(services_)) {}
    std::string services;
    NetCookies cookies;
};

// What a captcha load brought: the picture's bytes and pixels, or the failure text.
struct CaptchaAnswer {
    std::string picture;
    plat::Picture pixels;
    std::string failure;
};

// The most pixels a captcha picture may have (a captcha is a few thousand).
inline constexpr long long kCaptchaMaxPixels = 4'000'000;

// The search page (only for its cookies), then the captcha picture; rnd is
// the tick count sent to keep caches away. Never throws: a failure comes back
// as "GST portal not reachable (...)" or "GST portal is not answering (error N)
// - it may be down for maintenance"; a picture that cannot be decoded gives
// "GST portal sent no captcha picture (" + why + ")".
CaptchaAnswer fetch_captcha(PortalVisit& visit, std::uint32_t rnd);

// The compact JSON body of a search: {"gstin":...,"captcha":...}.
std::string search_body(const std::string& gstin, const std::string& captcha);

// Posts the search and reads the answer (read_search_answer). Throws
// PortalError "GST portal not reachable (...)" when the exchange failed.
GstinDetails search_taxpayer(PortalVisit& visit, const std::string& gstin, const std::string& captcha);

// The details of a search answer of status `status` for the typed GSTIN.
// Throws PortalError with the user's message for an answer that is not one
// JSON value, for the portal's error codes and for an answer without names.
GstinDetails read_search_answer(int status, const std::string& body, const std::string& gstin);

// The details in a parsed answer object (names, address, city, state, ...).
GstinDetails details_of(const Json& answer, const std::string& gstin);

}  // namespace gst
