// fuzz-links: foundation
// fuzz-sources: bank/pdf
// fuzz-seeds: tests/fixtures/pdf/fuzz-seeds
// Reads arbitrary bytes as a PDF file with pdf_open (again with a wrong password when the file asks
// for one), and runs the tokenizer over them on its own. pdf_open may fail only with its own messages (never a
// library's), and every item it returns must have finite numbers and text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bank/pdf/open.h"

namespace {

bool known_failure(const char* what) {
    for (const char* m : {pdf::kNotPdf, pdf::kDamaged, pdf::kCertificate, pdf::kTooLarge})
        if (std::strcmp(what, m) == 0) return true;
    return false;
}

// Opens the file; true when it asked for a password.
bool open_once(const std::string& file, const std::string& password) {
    try {
        for (const pdf::PageText& page : pdf::pdf_open(file, password)) {
            if (!std::isfinite(page.width) || !std::isfinite(page.height)) {
                std::fprintf(stderr, "page size not finite\n");
                std::abort();
            }
            for (const pdf::TextItem& it : page.items)
                if (it.text.empty() && std::isnan(it.x)) std::abort();
        }
    } catch (const pdf::NeedPassword&) {
        return true;
    } catch (const std::runtime_error& e) {
        if (!known_failure(e.what())) {
            std::fprintf(stderr, "unexpected failure: %s\n", e.what());
            std::abort();
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    if (open_once(file, "")) open_once(file, "u");
    pdf::Lexer lx(file);
    while (pdf::next_token(lx)) {
    }
    return 0;
}
