#pragma once
// A page that remembers what was drawn on it (texts with their place, size
// and weight, lines and fills, page by page) while measuring and recording
// like the vector back end, so a test can read a layout back.
#include <algorithm>
#include <string>
#include <vector>

#include "print/page/page.h"

namespace prtest {

struct Drawn {
    int page = 0;  // 1-based page number
    char kind = 't';  // 't' text, 'l' line, 'f' fill
    double x = 0, y = 0, x2 = 0, y2 = 0;  // text: x, baseline y; line: from, to; fill: corner, size
    std::string text;
    bool bold = false, italic = false;
    double size = 0;
};

class TracePage : public prt::PdfPage {
public:
    std::vector<Drawn> items;
    int pages_begun = 0;
    int pages_ended = 0;

    void begin_page() override {
        ++pages_begun;
        PdfPage::begin_page();
    }
    void end_page() override {
        ++pages_ended;
        PdfPage::end_page();
    }
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic = false) override {
        items.push_back({pages_begun, 't', x, y, 0, 0, t, bold, italic, size});
        PdfPage::text(x, y, t, bold, size, italic);
    }
    void line(double x1, double y1, double x2, double y2, double w) override {
        items.push_back({pages_begun, 'l', x1, y1, x2, y2, {}, false, false, w});
        PdfPage::line(x1, y1, x2, y2, w);
    }
    void fill(double x, double y, double w, double h, int grey) override {
        items.push_back({pages_begun, 'f', x, y, w, h, {}, false, false, double(grey)});
        PdfPage::fill(x, y, w, h, grey);
    }

    // Texts in drawing order (of one page when page > 0).
    std::vector<std::string> texts(int page = 0) const {
        std::vector<std::string> out;
        for (const Drawn& d : items)
            if (d.kind == 't' && (page == 0 || d.page == page)) out.push_back(d.text);
        return out;
    }
    // The first text item equal to t; null when none.
    const Drawn* find(const std::string& t, int page = 0) const {
        for (const Drawn& d : items)
            if (d.kind == 't' && d.text == t && (page == 0 || d.page == page)) return &d;
        return nullptr;
    }
    int count(const std::string& t) const {
        int n = 0;
        for (const Drawn& d : items) n += d.kind == 't' && d.text == t;
        return n;
    }
    // Texts drawn on one baseline (within 0.01 points), left to right.
    std::vector<std::string> line_at(int page, double y) const {
        std::vector<const Drawn*> on;
        for (const Drawn& d : items)
            if (d.kind == 't' && d.page == page && d.y > y - 0.01 && d.y < y + 0.01) on.push_back(&d);
        std::sort(on.begin(), on.end(), [](const Drawn* a, const Drawn* b) { return a->x < b->x; });
        std::vector<std::string> out;
        for (const Drawn* d : on) out.push_back(d->text);
        return out;
    }
};

}  // namespace prtest
