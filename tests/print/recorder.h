#pragma once
// A vector page that remembers every text drawn on it and counts the
// measurements asked of it, for the print tests of text placement.
#include <string>
#include <vector>

#include "print/page/page.h"

namespace printtest {

struct Drawn {
    double x, y;
    std::string text;
    bool bold, italic;
    double size;
};

class Recorder : public prt::PdfPage {
public:
    std::vector<Drawn> texts;
    int measured = 0;
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override {
        texts.push_back({x, y, t, bold, italic, size});
        PdfPage::text(x, y, t, bold, size, italic);
    }
    double text_width(const std::string& t, bool bold, double size) override {
        ++measured;
        return PdfPage::text_width(t, bold, size);
    }
};

}  // namespace printtest
