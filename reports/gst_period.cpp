// The period shared by the GST returns while the program runs.
#include "reports/gst_period.h"

namespace reports {

namespace {

struct Kept {
    std::string company;  // the company file the period belongs to
    int from = 0, to = 0;
};

Kept& kept() {
    static Kept k;
    return k;
}

}  // namespace

bool shares_gst_period(const std::string& key) {
    return key == "gstr1" || key == "gstr3b" || key == "gstfix" || key == "gstfix_list" || key == "cmp08";
}

void remember_gst_period(const std::string& company, int from, int to) {
    if (from == 0 || to == 0 || from > to) return;
    kept() = Kept{company, from, to};
}

void apply_gst_period(const std::string& key, const std::string& company, int working_from, int working_to,
                      int& from, int& to) {
    if (!shares_gst_period(key)) return;
    const Kept& k = kept();
    if (k.from == 0 || k.company != company) return;
    const bool unasked = from == 0 || (from == working_from && to == working_to);
    if (!unasked) return;
    from = k.from;
    to = k.to;
}

}  // namespace reports
