#pragma once
// The texts that the voucher screen's pick lists show beside each ledger (its
// closing balance) and each stock item (HSN/SAC, GST rate, closing quantity,
// average rate, closing value), worked out once per state of the company.
//
// Building them walks every ledger and values every item, so the result is
// cached for the program's life and rebuilt only when the key changes: the
// company file, any write to it (by this connection or another one), a
// rolled-back savepoint, the working date or the start of the App's period.
#include <array>
#include <cstdint>
#include <map>
#include <string>

class App;

namespace classic {

// The five texts of a stock item, in this order.
enum ItemText { kItemHsn = 0, kItemGst = 1, kItemClosing = 2, kItemAvgRate = 3, kItemValue = 4 };

struct ClosingInfo {
    // Ledger id -> closing balance ("1,250.00 Dr", "300.00 Cr", empty for 0).
    std::map<std::int64_t, std::string> ledger_texts;
    // Stock item id -> HSN/SAC, GST rate ("18%"), closing quantity with unit,
    // average rate and closing value (each empty when it is 0).
    std::map<std::int64_t, std::array<std::string, 5>> item_texts;
};

// The cached texts of the open company, rebuilt first when the key changed.
// The reference stays valid until the next call that rebuilds. With no
// company open the result is empty. UI thread only.
const ClosingInfo& closing_info(App& app);

}  // namespace classic
