// The join between the Modern move forms and the transfers of the branches
// module: both transfers go through the hooks that module sets (and refuse
// without them); the text of a place is worked out here from the books'
// branches and tenders.
#include "ui/modern/move_join.h"

#include <stdexcept>

#include "books/books.h"

namespace mui {

std::function<TransferResult(Books&, const MoneyMove&)>& money_transfer_hook() {
    static std::function<TransferResult(Books&, const MoneyMove&)> hook;
    return hook;
}

std::function<TransferResult(Books&, const GoodsMove&)>& goods_transfer_hook() {
    static std::function<TransferResult(Books&, const GoodsMove&)> hook;
    return hook;
}

TransferResult money_transfer(Books& books, const MoneyMove& move) {
    if (!money_transfer_hook())
        throw std::runtime_error("Money transfer between places is not available in this build yet");
    return money_transfer_hook()(books, move);
}

TransferResult goods_transfer(Books& books, const GoodsMove& move) {
    if (!goods_transfer_hook())
        throw std::runtime_error("Goods transfer between places is not available in this build yet");
    return goods_transfer_hook()(books, move);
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
