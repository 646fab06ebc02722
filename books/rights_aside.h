#pragma once
// Setting the rights check of a company's books aside while a recorded change
// across company files (an intent) is finished: whoever opens the company
// next completes what an entitled user already began.
#include <functional>
#include <string>
#include <utility>

#include "books/books.h"

// Finishing a change an entitled user already made (a recorded intent that a
// crash or a locked file left half done) asks for no right again: whoever
// opens the company next completes it. The books' rights check is set aside
// while this lives and given back however the work ends.
class RightsSetAside {
public:
    explicit RightsSetAside(Books& books) : books_(books), check_(std::move(books.rights_check)) {
        books.rights_check = nullptr;
    }
    ~RightsSetAside() { books_.rights_check = std::move(check_); }
    RightsSetAside(const RightsSetAside&) = delete;
    RightsSetAside& operator=(const RightsSetAside&) = delete;

private:
    Books& books_;
    std::function<void(const std::string& right)> check_;
};
