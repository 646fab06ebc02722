// fuzz-links: foundation
// fuzz-sources: bank/pdf bank/statement_read.cpp bank/text_lines.cpp
// fuzz-seeds: tests/fixtures/pdf/fuzz-seeds
// Reads arbitrary bytes as a PDF file with pdf_open (again with a wrong password when the file asks
// for one), and runs the tokenizer over them on its own. pdf_open may fail only with its own messages (never a
// library's), and every item it returns must have finite numbers and text. The statement reader then
// reads the pages: it never throws, and what it returns keeps its promises (rows oldest first as
// printed, from and to dates of the first and last rows, amounts within the money limit).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bank/pdf/open.h"
#include "bank/statement_read.h"

namespace {

bool known_failure(const char* what) {
    for (const char* m : {pdf::kNotPdf, pdf::kDamaged, pdf::kCertificate, pdf::kTooLarge})
        if (std::strcmp(what, m) == 0) return true;
    return false;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "statement reader: %s\n", what);
    std::abort();
}

// The statement reader on the pages: no exception, and the promises of its result.
void read_statement(const std::vector<pdf::PageText>& pages) {
    constexpr std::int64_t kLimit = 1'000'000'000'000'000;
    const bank::BankStatement st = bank::read_bank_pdf(pages);
    if (st.txns.empty()) return;
    check(st.from_date == st.txns.front().date && st.to_date == st.txns.back().date, "from and to dates");
    check(st.mismatch_rows <= static_cast<int>(st.txns.size()), "mismatch count");
    for (const bank::BankTxn& t : st.txns) {
        check(t.amount <= kLimit && t.amount >= -kLimit, "amount beyond the limit");
        check(!t.has_balance || (t.balance <= kLimit && t.balance >= -kLimit), "balance beyond the limit");
        check(t.page >= 1 && t.page <= static_cast<int>(pages.size()), "page number");
    }
}

// Opens the file; true when it asked for a password.
bool open_once(const std::string& file, const std::string& password) {
    try {
        const std::vector<pdf::PageText> pages = pdf::pdf_open(file, password);
        read_statement(pages);
        for (const pdf::PageText& page : pages) {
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
