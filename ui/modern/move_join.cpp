// The join between the Modern move forms and the transfers of the branches
// module: both transfers refuse until that module is built; the text of a
// place is worked out here from the books' branches and tenders.
#include "ui/modern/move_join.h"

#include <stdexcept>

#include "books/books.h"

namespace mui {

TransferResult money_transfer(Books&, const MoneyMove&) {
    throw std::runtime_error("Money transfer between places is not available in this build yet");
}

TransferResult goods_transfer(Books&, const GoodsMove&) {
    throw std::runtime_error("Goods transfer between places is not available in this build yet");
}

std::string place_name(const Books& books, std::int64_t branch, std::int64_t tender) {
    const Dim* b = branch > 0 ? books.dim_by_id(branch) : nullptr;
    std::string text = b ? b->name : std::string("Head Office");
    if (tender > 0) {
        const Dim* t = books.dim_by_id(tender);
        text += " / " + (t ? t->name : std::string("Head Office"));
    }
    return text;
}

}  // namespace mui
