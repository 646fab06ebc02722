#pragma once
// Small hand-made pieces for the PDF reader's tests: bytes as hexadecimal and back, a file of given
// objects with a classic cross-reference table, stream objects, and DEFLATE data of stored blocks.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "bank/pdf/obj.h"

// Bytes as lower-case hexadecimal, and back.
inline std::string pdfb_hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

inline std::string pdfb_unhex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// A stream object parsed from its dictionary text, with `body` as its stored bytes.
inline pdf::ObjPtr pdfb_stream(const std::string& dict, const std::string& body) {
    pdf::Lexer lx(dict);
    pdf::ObjPtr o = pdf::next_token(lx);
    o->is_stream = true;
    o->stream = body;
    return o;
}

// Bytes of the given values.
inline std::string pdfb_bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// A PDF of the given objects (numbered from 1, object 1 the catalog) with a classic
// cross-reference table; `trailer_extra` is added to the trailer dictionary.
inline std::string pdfb_make_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra = {}) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailer_extra + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A stream object's text: the dictionary's entries, the exact /Length, the body.
inline std::string pdfb_stream_object(const std::string& entries, const std::string& body) {
    return "<< " + entries + " /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
}

// DEFLATE data of stored blocks holding `parts` in order; the last block is marked final.
inline std::string pdfb_stored_deflate(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t n = parts[i].size();
        out += static_cast<char>(i + 1 == parts.size() ? 1 : 0);
        out += pdfb_bytes({static_cast<int>(n & 0xFF), static_cast<int>(n >> 8), static_cast<int>(~n & 0xFF),
                           static_cast<int>((~n >> 8) & 0xFF)});
        out += parts[i];
    }
    return out;
}
