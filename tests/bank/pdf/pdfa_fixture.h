#pragma once
// Small hand-made PDF files for the reader's tests: objects written one after another with a
// classic cross-reference table and a trailer that the test chooses.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace pdfa_fixture {

// The bytes of "N 0 obj" ... "endobj" for each (number, body) in order, then a table listing every
// object (free entries for the gaps and object 0), the trailer dictionary text and startxref.
inline std::string pdf_file(const std::vector<std::pair<int, std::string>>& objects, const std::string& trailer,
                            const std::string& head = "%PDF-1.4\n") {
    std::string out = head;
    int size = 1;
    std::vector<std::pair<int, size_t>> offsets;
    for (const auto& [num, body] : objects) {
        offsets.emplace_back(num, out.size());
        out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        if (num + 1 > size) size = num + 1;
    }
    const size_t xref_at = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n";
    for (int n = 0; n < size; ++n) {
        size_t at = 0;
        for (const auto& [num, off] : offsets)
            if (num == n) at = off;
        char line[32];
        std::snprintf(line, sizeof line, at ? "%010zu 00000 n \n" : "%010zu 65535 f \n", at);
        out += line;
    }
    out += "trailer\n<</Size " + std::to_string(size) + " " + trailer + ">>\nstartxref\n" + std::to_string(xref_at) +
           "\n%%EOF\n";
    return out;
}

// A stream object's body: the dictionary entries given, /Length and the data.
inline std::string stream_body(const std::string& dict_entries, const std::string& data) {
    return "<<" + dict_entries + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

// A catalog (1), a page tree (2) and one page per MediaBox text (3, 4, ...), each page with a
// content stream of its own after the pages.
inline std::string pages_file(const std::vector<std::string>& boxes, const std::string& content = "") {
    std::vector<std::pair<int, std::string>> objs;
    objs.emplace_back(1, "<</Type /Catalog /Pages 2 0 R>>");
    std::string kids;
    const int n = static_cast<int>(boxes.size());
    for (int i = 0; i < n; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objs.emplace_back(2, "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + ">>");
    for (int i = 0; i < n; ++i)
        objs.emplace_back(3 + i, "<</Type /Page /Parent 2 0 R /MediaBox " + boxes[static_cast<size_t>(i)] +
                                     " /Contents " + std::to_string(3 + n + i) + " 0 R>>");
    for (int i = 0; i < n; ++i) objs.emplace_back(3 + n + i, stream_body("", content));
    return pdf_file(objs, "/Root 1 0 R");
}

}  // namespace pdfa_fixture
