#pragma once
// The period of the GST returns (GSTR-1, GSTR-3B, the correction list,
// CMP-08) is one choice: a month picked on one of them is the month the
// next one opens at, in either mode, for as long as the program runs.
#include <string>
#include <utility>

namespace reports {

// Whether the report key is one of the GST returns that share the period.
bool shares_gst_period(const std::string& key);

// Keeps the period last shown on a GST return of the company (its file).
void remember_gst_period(const std::string& company, int from, int to);

// The period a GST return opens at: the one last shown for the same company,
// when a request asks for no dates (0) or for the working period as a
// whole; otherwise the request's own dates stay.
void apply_gst_period(const std::string& key, const std::string& company, int working_from, int working_to,
                      int& from, int& to);

}  // namespace reports
