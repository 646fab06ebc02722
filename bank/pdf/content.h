#pragma once
// The page content interpreter, as far as text goes: it follows the current
// transformation matrix, the text state and the text matrices, draws Form
// XObjects, and appends one TextItem per visible glyph to the page.
#include <map>
#include <memory>
#include <string>

#include "bank/pdf/text_item.h"

namespace pdf {

struct Doc;
struct Font;
struct Obj;

// A PDF matrix: (x, y) maps to (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The product m × n in which m is applied first.
Matrix matrix_multiply(const Matrix& m, const Matrix& n);

// The text state of one run_content call; not saved by q, not inherited by forms.
struct TextState {
    double tc = 0;   // character spacing
    double tw = 0;   // word spacing
    double th = 1;   // horizontal scale (Tz / 100)
    double tl = 0;   // leading
    double ts = 0;   // rise
    double tfs = 0;  // font size
    std::shared_ptr<Font> font;  // none before the first usable Tf
    Matrix tm;       // text matrix
    Matrix tlm;      // text line matrix
};

// Deepest nesting of content: the page runs at depth 1, forms below it.
inline constexpr int kMaxContentDepth = 12;
// Most graphics states one run keeps on its q stack; deeper q's are counted
// only, so that their Q's still pair up.
inline constexpr int kMaxSavedStates = 1024;
// Most Form XObject runs one page makes, and most bytes of form content it
// interprets (a form drawn again counts again): forms that draw each other
// many times over would otherwise multiply without end. Further Do's are
// skipped.
inline constexpr int kMaxFormRunsPerPage = 4096;
inline constexpr std::size_t kMaxFormBytesPerPage = std::size_t{4} << 20;
// Most glyph items one file yields (some 130 MiB of them; a dense statement
// page has a few thousand, so this is some 700 such pages). A file that shows
// more is refused as too large to read.
inline constexpr uint64_t kMaxTextItems = uint64_t{1} << 21;

// One page's reading state, shared by its content and every form it draws.
struct ContentContext {
    Doc& doc;
    PageText& page;  // receives the items
    double top = 0;  // the MediaBox's upper y
    std::map<const Obj*, std::shared_ptr<Font>> fonts;  // by font dictionary
    std::map<const Obj*, std::string> forms;            // decoded form bodies, by form stream
    std::size_t form_bytes = 0;                         // form content run so far
    int form_runs = 0;                                  // forms run so far
    int depth = 0;

    ContentContext(Doc& document, PageText& target, double page_top)
        : doc(document), page(target), top(page_top) {}
};

// Interprets one content stream with its Resources (or none) and CTM. A
// tokenizer failure ends the stream quietly; other errors (a form's stream or
// a font that fails to load, kTooLarge past kMaxTextItems) leave to the
// caller, keeping the items made.
void run_content(ContentContext& ctx, const std::string& content, const Obj* resources, Matrix ctm);

// Shows one string with the current font, appending visible glyphs and moving
// Tm. An item's x_end is its origin plus the glyph's width; character and
// word spacing move the next glyph further without widening the item.
void show_string(TextState& ts, const Matrix& ctm, ContentContext& ctx, const std::string& bytes);

}  // namespace pdf
