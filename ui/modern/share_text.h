#pragma once
// The chat message of a saved quick sale, purchase or return document.
#include <cstdint>
#include <string>

class App;

namespace mui {

// The share message of the document (bold markers, items, totals, what is
// paid and pending, a closing line). Only reads.
std::string doc_share_text(App& app, std::int64_t voucher_id);

}  // namespace mui
