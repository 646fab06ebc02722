#pragma once
// The PDF reader's entry point: `pdf_open` turns a file's bytes and a password into one `PageText`
// per page. Bytes in, positioned text out, on the calling thread.
#include <string>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/text_item.h"

namespace pdf {

// Reads every page's positioned text. Throws std::runtime_error with kNotPdf, kDamaged, kCertificate
// or kTooLarge, or NeedPassword. With `damaged` given, tells whether the file had to be read as a
// damaged one (Doc::damaged): what it gave may lack pages or rows.
std::vector<PageText> pdf_open(const std::string& file, const std::string& password, bool* damaged = nullptr);

// A page's decoded contents: its one stream, or the streams of its Contents array each followed by
// one LF (so an operator split across two streams is not joined); nothing for anything else.
std::string page_contents(Doc& doc, const Obj* page);

// Runs one page's decoded content into the page's items: a content context for the page (its top
// edge, an empty font cache, depth 0) and the content run with the page's Resources and the CTM
// [1 0 0 1 -x0 0]. Defined beside the content interpreter.
void run_page_content(Doc& doc, PageText& page, double top, double x0, const std::string& content,
                      const Obj* resources);

}  // namespace pdf
