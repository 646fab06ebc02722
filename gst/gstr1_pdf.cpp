// The GSTR-1 tables PDF: the summary and the nine tables of the return built
// from one GSTR-1 data of the period into one report table, printed with
// every value whole.
#include "gst/gstr1_pdf.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "gst/gstr1.h"
#include "gst/gstr1_report.h"
#include "print/files/export_files.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/text.h"
#include "print/page/output.h"
#include "print/settings/print_settings.h"

namespace gst {

using reports::RQuery;
using reports::RTable;

namespace {

// ---- the printed tables ------------------------------------------------------
// A return's values go to the officer whole: a GSTIN, an invoice number, a
// date, a code or an amount that was cut would be a wrong value. So every
// column takes the width its widest value needs: the pages turn to landscape
// when a table does not fit upright, a table too wide for the page draws
// smaller (down to kLeastSize), and a cell wraps at blanks onto more lines
// in its row. Only when even the single words do not fit at the least size
// are words themselves broken over lines, still whole on the page.

constexpr double kMargin = 36;      // left and right margin and the footer's room, as reports print
constexpr double kFullSize = 8.5;   // rows and headers, as the report screens print
constexpr double kLeastSize = 6.5;  // a wide table draws no smaller
constexpr double kSizeStep = 0.5;
constexpr double kPad = 6;         // a cell's text stands 3 points inside each rule ...
constexpr double kLeastPad = 4;    // ... or 2 in a table too wide for that
constexpr double kIndent = 6;      // the first cell of a row, per level
constexpr double kRowStep = 13.5;  // a row of one line at the full size
constexpr double kLineStep = 1.2;  // a further line of a cell: this many times the size
// Widths measured at the full size stand for a smaller size in proportion;
// this much is added for the fonts' own rounding.
constexpr double kSlack = 1.02;

// The widths of a section's columns at the full size, without padding: the
// widest text of the column (want) and its widest word (need).
struct Measure {
    std::vector<double> want, need;
};

void measure_cell(prt::Page& page, const std::string& text, bool bold, double indent, double& want,
                  double& need) {
    const double whole = page.text_width(text, bold, kFullSize) + indent;
    want = std::max(want, whole);
    need = std::max(need, text.find(' ') == std::string::npos
                              ? whole
                              : prt::widest_word(page, text, bold, kFullSize) + indent);
}

template <class Fn>
void each_row(const reports::RSection& s, Fn fn) {
    for (const reports::RRow& r : s.head) fn(r, false);
    for (const reports::RRow& r : s.rows) fn(r, false);
    if (s.has_total) fn(s.total, true);
    for (const reports::RRow& r : s.tail) fn(r, true);
}

Measure measure(prt::Page& page, const reports::RSection& s) {
    Measure m;
    m.want.assign(s.headers.size(), 0);
    m.need.assign(s.headers.size(), 0);
    for (std::size_t i = 0; i < s.headers.size(); ++i)
        measure_cell(page, s.headers[i], true, 0, m.want[i], m.need[i]);
    each_row(s, [&](const reports::RRow& r, bool bold) {
        for (std::size_t i = 0; i < r.cells.size() && i < m.want.size(); ++i)
            measure_cell(page, trim(r.cells[i]), bold || r.bold, i == 0 ? kIndent * r.level : 0, m.want[i],
                         m.need[i]);
    });
    return m;
}

double sum_at(const std::vector<double>& widths, double size, double pad) {
    double sum = 0;
    for (double w : widths) sum += w * kSlack * size / kFullSize + pad;
    return sum;
}

// Whether the section's words fit the width at the full size.
bool fits(const Measure& m, double width) {
    return sum_at(m.need, kFullSize, kPad) <= width;
}

// One section laid out on the page: its text size, its cells' padding, its
// columns and whether words break over lines.
struct Fitted {
    double size = kFullSize;
    double pad = kPad;
    std::vector<double> x, width;
    bool break_words = false;
};

Fitted fit(const Measure& m, double left, double available) {
    Fitted f;
    const std::size_t n = m.want.size();
    // The largest size at which the words fit with the full padding, else
    // with the least padding.
    for (f.pad = kPad;; f.pad = kLeastPad) {
        for (f.size = kFullSize; f.size > kLeastSize && sum_at(m.need, f.size, f.pad) > available;)
            f.size -= kSizeStep;
        if (f.pad == kLeastPad || sum_at(m.need, f.size, f.pad) <= available) break;
    }
    std::vector<double> need(n), want(n);
    for (std::size_t i = 0; i < n; ++i) {
        need[i] = m.need[i] * kSlack * f.size / kFullSize + f.pad;
        want[i] = m.want[i] * kSlack * f.size / kFullSize + f.pad;
    }
    double need_sum = 0, want_sum = 0;
    for (std::size_t i = 0; i < n; ++i) need_sum += need[i], want_sum += want[i];
    f.width.assign(n, 0);
    if (need_sum > available) {
        // Not even the words fit: the columns share the page by their words.
        f.break_words = true;
        for (std::size_t i = 0; i < n; ++i) f.width[i] = need_sum > 0 ? need[i] * available / need_sum : 0;
    } else if (want_sum <= available) {
        // Every text on one line; the room left widens the columns alike.
        for (std::size_t i = 0; i < n; ++i)
            f.width[i] = want[i] + (available - want_sum) * want[i] / want_sum;
    } else {
        // The words fit: the columns that wrap grow towards their texts.
        const double room = available - need_sum, short_of = want_sum - need_sum;
        for (std::size_t i = 0; i < n; ++i) f.width[i] = need[i] + (want[i] - need[i]) * room / short_of;
    }
    double x = left;
    for (double w : f.width) {
        f.x.push_back(x);
        x += w;
    }
    return f;
}

// The lines of one cell in its column.
std::vector<std::string> cell_lines(prt::Page& page, const Fitted& f, std::size_t i, const std::string& text,
                                    bool bold, double indent) {
    const double room = f.width[i] - f.pad - indent;
    if (text.empty()) return {};
    if (page.text_width(text, bold, f.size) <= room) return {text};
    return f.break_words ? prt::column_lines(page, text, room, bold, f.size)
                         : prt::wrap_text(page, text, room, bold, f.size);
}

// The drawing of the joined table: pages, headings, sections and footers.
class TablesDraw {
public:
    TablesDraw(prt::Page& page, Books& books, const RTable& table) : p_(page), books_(books), t_(table) {}

    void draw() {
        p_.set_paper(books_, true);
        std::vector<Measure> measures;
        for (const reports::RSection& s : t_.sections) measures.push_back(measure(p_, s));
        // The pages turn when a table's words do not fit upright.
        if (!p_.size_fixed && p_.width < p_.height)
            for (const Measure& m : measures)
                if (!fits(m, p_.width - 2 * kMargin)) {
                    std::swap(p_.width, p_.height);
                    break;
                }
        company_ = prt::print_setting_on(books_, "rpt_company");
        heading(true);
        for (std::size_t k = 0; k < t_.sections.size(); ++k)
            if (!t_.sections[k].headers.empty()) section(t_.sections[k], measures[k]);
        for (const std::string& note : t_.notes) {
            const std::vector<std::string> lines =
                prt::wrap_text(p_, note, p_.width - 2 * kMargin, true, kFullSize);
            if (y_ + kRowStep * double(lines.size()) > bottom()) next_page();
            for (const std::string& line : lines) {
                p_.text(kMargin, y_, line, true, kFullSize);
                y_ += kRowStep;
            }
        }
        footer();
    }

private:
    prt::Page& p_;
    Books& books_;
    const RTable& t_;
    bool company_ = true;
    int pages_ = 0;
    double y_ = 0;

    double bottom() const { return p_.height - kMargin - 24; }

    void heading(bool first) {
        prt::report_page_start(p_, books_, first, pages_, y_, first && company_, t_.title, {});
        // The subtitle names the company and its GSTIN: a long one goes on over lines.
        y_ -= 4;
        for (const std::string& line :
             prt::wrap_text(p_, t_.subtitle, p_.width - 2 * kMargin, false, kFullSize)) {
            prt::text_in_box(p_, kMargin, y_, p_.width - 2 * kMargin, line, false, kFullSize,
                             prt::kAlignCentre);
            y_ += 12;
        }
        y_ += 4;
    }

    void footer() {
        const double W = p_.width, H = p_.height;
        p_.line(kMargin, H - 32, W - kMargin, H - 32, 0.3);
        if (prt::print_setting_on(books_, "rpt_printed"))
            prt::text_in_box(p_, kMargin, H - 22, 200, "Printed " + date_text(today()), false, 7,
                             prt::kAlignLeft);
        if (prt::print_setting_on(books_, "rpt_pageno"))
            prt::text_in_box(p_, W - 236, H - 22, 200, "Page " + std::to_string(pages_), false, 7,
                             prt::kAlignRight);
        p_.end_page();
    }

    void next_page() {
        footer();
        heading(false);
    }

    static int today() {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    }

    struct Laid {
        std::vector<std::vector<std::string>> lines;  // per column
        double height = 0;
    };

    Laid lay(const Fitted& f, const reports::RRow& row, bool bold) {
        Laid l;
        std::size_t most = 1;
        for (std::size_t i = 0; i < f.width.size(); ++i) {
            const std::string text = i < row.cells.size() ? trim(row.cells[i]) : std::string();
            l.lines.push_back(cell_lines(p_, f, i, text, bold || row.bold, i == 0 ? kIndent * row.level : 0));
            most = std::max(most, l.lines.back().size());
        }
        l.height = kRowStep * f.size / kFullSize + kLineStep * f.size * double(most - 1);
        return l;
    }

    void draw_laid(const reports::RSection& s, const Fitted& f, const Laid& l, bool bold,
                   double indent_level) {
        for (std::size_t i = 0; i < l.lines.size(); ++i) {
            const char a = i < s.align.size() ? s.align[i] : prt::kAlignLeft;
            const double indent = i == 0 ? kIndent * indent_level : 0;
            const double left = f.x[i] + f.pad / 2 + indent, room = f.width[i] - f.pad - indent;
            double y = y_;
            for (const std::string& line : l.lines[i]) {
                // Placed, never cut: the column was made wide enough for it.
                const double w = p_.text_width(line, bold, f.size);
                const double x = a == prt::kAlignRight    ? left + room - w
                                 : a == prt::kAlignCentre ? left + (room - w) / 2
                                                          : left;
                p_.text(x, y, line, bold, f.size);
                y += kLineStep * f.size;
            }
        }
        y_ += l.height;
    }

    void header_band(const reports::RSection& s, const Fitted& f) {
        reports::RRow head(s.headers, 0, true);
        const Laid l = lay(f, head, true);
        const double right = f.x.back() + f.width.back();
        p_.fill(kMargin, y_ - 9 * f.size / kFullSize, right - kMargin, l.height, 235);
        draw_laid(s, f, l, true, 0);
        p_.line(kMargin, y_ - 9.5 * f.size / kFullSize, right, y_ - 9.5 * f.size / kFullSize, 0.6);
    }

    void section(const reports::RSection& s, const Measure& m) {
        const Fitted f = fit(m, kMargin, p_.width - 2 * kMargin);
        // The caption, the header band and a first row stay together.
        if (y_ > p_.height - kMargin - 60) next_page();
        if (!s.caption.empty()) {
            for (const std::string& line : prt::wrap_text(p_, s.caption, p_.width - 2 * kMargin, true, 9.5)) {
                p_.text(kMargin, y_, line, true, 9.5);
                y_ += kRowStep;
            }
        }
        header_band(s, f);
        const double right = f.x.back() + f.width.back();
        auto one = [&](const reports::RRow& r, bool bold) {
            const Laid l = lay(f, r, bold);
            if (y_ - kRowStep + l.height > bottom()) {
                next_page();
                header_band(s, f);
            }
            draw_laid(s, f, l, bold || r.bold, r.level);
        };
        for (const reports::RRow& r : s.head) one(r, false);
        for (const reports::RRow& r : s.rows) one(r, false);
        if (s.has_total) {
            const Laid l = lay(f, s.total, true);
            if (y_ - kRowStep + l.height > bottom()) {
                next_page();
                header_band(s, f);
            }
            p_.line(kMargin, y_ - 9, right, y_ - 9, 0.8);
            draw_laid(s, f, l, true, s.total.level);
            p_.line(kMargin, y_ - 9, right, y_ - 9, 0.8);
        }
        for (const reports::RRow& r : s.tail) one(r, true);
        y_ += 8;
    }
};

}  // namespace

const std::vector<std::string> kGstr1PdfTables = {"b2b",   "b2cl",   "b2cs",   "cdnr", "cdnur",
                                                  "exemp", "hsnb2b", "hsnb2c", "docs"};

RTable gstr1_tables(Books& books, const RQuery& query, const Gstr1Data& data) {
    RQuery q = query;
    q.key = "gstr1";
    q.sub.clear();
    RTable t = gstr1_summary_table(books, q, data);
    t.key = q.key;
    t.id = 0;
    t.from = q.from;
    t.to = q.to;
    t.notes.clear();
    q.key = "gstr1sec";
    for (const std::string& sub : kGstr1PdfTables) {
        q.sub = sub;
        RTable part = gstr1_section_table(books, q, data);
        const std::size_t colon = part.title.find(':');
        const std::string caption =
            colon == std::string::npos ? part.title : part.title.substr(std::min(colon + 2, part.title.size()));
        for (reports::RSection& s : part.sections) {
            s.caption = caption;
            t.sections.push_back(std::move(s));
        }
    }
    if (books.working_branch != 0 || books.working_tender != 0) t.subtitle += "   |   " + books.place_caption();
    return t;
}

RTable gstr1_tables(Books& books, int from, int to) {
    RQuery q;
    q.key = "gstr1";
    q.from = from;
    q.to = to;
    return gstr1_tables(books, q, gstr1_invoices(books, from, to));
}

void draw_gstr1_tables(prt::Page& page, Books& books, const RTable& table) {
    TablesDraw(page, books, table).draw();
}

void print_gstr1_tables(prt::Page& page, Books& books, int from, int to) {
    draw_gstr1_tables(page, books, gstr1_tables(books, from, to));
}

prt::Document gstr1_tables_page(Books& books, int from, int to) {
    Books* b = &books;
    auto t = std::make_shared<const RTable>(gstr1_tables(books, from, to));
    return [b, t](prt::Page& page) { draw_gstr1_tables(page, *b, *t); };
}

std::vector<std::string> write_gstr1_tables_pdf(Books& books, const RQuery& query, const std::string& path) {
    const reports::PlaceKeeper place(books, query);
    std::vector<std::string> notes;
    const std::string bytes = prt::make_pdf(gstr1_tables_page(books, query.from, query.to), &notes);
    prt::write_file(path, bytes);
    return notes;
}

std::string gstr1_tables_pdf_file(Books& books, const reports::RTable& table, std::vector<std::string>* notes) {
    return prt::make_pdf(gstr1_tables_page(books, table.from, table.to), notes);
}

}  // namespace gst
