#pragma once
// The "Fetch Details Using GSTIN/UIN" pop-up that the company and party forms
// open: it loads a captcha picture from the GST portal in the background, the
// user types its characters and the taxpayer's details go back to the form
// that opened it. The network work runs on job threads without the App lock.
#include <functional>
#include <memory>
#include <string>

#include "gst/portal.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/form_editor.h"

namespace plat {
class Bitmap;
}

namespace gst {

// The note of a captcha on its way.
inline constexpr const char* kCaptchaLoading = "Loading captcha...";

class GstinFetch : public FormEditor {
public:
    // services: the checked services address; gstin: the caller's GSTIN;
    // opener: the screen the details are for (they are dropped once it has
    // left the stack).
    GstinFetch(const std::string& services, const std::string& gstin,
               std::function<void(const GstinDetails&)> on_fetched, Screen* opener);
    ~GstinFetch() override;

    std::string captcha_image;  // the picture as the portal sent it; empty while none is loaded
    std::string captcha_note;   // kCaptchaLoading, empty once loaded, or the failure + " - F5 to try again"
    // True until the form is destroyed; every pending job holds a share.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::function<void(const GstinDetails&)> on_fetched;

    // ---- Screen ----------------------------------------------------------
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;

    // ---- Editor ----------------------------------------------------------
    void layout(std::vector<Cell>& out) override;
    void paint_back(Painter& p, const plat::Rect& r) override;
    // Runs fetch(); its refusal goes to the message line.
    void accept() override;
    // F5: a new captcha.
    bool extra_key(const Key& k) override;
    // Leaves at once: a look-up has nothing to save.
    void escape() override { close_self(); }

    // Drops the picture and the typed captcha and starts loading a new one.
    void load_captcha();
    // Checks the form and starts the search behind a wait box; throws the
    // check's message ("GSTIN/UIN has 15 characters", ...).
    void fetch();

    // The captcha box: its left and top edge (logical pixels, the content
    // rectangle's top at `top`), 240 x 70.
    int box_x();
    int box_y(int top);

private:
    std::shared_ptr<PortalVisit> visit_;   // the address and the portal's cookies
    std::shared_ptr<plat::Bitmap> bitmap_; // the picture ready for drawing
    Screen* opener_;

    // The form is alive and still on the stack.
    bool present();
    void take_captcha(CaptchaAnswer& answer);
    void search_failed(const std::string& message);
};

// Opens the pop-up for the GSTIN over the top screen (the hook behind
// open_gstin_fetch); done receives the details while that screen is still on
// the stack. An unusable portal address in the settings is refused with an
// error message and nothing opens.
void open_gstin_popup(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> done);

// The status message of a successful fetch: "Details fetched: " + the trade
// name (the legal name without one), with "  -  GSTIN status: " + status when
// the status is given and is not "active" in any letter case (then an error).
std::string fetched_message(const GstinDetails& d, bool& error);

}  // namespace gst
