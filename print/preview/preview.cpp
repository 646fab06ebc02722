// The print preview screen: pages rendered once at the preview resolution,
// kept packed with only the shown one unpacked, and stretched on screen by
// zoom and scroll; Print, Save PDF and Share PDF run the document again on
// their own back ends.
#include "print/preview/preview.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "print/files/export_files.h"

namespace prt {

namespace {

// Fonts of the Painter.
constexpr int kFontSmall = 2;
constexpr int kFontSmallBold = 3;
constexpr int kFontTitle = 4;
constexpr int kFontItalic = 5;

// Button styles.
constexpr int kStyleFilled = 0;
constexpr int kStyleOutline = 1;
constexpr int kStylePlain = 3;
constexpr int kStyleGreen = 4;

// Quarter steps are exact in binary, so stepping from 1.0 lands exactly on both limits, with no
// rounding drift.
constexpr double kZoomStep = 0.25;
constexpr double kZoomMin = 0.5;
constexpr double kZoomMax = 3.0;
constexpr int kArrowStep = 60;  // Up / Down
constexpr int kWheelStep = 80;

const char kHint[] = "PgUp / PgDn: page    + / -: zoom    Ctrl+P: print    Esc: close";

// A style without a case, kStylePlain among them, keeps the card colours set at the top.
void draw_button(Painter& p, int x, int y, int w, int h, const std::string& label, int style) {
    std::uint32_t fill = theme_card, border = theme_border, text = theme_text;
    switch (style) {
        case kStyleFilled: fill = border = theme_accent, text = theme_on_accent; break;
        case kStyleOutline: border = theme_accent, text = theme_accent_dark; break;
        case kStyleGreen: fill = border = theme_positive, text = theme_on_accent; break;
        default: break;
    }
    p.round_rect(x, y, w, h, 8, fill, border);
    p.text(x, y, w, h, label, text, kFontSmallBold, 'c');
}

}  // namespace

PreviewScr::PreviewScr(std::string doc_title, std::function<std::vector<PageShot>()> source_,
                       std::function<void()> print_action_, std::function<std::string()> pdf_action_)
    : source(std::move(source_)),
      print_action(std::move(print_action_)),
      pdf_action(std::move(pdf_action_)),
      opener(shell_open_utf8),
      folder_opener(show_in_folder),
      doc_title_(std::move(doc_title)) {
    // The parameter has been moved from by now, so the member is called. A null source leaves
    // shots empty, and paint then says "Nothing to show". clipboard_file is not set here, so until
    // someone sets it Share PDF goes to the folder.
    if (source) shots = source();
    for (PageShot& s : shots) pack_shot(s);
}

PreviewScr::~PreviewScr() {
    scaled_ = {};
    picture_.reset();
    pixels_.clear();
    shots.clear();
    source = nullptr;
    print_action = nullptr;
    pdf_action = nullptr;
}

// ---- actions ------------------------------------------------------------------

void PreviewScr::zoom_in() { zoom = std::min(zoom + kZoomStep, kZoomMax); }

void PreviewScr::zoom_out() {
    // Shrinking starts again from the top of the page; zoom_in keeps the scroll and leaves its
    // range to paint.
    scroll = 0;
    zoom = std::max(zoom - kZoomStep, kZoomMin);
}

void PreviewScr::prev_page() {
    if (page > 0) {
        --page;
        scroll = 0;
    }
}

void PreviewScr::next_page() {
    // The cast keeps the comparison signed. With no shots it reads 1 < 0, so page stays at 0.
    if (page + 1 < static_cast<int>(shots.size())) {
        ++page;
        scroll = 0;
    }
}

void PreviewScr::save_pdf() {
    // An empty pdf_action throws std::bad_function_call, a std::exception too, so it ends as a
    // status message like any failed save.
    try {
        const std::string path = pdf_action();
        // What the PDF could not keep was shown as an error while saving: it stays in sight.
        const bool warned = app->status_showing() && app->status_error;
        // Copied before the opener and show_message run, since the new message takes the place of
        // the status text it quotes.
        const std::string warning = warned ? app->status_text : std::string();
        if (opener) opener(path);
        if (warned) app->show_message("PDF saved: " + path + " - " + warning, true);
        else app->show_message("PDF saved: " + path);
    } catch (const std::exception& e) {
        app->show_message(e.what(), true);
    }
}

void PreviewScr::copy_pdf() {
    try {
        const std::string path = pdf_action();
        // An unset clipboard_file and one that returns false both lead to the folder, so the user
        // still gets at the file.
        if (clipboard_file && clipboard_file(path))
            app->show_message("PDF copied - press Ctrl+V in WhatsApp / mail to attach it");
        else if (folder_opener)
            folder_opener(path);
    } catch (const std::exception& e) {
        app->show_message(e.what(), true);
    }
}

// ---- drawing --------------------------------------------------------------------

void PreviewScr::paint(Painter& p, const plat::Rect& rc) {
    const int left = rc.x1, top = rc.y1, right = rc.x2, bottom = rc.y2;
    p.fill(left, top, right - left, bottom - top, theme_page);
    p.text(left + 20, top + 12, right - left - 680, 36, title(), theme_text, kFontTitle, 'l');

    struct Def {
        const char* label;
        int x, w, style;
        std::function<void()> action;
    };
    // The x values count back from the right edge, so the row stays right-aligned at any window
    // width. The table is rebuilt on each paint because the places depend on rc.
    const Def defs[] = {
        {"Close", right - 140, 120, kStylePlain, [this] { app->pop(); }},
        {"Share PDF", right - 270, 120, kStyleGreen, [this] { copy_pdf(); }},
        {"Save PDF", right - 400, 120, kStyleOutline, [this] { save_pdf(); }},
        {"Print", right - 530, 120, kStyleFilled, [this] { if (print_action) print_action(); }},
        {"+", right - 630, 40, kStylePlain, [this] { zoom_in(); }},
        {"-", right - 676, 40, kStylePlain, [this] { zoom_out(); }},
        {"<", right - 826, 40, kStylePlain, [this] { prev_page(); }},
        {">", right - 720, 40, kStylePlain, [this] { next_page(); }},
    };
    // click tests these rectangles in order, so those of an earlier layout must go first. This
    // happens before the early return below, which keeps Close working on an empty preview.
    buttons_.clear();
    for (const Def& d : defs) {
        draw_button(p, d.x, top + 12, d.w, 36, d.label, d.style);
        // The rectangle takes edges, not sizes: top + 12 plus the height of 36 gives top + 48.
        buttons_.push_back({{d.x, top + 12, d.x + d.w, top + 48}, d.action});
    }
    const std::string counter =
        shots.empty() ? "0" : std::to_string(page + 1) + " / " + std::to_string(shots.size());
    // Fits between the page buttons: "<" ends at right - 786, and the 62 pixels from right - 782
    // end where ">" starts, at right - 720.
    p.text(right - 782, top + 12, 62, 36, counter, theme_muted, kFontSmallBold, 'c');

    if (shots.empty()) {
        p.text(left + 20, top + 82, right - left - 40, 30, "Nothing to show", theme_faint, kFontItalic, 'l');
        return;
    }
    // page is a public field, so it is brought into range before it indexes shots. The return
    // above guarantees at least one shot; with none, the upper bound of -1 would lie below the
    // lower one, which std::clamp does not allow.
    page = std::clamp(page, 0, static_cast<int>(shots.size()) - 1);
    const PageShot& shot = shots[static_cast<std::size_t>(page)];
    const int area_x = left + 20, area_w = right - left - 40;
    // 62 pixels go to the button row above and 12 stay free below.
    const int area_top = top + 62, area_h = bottom - top - 74;
    // At least 1, because both serve as divisors below.
    const int sw = std::max(shot.pixel_width, 1), sh = std::max(shot.pixel_height, 1);
    // Zoom sets the height, and the width follows from the shot's proportions. With area_h 800,
    // zoom 1.5 and a 1000 x 1400 shot, the page is 857 x 1200. If area_w is only 800, the width
    // wins: 800 x 1120, and zooming in further changes nothing.
    int page_h = static_cast<int>(area_h * zoom);
    int page_w = static_cast<int>(static_cast<double>(page_h) * sw / sh);
    int x = 0;
    if (area_w < page_w) {
        page_w = area_w;
        page_h = static_cast<int>(static_cast<double>(area_w) * sh / sw);
        x = area_x;
    } else {
        x = area_x + (area_w - page_w) / 2;
    }
    // The Down key and the wheel add to scroll without an upper limit; this is where it is pulled
    // back. A page 1120 high in an area of 800 scrolls by at most 320, and one that fits stays at
    // 0.
    scroll = std::clamp(scroll, 0, std::max(0, page_h - area_h));
    const int y = area_top - scroll;

    // The page never covers the button row: clipped to the area under it.
    plat::Canvas& cv = p.canvas;
    const plat::Rect old_clip = cv.clip();
    const int ox = cv.origin_x(), oy = cv.origin_y();
    // The canvas clip is in device pixels and counted from the canvas itself, hence the origin
    // added to each converted logical coordinate.
    plat::Rect clip{ox + p.dev(left), oy + p.dev(area_top), ox + p.dev(right), oy + p.dev(bottom)};
    // Intersected with the clip already set, so the page cannot paint outside what the caller
    // allowed.
    clip = {std::max(clip.x1, old_clip.x1), std::max(clip.y1, old_clip.y1), std::min(clip.x2, old_clip.x2),
            std::min(clip.y2, old_clip.y2)};
    if (!clip.empty()) {
        cv.set_clip(clip);
        p.fill(x + 4, y + 6, page_w, page_h, theme_shadow);
        // The size in device pixels decides which picture is fetched, so a shrunken copy matches
        // its target pixel for pixel.
        const plat::Rect dst = p.dev_rect(x, y, page_w, page_h);
        if (const plat::Bitmap* pic = scaled_picture(page, dst.width(), dst.height())) cv.draw_image(*pic, dst);
        else p.fill(x, y, page_w, page_h, 0xFFFFFFu);
        // Put back before the hint is drawn and before the caller goes on painting.
        cv.set_clip(old_clip);
    }
    p.text(area_x, bottom - 22, area_w, 20, kHint, theme_faint, kFontSmall, 'c');
}

// Holds one unpacked page, known by its index alone, so shots must not be reordered or replaced
// once pages have been shown. The returned reference is good until another page is asked for.
const std::vector<std::uint8_t>& PreviewScr::page_pixels(int index) {
    if (pixels_page_ == index) return pixels_;
    // Cleared first, so that an exception escaping the catch below cannot leave an emptied buffer
    // marked as a valid page.
    pixels_page_ = -1;
    // Swapping with a temporary gives the memory back, where clear() would keep it; the old page
    // is gone before the next is unpacked.
    std::vector<std::uint8_t>().swap(pixels_);
    try {
        pixels_ = shots[static_cast<std::size_t>(index)].pixels();
    } catch (const std::exception&) {
        pixels_.clear();  // a damaged page shows white
    }
    // Recorded after a failure too, so a damaged page is not unpacked again on every frame.
    pixels_page_ = index;
    return pixels_;
}

const std::vector<std::uint8_t>& PreviewScr::shown_pixels() {
    // Lets the function return a reference even when there is no page.
    static const std::vector<std::uint8_t> none;
    if (shots.empty()) return none;
    return page_pixels(std::clamp(page, 0, static_cast<int>(shots.size()) - 1));
}

const plat::Bitmap* PreviewScr::page_picture(int index) {
    // A null picture is remembered as well: a page that could not be made stays null, and paint
    // draws white paper for it.
    if (picture_page_ == index) return picture_.get();
    const PageShot& s = shots[static_cast<std::size_t>(index)];
    // The cast comes first so that the whole product is computed in size_t; width times height
    // times 4 could overflow an int on a large page.
    const std::size_t need = static_cast<std::size_t>(s.pixel_width) * s.pixel_height * 4;
    picture_.reset();
    const std::vector<std::uint8_t>& px = page_pixels(index);
    if (s.pixel_width > 0 && s.pixel_height > 0 && px.size() >= need)
        picture_ = plat::Bitmap::from_bgra(s.pixel_width, s.pixel_height, std::span(px.data(), need));
    picture_page_ = index;
    return picture_.get();
}

// Takes a size in device pixels. The picture returned belongs to one of the two caches, so it must
// be used before the next call; null means the page has no usable pixels.
const plat::Bitmap* PreviewScr::scaled_picture(int index, int width, int height) {
    const PageShot& shot = shots[static_cast<std::size_t>(index)];
    const int sw = shot.pixel_width, sh = shot.pixel_height;
    // Enlarging straight from the page picture is quick; a shrunken copy is
    // kept, made by averaging boxes of the page's pixels.
    if (width <= 0 || height <= 0 || width >= sw || height >= sh) return page_picture(index);
    if (scaled_.page == index && scaled_.width == width && scaled_.height == height && scaled_.picture)
        return scaled_.picture.get();
    const std::vector<std::uint8_t>& pixels = page_pixels(index);
    // With too few bytes page_picture yields null as well, so the loops below never read past the
    // buffer.
    if (pixels.size() < static_cast<std::size_t>(sw) * sh * 4) return page_picture(index);
    std::vector<int> xs(static_cast<std::size_t>(width) + 1);
    // Column bounds of the boxes: box i covers xs[i] up to, not including, xs[i + 1]. Shrinking 10
    // columns to 4 gives 0, 2, 5, 7, 10, so boxes of 2, 3, 2 and 3 columns. As width is below sw
    // here, each box has at least one column, and the last ends exactly at sw.
    for (int i = 0; i <= width; ++i) xs[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<long long>(i) * sw / width);
    // One blue, green and red sum per output column. 32 bits hold about 16.8 million pixels of
    // value 255 in a box.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (int dy = 0; dy < height; ++dy) {
        // Rows are split in the same way as the columns. The source is read row by row, each row
        // adding to all the boxes it crosses.
        const int y0 = static_cast<int>(static_cast<long long>(dy) * sh / height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(dy + 1) * sh / height));
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * sw * 4;
            for (int dx = 0; dx < width; ++dx) {
                std::uint32_t* acc = &sums[static_cast<std::size_t>(dx) * 3];
                const int x1 = std::max(xs[dx] + 1, xs[dx + 1]);
                for (int x = xs[dx]; x < x1; ++x) {
                    const std::uint8_t* q = row + static_cast<std::size_t>(x) * 4;
                    acc[0] += q[0], acc[1] += q[1], acc[2] += q[2];
                }
            }
        }
        std::uint8_t* out = px.data() + static_cast<std::size_t>(dy) * width * 4;
        for (int dx = 0; dx < width; ++dx) {
            // Must count exactly the pixels added above: a box of 3 rows and 2 columns divides by
            // 6, and a sum of 1000 gives 166, rounded down.
            const std::uint32_t n = static_cast<std::uint32_t>((y1 - y0) * std::max(1, xs[dx + 1] - xs[dx]));
            const std::uint32_t* acc = &sums[static_cast<std::size_t>(dx) * 3];
            out[dx * 4] = static_cast<std::uint8_t>(acc[0] / n);
            out[dx * 4 + 1] = static_cast<std::uint8_t>(acc[1] / n);
            out[dx * 4 + 2] = static_cast<std::uint8_t>(acc[2] / n);
            out[dx * 4 + 3] = 255;  // pages are opaque
        }
    }
    scaled_ = {index, width, height, plat::Bitmap::from_bgra(width, height, px)};
    // If the copy could not be made, the full picture is stretched instead. The cache test above
    // asks for a non-null picture, so the next paint tries again.
    return scaled_.picture ? scaled_.picture.get() : page_picture(index);
}

// ---- input -------------------------------------------------------------------------

bool PreviewScr::key(const Key& k) {
    // Typed characters end here, handled or not, so a plain "p" or "s" never reaches the shortcuts
    // below. "=" counts as zoom in because it shares a key with "+" on many keyboards.
    if (k.ch != 0 && !k.ctrl && !k.alt) {
        if (k.ch == '+' || k.ch == '=') {
            zoom_in();
            return true;
        }
        if (k.ch == '-') {
            zoom_out();
            return true;
        }
        return false;
    }
    const bool plain = !k.ctrl && !k.alt;
    switch (k.vk) {
        case plat::VK_PRIOR:
        case plat::VK_LEFT:
            if (!plain) return false;
            prev_page();
            return true;
        case plat::VK_NEXT:
        case plat::VK_RIGHT:
            if (!plain) return false;
            next_page();
            return true;
        case plat::VK_UP:
            if (!plain) return false;
            scroll = std::max(scroll - kArrowStep, 0);
            return true;
        case plat::VK_DOWN:
            if (!plain) return false;
            // No upper limit here, since the overhang is known only to paint, which clamps it.
            scroll += kArrowStep;
            return true;
        case plat::VK_ESCAPE:
            if (!plain) return false;
            app->pop();
            return true;
        case 'P':
            // Exactly one of Ctrl and Alt: Alt+P prints too, while neither or both together, as
            // AltGr arrives on Windows, is refused.
            if (k.ctrl == k.alt) return false;
            if (print_action) print_action();
            return true;
        case 'S':
            // Keyboard ways to the two PDF buttons: Ctrl+S saves, Alt+S shares.
            if (k.ctrl == k.alt) return false;
            if (k.ctrl) save_pdf();
            else copy_pdf();
            return true;
        default:
            return false;
    }
}

bool PreviewScr::click(int x, int y) {
    // Empty until the first paint, so an earlier click hits nothing.
    for (const Button& b : buttons_)
        if (b.rect.contains(x, y)) {
            auto act = b.action;  // the action may pop and retire this screen
            act();
            return true;
        }
    return false;
}

bool PreviewScr::wheel(int delta) {
    // Only the sign of delta counts: one event moves the page 80 pixels, however large it is.
    scroll = delta > 0 ? std::max(scroll - kWheelStep, 0) : scroll + kWheelStep;
    return true;
}

std::vector<KeyButton> PreviewScr::side_keys() {
    // The two flags after the key code are Ctrl and Alt; each entry has to match a case in key().
    return {
        {"Ctrl+P", "Print", 'P', true, false},
        {"Ctrl+S", "Save PDF", 'S', true, false},
        {"Alt+S", "Share PDF", 'S', false, true},
        {"PgUp", "Previous page", plat::VK_PRIOR},
        {"PgDn", "Next page", plat::VK_NEXT},
    };
}

// ---- making and showing ----------------------------------------------------------------

std::unique_ptr<PreviewScr> make_preview(App& app, const std::string& title,
                                         std::function<std::vector<PageShot>()> source,
                                         std::function<void()> print_action,
                                         std::function<std::string()> pdf_action) {
    auto s = std::make_unique<PreviewScr>(title, std::move(source), std::move(print_action), std::move(pdf_action));
    // The actions and keys use app without a check, so it must be set before the screen is used;
    // the constructor, which has already rendered the pages, does not need it.
    s->app = &app;
    return s;
}

void show_preview(App& app, const std::string& title, Document document, bool report) {
    // Each of the three closures holds its own copy of the document, because they outlive this
    // call; app is held by reference and must outlive the screen.
    auto source = [document] { return render_shots(document); };
    auto print = [&app, title, document, report] { print_to_printer(app, title, document, report); };
    auto pdf = [&app, title, document, report] {
        return report ? save_titled_pdf(app, title, document) : save_text_first_pdf(app, title, document);
    };
    // The pages are rendered while the argument is built, so if that throws, nothing is pushed.
    app.push(make_preview(app, title, std::move(source), std::move(print), std::move(pdf)));
}

bool show_in_folder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name such as "a.pdf" has no parent path, so the current folder is opened.
    return shell_open(folder.empty() ? std::string(".") : folder.string());
}

bool shell_open_utf8(const std::string& path) { return shell_open(path); }

}  // namespace prt
