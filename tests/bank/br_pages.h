#pragma once
// Statement pages made by hand for the reader's tests: cells of text placed at an x on a line's
// baseline, each word one TextItem half its size wide per character, words of a cell a third of
// the size apart (separate pieces, one narration piece).
#include <initializer_list>
#include <string>
#include <vector>

#include "bank/pdf/text_item.h"

namespace brtest {

struct Cell {
    double x = 0;
    std::string text;
    bool right = false;  // x is the cell's right edge (an amount column)
};

inline double word_width(const std::string& w, double size) { return 0.5 * size * static_cast<double>(w.size()); }

struct Page {
    pdf::PageText page;
    double size = 8;

    Page() { page.width = 595, page.height = 842; }

    // Adds a line of cells at baseline y.
    Page& line(double y, std::initializer_list<Cell> cells) {
        for (const Cell& c : cells) add(y, c);
        return *this;
    }

    void add(double y, const Cell& c) {
        std::vector<std::string> words;
        std::string w;
        for (char ch : c.text) {
            if (ch == ' ') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += ch;
            }
        }
        if (!w.empty()) words.push_back(w);
        double width = 0;
        for (std::size_t i = 0; i < words.size(); ++i) width += word_width(words[i], size) + (i ? size / 3 : 0);
        double x = c.right ? c.x - width : c.x;
        for (const std::string& word : words) {
            pdf::TextItem it;
            it.x = x;
            it.x_end = x + word_width(word, size);
            it.y = y;
            it.size = size;
            it.text = word;
            page.items.push_back(it);
            x = it.x_end + size / 3;
        }
    }
};

inline Cell br_at(double x, std::string text) { return {x, std::move(text), false}; }
inline Cell br_right(double x, std::string text) { return {x, std::move(text), true}; }

}  // namespace brtest
