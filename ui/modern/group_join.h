#pragma once
// What the group home reads of business groups, which a later part of the
// program builds: the figures of each business of the open company's group,
// behind one hook. While the hook is empty the wrapper throws "Working out a
// business group's figures is not available in this build yet" (never an
// empty group that would read as a group without businesses).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Books;

namespace mui {

// The figures of one business of a group for a period (paise), or the total
// row (member 0, folder empty).
struct BusinessFigures {
    int member = 1;  // 1 a business, 0 the total row
    std::string name;
    std::int64_t income = 0, expenses = 0, gross_profit = 0, net_profit = 0, assets = 0, liabilities = 0,
                 cash_bank = 0, stock = 0, receivable = 0, payable = 0, difference = 0;
    std::string folder;  // the business's data folder
};

struct GroupHooks {
    // Data folder, the open books, from, to: every business of the group
    // read (the open one first, then the others in folder order), then the
    // row "Total (all businesses)". A business that could not be read is left
    // out, and the total row's name says it is partial and names it.
    std::function<std::vector<BusinessFigures>(const std::string&, Books&, int, int)> business_figures;
};
GroupHooks& group_hooks();

inline constexpr const char* kGroupFiguresMissing =
    "Working out a business group's figures is not available in this build yet";

// The hook's answer; throws kGroupFiguresMissing while it is empty.
std::vector<BusinessFigures> business_figures(const std::string& data_folder, Books& books, int from, int to);

// The business-group name of the company (empty: in no group).
std::string business_group_name(Books& books);

}  // namespace mui
