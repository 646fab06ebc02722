#pragma once
// The print preview: a document's pages rendered once into pictures and
// shown one at a time, with page, zoom and scroll keys, and buttons (and
// keys) to print, to save the PDF and open it, and to share the PDF.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "print/page/output.h"

namespace plat {
class Bitmap;
}

namespace prt {

class PreviewScr : public Screen {
public:
    // Renders the pages (source runs once, here); pages handed over unpacked
    // are packed at once.
    PreviewScr(std::string doc_title, std::function<std::vector<PageShot>()> source,
               std::function<void()> print_action, std::function<std::string()> pdf_action);
    ~PreviewScr() override;

    std::vector<PageShot> shots;  // the rendered pages, packed
    int page = 0;                 // index of the page shown
    double zoom = 1.0;            // 1.0: the page as high as the viewing area; 0.5 .. 3.0
    int scroll = 0;               // logical pixels the page is moved up; 0 .. the overhang
    std::function<std::vector<PageShot>()> source;
    std::function<void()> print_action;
    std::function<std::string()> pdf_action;  // saves the PDF, returns its path
    // Opens a saved file with the desktop's program (shell_open; tests replace it).
    std::function<bool(const std::string&)> opener;
    // Puts a saved file on the clipboard for pasting into mail; false when it
    // cannot (the desktop clipboard here carries text only).
    std::function<bool(const std::string&)> clipboard_file;
    // Shows a saved file's folder (show_in_folder; tests replace it).
    std::function<bool(const std::string&)> folder_opener;

    // Save PDF: saves, opens the file, says "PDF saved: " + path.
    void save_pdf();
    // Share PDF: saves and puts the file on the clipboard, or shows its folder.
    void copy_pdf();
    // The B, G, R, A bytes the shown page is drawn from (unpacked on a page
    // change); empty when there is no page or it cannot be unpacked.
    const std::vector<std::uint8_t>& shown_pixels();

    // ---- Screen ------------------------------------------------------------
    std::string title() override { return "Preview - " + doc_title_; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    bool click(int x, int y) override;
    bool wheel(int delta) override;
    bool is_full_page() override { return true; }
    std::vector<KeyButton> side_keys() override;

private:
    struct Button {
        plat::Rect rect;
        std::function<void()> action;
    };
    void zoom_in();
    void zoom_out();
    void prev_page();
    void next_page();

    std::string doc_title_;
    // The shown page's pixels, unpacked from its shot when the page changes
    // (one page at a time: the rest stay packed).
    int pixels_page_ = -1;
    std::vector<std::uint8_t> pixels_;
    const std::vector<std::uint8_t>& page_pixels(int index);
    // The shown page's picture, made from its pixels when the page changes.
    int picture_page_ = -1;
    std::shared_ptr<plat::Bitmap> picture_;
    const plat::Bitmap* page_picture(int index);
    // The shown page stretched to its size on screen, made when page, zoom or
    // window size change, so that a frame only copies pixels.
    struct Scaled {
        int page = -1, width = 0, height = 0;
        std::shared_ptr<plat::Bitmap> picture;
    } scaled_;
    const plat::Bitmap* scaled_picture(int index, int width, int height);
    std::vector<Button> buttons_;                          // of the last paint
};

// Builds the preview screen of the rendered pages (not pushed).
std::unique_ptr<PreviewScr> make_preview(App& app, const std::string& title,
                                         std::function<std::vector<PageShot>()> source,
                                         std::function<void()> print_action,
                                         std::function<std::string()> pdf_action);

// Renders the document and pushes its preview; Print runs print_to_printer
// (report: a report table, which may print landscape), Save PDF runs
// save_titled_pdf for a report and save_text_first_pdf for any other document.
void show_preview(App& app, const std::string& title, Document document, bool report);

// Opens the folder that holds the file with the desktop's program (a file
// manager cannot be asked here to select the file itself).
bool show_in_folder(const std::string& path);
// Opens a file by its UTF-8 path with the desktop's program.
bool shell_open_utf8(const std::string& path);

}  // namespace prt
