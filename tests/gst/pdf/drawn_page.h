#pragma once
// A vector page that also records what is drawn on it: every text with its
// page, place, weight and slant, and every rule, so that the GST document
// tests can find a form row by its label and check where it stands.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "print/page/page.h"

namespace gpdf {

struct DrawnText {
    int page = 0;  // 1 for the first page
    double x = 0, y = 0;
    std::string text;
    bool bold = false, italic = false;
};

class DrawnPage : public prt::PdfPage {
public:
    std::vector<DrawnText> texts;
    int pages_begun = 0;
    double lowest_rule = 0;  // the largest y any rule reaches

    void begin_page() override {
        prt::PdfPage::begin_page();
        ++pages_begun;
    }
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override {
        texts.push_back({pages_begun, x, y, t, bold, italic});
        prt::PdfPage::text(x, y, t, bold, size, italic);
    }
    void line(double x1, double y1, double x2, double y2, double w) override {
        lowest_rule = std::max({lowest_rule, y1, y2});
        prt::PdfPage::line(x1, y1, x2, y2, w);
    }

    // The first text at x (within half a point) equal to the text, or
    // starting with it when prefix is set; null when none.
    const DrawnText* at(double x, const std::string& t, bool prefix = false, std::size_t skip = 0) const {
        for (const DrawnText& d : texts)
            if (std::abs(d.x - x) < 0.5 && (prefix ? d.text.rfind(t, 0) == 0 : d.text == t) && skip-- == 0)
                return &d;
        return nullptr;
    }
    // The texts on the same page and baseline as the given one, left to right.
    std::vector<std::string> row(const DrawnText& first) const {
        std::vector<const DrawnText*> same;
        for (const DrawnText& d : texts)
            if (d.page == first.page && std::abs(d.y - first.y) < 0.01) same.push_back(&d);
        std::sort(same.begin(), same.end(), [](const DrawnText* a, const DrawnText* b) { return a->x < b->x; });
        std::vector<std::string> out;
        for (const DrawnText* d : same) out.push_back(d->text);
        return out;
    }
    std::size_t count(const std::string& t) const {
        std::size_t n = 0;
        for (const DrawnText& d : texts) n += d.text == t;
        return n;
    }
};

}  // namespace gpdf
