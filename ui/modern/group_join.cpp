// The business-group hook of the group home and its wrapper.
#include "ui/modern/group_join.h"

#include <stdexcept>

#include "books/books.h"
#include "foundation/text.h"

namespace mui {

GroupHooks& group_hooks() {
    static GroupHooks hooks;
    return hooks;
}

std::vector<BusinessFigures> business_figures(const std::string& data_folder, Books& books, int from, int to) {
    if (!group_hooks().business_figures) throw std::runtime_error(kGroupFiguresMissing);
    return group_hooks().business_figures(data_folder, books, from, to);
}

std::string business_group_name(Books& books) { return trim(books.get_meta("mb_group")); }

}  // namespace mui
