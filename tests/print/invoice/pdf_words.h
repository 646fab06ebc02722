#pragma once
// The words of a PDF file with their boxes, as poppler's pdftotext -bbox
// reads them: how the invoice tests check from outside where each text of a
// vector PDF landed.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/print/outside.h"

namespace invtest {

struct Word {
    int page;  // from 0
    double x0, y0, x1, y1;
    std::string text;
};

struct Read {
    double width = 0, height = 0;  // of the last page
    std::vector<Word> words;
};

// The words of the PDF file at path, page by page in pdftotext's reading order.
inline Read pdf_words(const std::string& path) {
    const auto run = printtest::run("pdftotext -bbox '" + path + "' -");
    EXPECT_EQ(run.status, 0) << run.output;
    Read out;
    static const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word_re(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page_no = -1;
    std::string line;
    std::istringstream in(run.output);
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, page_re)) {
            ++page_no;
            out.width = std::stod(m[1]);
            out.height = std::stod(m[2]);
        } else if (std::regex_search(line, m, word_re)) {
            out.words.push_back({page_no, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
        }
    }
    return out;
}

}  // namespace invtest
