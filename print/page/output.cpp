// The picture back ends of Page, the picture PDF file, make_pdf with its
// vector fallback, the preview's page pictures (packed) and the titled PDF.
// Only one page's pixels exist at a time; a long document holds JPEG bytes
// or packed pixels only.
#include "print/page/output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "platform/picture.h"
#include "platform/raster_page.h"
#include "print/files/export_files.h"

namespace prt {

namespace {

// The vector back end as make_pdf's fallback: notes what the file cannot show.
class CheckedPdfPage : public PdfPage {
public:
    bool lost_text = false;
    bool lost_picture = false;

    void text(double x, double y, const std::string& text, bool bold, double size,
              bool italic) override {
        for (size_t i = 0; i < text.size() && !lost_text; ++i) {
            if (static_cast<unsigned char>(text[i]) < 0x80) continue;
            // The rupee sign becomes "Rs.", which keeps its meaning.
            if (text.compare(i, 3, "\xE2\x82\xB9") == 0) {
                i += 2;
                continue;
            }
            lost_text = true;
        }
        PdfPage::text(x, y, text, bold, size, italic);
    }
    void image(double x, double y, double w, double h, const std::string& bytes) override {
        if (!bytes.empty()) lost_picture = true;
        PdfPage::image(x, y, w, h, bytes);
    }
};

}  // namespace

// ---- DrawnPage ---------------------------------------------------------------------

DrawnPage::DrawnPage(double dpi) : surface(std::make_unique<plat::RasterPage>(dpi)) {
    width = kA4Width;
    height = kA4Height;
}

DrawnPage::~DrawnPage() = default;

void DrawnPage::text(double x, double y, const std::string& text, bool bold, double size,
                     bool italic) {
    surface->text(x, y, text, bold, size, italic);
}

void DrawnPage::line(double x1, double y1, double x2, double y2, double w) {
    surface->line(x1, y1, x2, y2, w);
}

void DrawnPage::fill(double x, double y, double w, double h, int grey) {
    surface->fill(x, y, w, h, grey);
}

double DrawnPage::text_width(const std::string& text, bool bold, double size) {
    return surface->text_width(text, bold, size);
}

void DrawnPage::image(double x, double y, double w, double h, const std::string& bytes) {
    surface->image(x, y, w, h, bytes);
}

int DrawnPage::fonts_made() const { return surface->fonts_made(); }

const std::vector<std::string>& DrawnPage::notes() const { return surface->notes(); }

// ---- RasterPdf and ShotPages ---------------------------------------------------------

RasterPdf::RasterPdf() : DrawnPage(kRasterPdfDpi) {}

void RasterPdf::begin_page() { surface->begin(width, height); }

void RasterPdf::end_page() {
    JpegPage page;
    page.pixel_width = surface->pixel_width();
    page.pixel_height = surface->pixel_height();
    try {
        page.jpeg = surface->end_jpeg(kPageJpegQuality);
    } catch (const plat::PictureError&) {
        page.jpeg.clear();
    }
    if (page.jpeg.empty()) complete = false;
    images.push_back(std::move(page));
}

// ---- packed page shots -------------------------------------------------------------
//
// A packed page is a list of pieces over its pixels taken as one line, rows
// running on into each other. Each piece opens with a number (7 bits a byte,
// the lowest first, the top bit set while more follow): its kind in the two
// lowest bits and its pixel count less one above them.
//   run      one pixel's four bytes follow; the count of pixels repeat it
//   white    opaque white, nothing follows
//   grey     one byte a pixel follows: an opaque grey with B = G = R = that byte
//   literal  four bytes a pixel follow
// Text drawn on a page is anti-aliased in greys, so the pixels between the
// white runs mostly cost a byte each.

namespace {

enum PieceKind : unsigned { kPieceRun = 0, kPieceWhite = 1, kPieceGrey = 2, kPieceLiteral = 3 };
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
// Pixels that must repeat before they are packed as a run instead of literals.
constexpr std::size_t kMinRun = 3;

std::uint32_t load_pixel(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool opaque_grey(const std::uint8_t* p) { return p[0] == p[1] && p[1] == p[2] && p[3] == 255; }

void put_piece(std::string& out, unsigned kind, std::size_t count) {
    std::uint64_t v = (static_cast<std::uint64_t>(count - 1) << 2) | kind;
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Pixels [from, to) that hold no run, as grey and literal pieces.
void put_literals(std::string& out, const std::uint8_t* px, std::size_t from, std::size_t to) {
    while (from < to) {
        const bool grey = opaque_grey(px + from * 4);
        std::size_t end = from + 1;
        while (end < to && opaque_grey(px + end * 4) == grey) ++end;
        put_piece(out, grey ? kPieceGrey : kPieceLiteral, end - from);
        if (grey) {
            for (std::size_t i = from; i < end; ++i) out.push_back(static_cast<char>(px[i * 4]));
        } else {
            out.append(reinterpret_cast<const char*>(px + from * 4), (end - from) * 4);
        }
        from = end;
    }
}

std::string pack_pixels(const std::uint8_t* px, std::size_t count) {
    std::string out;
    out.reserve(count / 64 + 64);
    std::size_t i = 0, literal_from = 0;
    while (i < count) {
        const std::uint32_t v = load_pixel(px + i * 4);
        std::size_t end = i + 1;
        while (end < count && load_pixel(px + end * 4) == v) ++end;
        if (end - i < kMinRun) {
            i = end;
            continue;
        }
        put_literals(out, px, literal_from, i);
        if (v == kWhitePixel) {
            put_piece(out, kPieceWhite, end - i);
        } else {
            put_piece(out, kPieceRun, end - i);
            out.append(reinterpret_cast<const char*>(px + i * 4), 4);
        }
        i = literal_from = end;
    }
    put_literals(out, px, literal_from, count);
    out.shrink_to_fit();
    return out;
}

[[noreturn]] void damaged_shot() { throw std::runtime_error("The page picture is damaged"); }

}  // namespace

std::vector<std::uint8_t> PageShot::pixels() const {
    if (packed.empty()) return bitmap;
    const std::size_t count = static_cast<std::size_t>(std::max(pixel_width, 0)) * std::max(pixel_height, 0);
    std::vector<std::uint8_t> out(count * 4);
    const auto* in = reinterpret_cast<const std::uint8_t*>(packed.data());
    const std::uint8_t* const in_end = in + packed.size();
    std::uint8_t* dst = out.data();
    std::size_t done = 0;
    while (in < in_end) {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            if (in == in_end || shift > 56) damaged_shot();
            const std::uint8_t b = *in++;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        const unsigned kind = static_cast<unsigned>(v & 3);
        const std::uint64_t n = (v >> 2) + 1;
        if (n > count - done) damaged_shot();
        std::uint8_t* p = dst + done * 4;
        switch (kind) {
            case kPieceWhite: std::memset(p, 0xFF, n * 4); break;
            case kPieceRun:
                if (in_end - in < 4) damaged_shot();
                for (std::uint64_t k = 0; k < n; ++k) std::memcpy(p + k * 4, in, 4);
                in += 4;
                break;
            case kPieceGrey:
                if (static_cast<std::uint64_t>(in_end - in) < n) damaged_shot();
                for (std::uint64_t k = 0; k < n; ++k, p += 4) p[0] = p[1] = p[2] = in[k], p[3] = 255;
                in += n;
                break;
            default:
                if (static_cast<std::uint64_t>(in_end - in) / 4 < n) damaged_shot();
                std::memcpy(p, in, n * 4);
                in += n * 4;
                break;
        }
        done += n;
    }
    if (done != count) damaged_shot();
    return out;
}

void pack_shot(PageShot& shot) {
    if (!shot.packed.empty() || shot.pixel_width <= 0 || shot.pixel_height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(shot.pixel_width) * shot.pixel_height;
    if (shot.bitmap.size() < count * 4) return;
    shot.packed = pack_pixels(shot.bitmap.data(), count);
    std::vector<std::uint8_t>().swap(shot.bitmap);
}

ShotPages::ShotPages() : DrawnPage(kShotDpi) {}

void ShotPages::begin_page() { surface->begin(width, height); }

void ShotPages::end_page() {
    PageShot shot;
    shot.pixel_width = surface->pixel_width();
    shot.pixel_height = surface->pixel_height();
    shot.bitmap = surface->end_pixels();
    if (pack) pack_shot(shot);
    shots.push_back(std::move(shot));
}

// ---- files -------------------------------------------------------------------------

std::string write_raster_pdf(const std::vector<JpegPage>& pages, double width, double height) {
    std::vector<std::string> objs = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    const std::string w = pdf_number(width), h = pdf_number(height);
    const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n";
    std::string kids;
    for (const JpegPage& p : pages) {
        const size_t image_no = objs.size() + 1;
        objs.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.pixel_width) +
                       " /Height " + std::to_string(p.pixel_height) +
                       " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                       std::to_string(p.jpeg.size()) + " >>\nstream\n" + p.jpeg + "\nendstream");
        objs.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                       "endstream");
        objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                       "] /Resources << /XObject << /Im1 " + std::to_string(image_no) +
                       " 0 R >> >> /Contents " + std::to_string(image_no + 1) + " 0 R >>");
        kids += std::to_string(objs.size()) + " 0 R ";
    }
    objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

    return pdf_file(objs, "%PDF-1.4\n%\342\343\317\323\n");
}

std::string make_pdf(const Document& document, std::vector<std::string>* notes) {
    {
        RasterPdf raster;
        document(raster);
        if (raster.complete && !raster.images.empty()) {
            if (notes) notes->insert(notes->end(), raster.notes().begin(), raster.notes().end());
            return write_raster_pdf(raster.images, raster.width, raster.height);
        }
    }
    CheckedPdfPage vector;
    document(vector);
    if (notes) {
        if (vector.lost_text)
            notes->push_back(
                "This PDF was made with plain fonts: characters outside them (such as Hindi "
                "letters) show as \"?\"");
        if (vector.lost_picture)
            notes->push_back("This PDF was made with plain fonts and holds no pictures");
    }
    return write_vector_pdf(vector);
}

std::vector<PageShot> render_shots(const Document& document) {
    ShotPages shots;
    shots.pack = true;
    document(shots);
    return std::move(shots.shots);
}

namespace {

// The vector back end, noting whether the document needs more than its
// plain fonts (letters beyond ASCII other than the rupee sign) or pictures.
class PlainTextPage : public PdfPage {
public:
    bool falls_short = false;
    void text(double x, double y, const std::string& text, bool bold, double size, bool italic) override {
        for (std::size_t i = 0; i < text.size() && !falls_short; ++i) {
            if (static_cast<unsigned char>(text[i]) < 0x80) continue;
            if (text.compare(i, 3, "\xE2\x82\xB9") == 0)
                i += 2;
            else
                falls_short = true;
        }
        PdfPage::text(x, y, text, bold, size, italic);
    }
    void image(double x, double y, double w, double h, const std::string& bytes) override {
        if (!bytes.empty()) falls_short = true;
        PdfPage::image(x, y, w, h, bytes);
    }
};

}  // namespace

std::string save_text_first_pdf(App& app, const std::string& title, const Document& document) {
    PlainTextPage page;
    document(page);
    if (page.falls_short) return save_titled_pdf(app, title, document);
    const std::string path =
        (std::filesystem::path(app.exports_dir) / (safe_file_name(title) + "-" + time_stamp() + ".pdf")).string();
    write_file(path, write_vector_pdf(page));
    return path;
}

std::string save_titled_pdf(App& app, const std::string& title, const Document& document) {
    const std::string name = safe_file_name(title) + "-" + time_stamp() + ".pdf";
    const std::string path = (std::filesystem::path(app.exports_dir) / name).string();
    std::vector<std::string> notes;
    const std::string bytes = make_pdf(document, &notes);
    write_file(path, bytes);
    if (!notes.empty()) {
        std::string text = notes.front();
        for (size_t i = 1; i < notes.size(); ++i) text += "; " + notes[i];
        app.show_message(text, true);
    }
    return path;
}

}  // namespace prt
