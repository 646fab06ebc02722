#pragma once
// The consolidated reports of a business group, each built from the books of
// every business (the member loop) into one table: the group balance sheet
// and profit and loss account, the business-wise and branch- or tender-wise
// summaries, all parties, all items and who bought what. Lines, parties and
// items meet across businesses by name without regard to case; nothing is
// eliminated. A business not read is named in the notes and the totals say
// they are partial.
//
// Index of the files:
//   group_reports.cpp        statements, the two summaries, the builders' install
//   group_reports_lists.cpp  all parties, all items, who bought what
//   group_steps.cpp          the business figures read a business per step
#include <string>

#include "dims/bgroup_loop.h"
#include "reports/report.h"

class Books;

namespace bgroup {

// kind "bs": the group balance sheet as at `to`; any other: the group profit
// and loss account of from..to. A column per business after the Total.
reports::RTable group_report(const std::string& data_path, Books& books, const std::string& kind, int from,
                             int to);

// One row per business and the group total (the figures remembered by a
// stepped read when they still hold).
reports::RTable business_summary(const std::string& data_path, Books& books, int from, int to);
// kind "Branch" or "Tender": every branch (tender) of every business under a
// heading row per business.
reports::RTable dims_report(const std::string& data_path, Books& books, const std::string& kind, int from, int to);

// The nine-figure grid of the two summaries, first column headed `first`.
reports::RSection figures_section(const std::string& first);
// The name and the nine shown figures, blank for 0.
std::vector<std::string> figure_cells(const reports::DimFigures& f);
std::vector<std::string> figure_cells(const BusinessFigures& f);

// Every common party's balance as at `date` in every business, largest first.
reports::RTable parties_report(const std::string& data_path, Books& books, int date);
// Every stock item (not services) with its stock in every business as at `date`.
reports::RTable items_report(const std::string& data_path, Books& books, int date);
// Sales less sale returns of from..to by party, business / branch / tender and item.
reports::RTable buyers_report(const std::string& data_path, Books& books, int from, int to);

// Adds the group report keys to the report dispatcher, the stepped read of
// the business figures to its preparers, and the business figures to the
// Modern group home.
void install_group_reports();

}  // namespace bgroup
