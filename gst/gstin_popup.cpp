// The GSTIN pop-up: its fields and notes, the captcha box, F5 for a new
// captcha, and the search behind a wait box whose completion hands the
// details to the opening form and whose failure brings a fresh captcha.
#include "gst/gstin_popup.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/text.h"
#include "platform/canvas.h"
#include "ui/classic/commit_rules.h"

namespace gst {

namespace {

constexpr int kBoxWidth = 240;
constexpr int kBoxHeight = 70;
constexpr int kBoxTop = 64;         // below the card's top edge (the GSTIN row ends above it)
// The box is 70 high, so moving the field down by 90 leaves 20 for the gap.
constexpr int kCaptchaDrop = 90;    // the captcha field sits under the box
constexpr const char* kTryAgain = " - F5 to try again";

}  // namespace

// The visit is held by shared pointer because the background jobs take a share of it and may
// outlast the form.
GstinFetch::GstinFetch(const std::string& services, const std::string& gstin,
                       std::function<void(const GstinDetails&)> done, Screen* opener)
    : on_fetched(std::move(done)), visit_(std::make_shared<PortalVisit>(services)), opener_(opener) {
    title_text = "Fetch Details Using GSTIN/UIN";
    popup = true;
    popup_width = 560;
    label_width = 200;
    prompt.clear();
    extra_height = 100;
    values["gstin"] = gstin;
    values["captcha"] = "";
    FormField g("gstin", "GSTIN/UIN", classic::kText);
    g.width = 220;
    FormField c("captcha", "Enter the captcha", classic::kText);
    c.width = 220;
    fields = {g, c};
    notes = {"Details come from the GST portal (" + portal_host(services) + ") - an internet connection is needed.",
             "F5: new captcha.   Enter on the captcha (or Ctrl+A) fetches and fills the form."};
    show_notes = true;
}

// Pending jobs hold their own share of this flag, so they can still read it after the form is gone
// and leave the form's members alone.
GstinFetch::~GstinFetch() { *alive = false; }

std::vector<KeyButton> GstinFetch::side_keys() { return {key_button("F5", "New Captcha", plat::VK_F5)}; }

std::vector<KeyButton> GstinFetch::bottom_keys() {
    return {key_button("Esc", "Back", plat::VK_ESCAPE), key_button("A", "Fetch", 'A', true)};
}

void GstinFetch::layout(std::vector<Cell>& out) {
    FormEditor::layout(out);
    for (Cell& c : out)
        if (c.key == "captcha") c.y += kCaptchaDrop;
}

// Lined up with the frames of the value fields, which stand 7 px left of their text.
int GstinFetch::box_x() { return origin_x() + 24 + label_width - 7; }
// Subtracting scroll moves the box along with the fields when the form is scrolled.
int GstinFetch::box_y(int top) { return top - scroll + popup_top() + kBoxTop; }

void GstinFetch::paint_back(Painter& p, const plat::Rect& r) {
    FormEditor::paint_back(p, r);
    const int x = box_x(), y = box_y(r.y1);
    p.fill(x, y, kBoxWidth, kBoxHeight, plat::rgb(255, 255, 255));
    p.frame(x, y, kBoxWidth, kBoxHeight, theme_border);
    p.text(origin_x() + 24, y, 192, 22, "Captcha", theme_muted, 0, 'l');
    if (bitmap_) {
        // Fitted into the box inside a 4 px margin, its proportions kept.
        const double w = kBoxWidth - 8, h = kBoxHeight - 8;
        // The smaller of the two ratios lets the picture fit both ways. A 200 x 50 picture in the
        // 232 x 62 space gives 1.16 and 1.24; 1.16 wins, it is drawn 232 x 58, and the 4 px left
        // over are split above and below.
        const double s = std::min(w / bitmap_->width(), h / bitmap_->height());
        const double dw = bitmap_->width() * s, dh = bitmap_->height() * s;
        const double dx = x + 4 + (w - dw) / 2, dy = y + 4 + (h - dh) / 2;
        // Logical to device pixels, rounded to the nearest: 10.5 at scale 1.5 is 15.75 and becomes
        // 16.
        auto dev = [&p](double v) { return static_cast<int>(v * p.scale + 0.5); };
        p.canvas.draw_image(*bitmap_, plat::Rect{dev(dx), dev(dy), dev(dx + dw), dev(dy + dh)});
    } else if (captcha_note.empty() || captcha_note == kCaptchaLoading) {
        p.text(x + 8, y, kBoxWidth - 16, kBoxHeight, kCaptchaLoading, theme_muted, 2, 'c');
    } else {
        p.text(x + 8, y + 8, kBoxWidth - 16, 18, "No captcha", theme_error, 3, 'c');
        p.text(x + 8, y + 30, kBoxWidth - 16, 18, "Check the internet, then F5", theme_muted, 2, 'c');
    }
}

// Catches only what fetch() throws before the search starts; a failure of the search itself
// arrives later through the fail callback.
void GstinFetch::accept() {
    try {
        fetch();
    } catch (const std::exception& e) {
        error = e.what();
        if (app) app->invalidate();
    }
}

bool GstinFetch::extra_key(const Key& k) {
    if (k.vk == plat::VK_F5 && k.ch == 0 && !k.ctrl && !k.alt) {
        load_captcha();
        if (app) app->invalidate();
        return true;
    }
    return FormEditor::extra_key(k);
}

bool GstinFetch::present() { return *alive && app && classic::screen_on_stack(*app, this); }

// The old picture and the typed text are dropped before the job starts, so fetch() refuses until a
// new picture has arrived. Without an app it only clears.
void GstinFetch::load_captcha() {
    captcha_image.clear();
    bitmap_.reset();
    captcha_note = kCaptchaLoading;
    values["captcha"].clear();
    if (cur_key == "captcha") focus("captcha");  // the typed text goes with its picture
    if (!app) return;
    auto answer = std::make_shared<CaptchaAnswer>();
    const std::uint32_t rnd = app->tick_count();
    // The work runs off the interface thread, so it captures the shared visit, the answer and a
    // tick count read beforehand, and never the form.
    auto work = [visit = visit_, answer, rnd] { *answer = fetch_captcha(*visit, rnd); };
    auto done = [self = this, still = alive, answer] {
        if (*still) self->take_captcha(*answer);
    };
    // When no job starts, no answer will come, so the loading note has to be replaced here.
    if (!app->start_job(std::move(work), std::move(done), false))
        captcha_note = std::string("Could not start background work") + kTryAgain;
}

// Takes a finished load. On success error is left as it is, so the message search_failed() put
// there stays readable when the fresh captcha arrives; a failed load replaces it.
void GstinFetch::take_captcha(CaptchaAnswer& answer) {
    captcha_image = std::move(answer.picture);
    bitmap_ = captcha_image.empty() ? nullptr : plat::Bitmap::from_picture(answer.pixels);
    captcha_note = answer.failure.empty() ? std::string() : answer.failure + kTryAgain;
    if (!captcha_note.empty()) error = captcha_note;
    if (app) app->invalidate();
}

void GstinFetch::fetch() {
    const std::string gstin = trim(values["gstin"]);
    const std::string captcha = trim(values["captcha"]);
    // Only the length is checked here, after trimming. The checks run in order: GSTIN, typed
    // captcha, then loaded picture.
    if (gstin.size() != 15) throw PortalError("GSTIN/UIN has 15 characters");
    if (captcha.empty()) {
        focus("captcha");
        throw PortalError("Type the characters shown in the picture");
    }
    if (captcha_image.empty()) throw PortalError("No captcha yet - press F5");
    auto details = std::make_shared<GstinDetails>();
    // The callbacks may run after the form is destroyed, so they use copies of the app pointer,
    // the opener and on_fetched instead of reading members.
    App* a = app;
    auto work = [visit = visit_, details, gstin, captcha] { *details = search_taxpayer(*visit, gstin, captcha); };
    auto done = [a, self = this, still = alive, details, opener = opener_, give = on_fetched] {
        // A form already destroyed only skips its removal from the stack; the details are still
        // delivered if the opener is there.
        if (*still) {
            auto& screens = a->screens;
            auto it = std::find_if(screens.begin(), screens.end(), [self](const auto& s) { return s.get() == self; });
            if (it != screens.end()) {
                // The form is moved to retired before its emptied slot is erased, so leaving the
                // stack does not destroy it in the middle of this callback.
                a->retired.push_back(std::move(*it));
                screens.erase(it);
            }
        }
        // The details are for the form that opened the look-up; once that
        // form has gone they have nowhere to go.
        const bool taken = give && classic::screen_on_stack(*a, opener);
        if (taken) give(*details);
        if (Screen* top = a->top_screen()) top->refresh();
        if (taken) {
            bool bad = false;
            const std::string message = fetched_message(*details, bad);
            a->show_message(message, bad);
        }
        a->invalidate();
    };
    auto fail = [a, self = this, still = alive](const std::string& message) {
        // The shared flag has to be tested first, since self may dangle. Without the form on the
        // stack the message goes to the app's status message instead.
        if (*still && self->present()) {
            self->search_failed(message);
        } else {
            a->show_message(message, true);
        }
    };
    a->busy("Fetching details from the GST portal...", std::move(work), std::move(done), std::move(fail), false);
}

// The GSTIN stays as typed, so only the new captcha has to be entered before trying again.
void GstinFetch::search_failed(const std::string& message) {
    load_captcha();  // the portal takes a captcha only once
    focus("captcha");
    error = message;
    if (app) app->invalidate();
}

// Sets error in every case. A status of "Cancelled" is added to the message and makes it an error;
// "ACTIVE" or an empty status does neither.
std::string fetched_message(const GstinDetails& d, bool& error) {
    std::string message = "Details fetched: " + (d.trade_name.empty() ? d.legal_name : d.trade_name);
    error = !d.status.empty() && lower(d.status) != "active";
    if (error) message += "  -  GSTIN status: " + d.status;
    return message;
}

void open_gstin_popup(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> done) {
    std::string services;
    try {
        services = portal_services(app.gst_portal);
    } catch (const PortalError& e) {
        app.show_message(e.what(), true);
        return;
    }
    // The top screen is read before the push, while it is still the caller's form; afterwards it
    // would be the pop-up itself.
    auto form = std::make_unique<GstinFetch>(services, gstin, std::move(done), app.top_screen());
    // The push takes ownership, so a plain pointer is kept for the calls that follow.
    GstinFetch* f = form.get();
    app.push(std::move(form));
    f->rebuild();
    // A blank GSTIN has to be typed first; otherwise only the captcha is left to enter.
    f->focus(trim(gstin).empty() ? "gstin" : "captcha");
    f->load_captcha();
}

}  // namespace gst
