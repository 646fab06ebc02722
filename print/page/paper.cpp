// The paper table and Page::set_paper: documents lay out on the company's
// configured paper unless the output device fixed the page size.
#include "print/page/paper.h"

#include <utility>

#include "print/page/page.h"
#include "print/settings/print_settings.h"

namespace prt {

Paper paper_of(const std::string& setting, bool landscape) {
    Paper p;
    if (setting == "A5") {
        p = {"A5", "iso_a5_148x210mm", kA5Width, kA5Height, false};
    } else if (setting == "Letter") {
        p = {"Letter", "na_letter_8.5x11in", kLetterWidth, kLetterHeight, false};
    } else {
        p = {"A4", "iso_a4_210x297mm", kA4Width, kA4Height, false};
    }
    if (landscape) {
        std::swap(p.width, p.height);
        p.landscape = true;
    }
    return p;
}

Paper company_paper(Books& books, bool report) {
    const bool landscape = report && get_print_setting(books, "rpt_orient") == "Landscape";
    return paper_of(get_print_setting(books, "paper"), landscape);
}

void Page::set_paper(Books& books, bool report) {
    const Paper p = company_paper(books, report);
    if (size_fixed) return;
    width = p.width;
    height = p.height;
}

}  // namespace prt
