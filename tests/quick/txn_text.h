#pragma once
// The rows of a transaction list as one text, a line a row with every field,
// for comparing two lists in a test.
#include <string>
#include <vector>

#include "quick/records.h"

namespace q2t {

inline std::string txn_rows_text(const std::vector<quick::Txn>& list) {
    std::string out;
    for (const quick::Txn& t : list)
        out += std::to_string(t.id) + "|" + std::to_string(t.date) + "|" + t.vtype + "|" + t.base + "|" + t.number +
               "|" + t.party + "|" + std::to_string(t.amount) + "|" + std::to_string(t.pending) + "|" + t.status +
               "\n";
    return out;
}

}  // namespace q2t
