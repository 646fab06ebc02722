#pragma once
// Paper sizes of printed documents: the company's "paper" setting (A4, A5,
// Letter) and the report orientation, with the names the printer is told.
#include <string>

class Books;

namespace prt {

// Inches in points, and the three papers' portrait sizes in points.
inline constexpr double kA4Width = 595.28, kA4Height = 841.89;
inline constexpr double kA5Width = 419.53, kA5Height = 595.28;
inline constexpr double kLetterWidth = 612, kLetterHeight = 792;

struct Paper {
    std::string name;   // "A4", "A5" or "Letter"
    std::string media;  // the printing system's media name (iso_a4_210x297mm ...)
    double width = kA4Width;    // points, after the orientation
    double height = kA4Height;
    bool landscape = false;
};

// The paper of a "paper" setting value, compared exactly ("A5", "Letter";
// anything else, a5 and the empty value included, is A4), turned when landscape.
Paper paper_of(const std::string& setting, bool landscape);

// The company's paper for a document: report tables take "rpt_orient"
// ("Landscape" exactly turns the page), every other document stays portrait.
Paper company_paper(Books& books, bool report);

}  // namespace prt
