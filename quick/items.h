#pragma once
// Items as the Modern item form edits them (the stock item, its usual prices,
// serial tracking and opening stock by batch or serial number), the latest
// expiry of a batch, and the company's list of GST rates in use, which every
// GST-rate choice offers, the classic forms' included.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// The rates in use of a company that has stored none: the GST slabs from
// 22 September 2025.
inline constexpr const char* kDefaultGstRates = "0,5,18,40";

// The item of the id; an id with no item gives the empty record (unit "Nos").
Item load_item(Books& books, std::int64_t id);
// Creates or alters the stock item with its unit, opening stock, prices,
// serial flag, the batches feature and the cess ledger, all or nothing;
// calls the item-saved hook once afterwards. Returns the item id.
std::int64_t save_item(Books& books, const Item& item);
// The latest expiry date recorded for the item's batch on any inventory
// line, or 0.
int batch_expiry(Books& books, std::int64_t item, const std::string& batch);

// The stored rates in use (kDefaultGstRates when none are stored) together
// with every rate a stock item has, ascending.
std::vector<double> gst_rates(Books& books);
// Sorts the list, drops repeated rates, checks each ("A GST rate is 0 to
// 100") and stores it. Needs the right to manage masters.
void save_gst_rates(Books& books, std::vector<double>& rates);
// Adds one rate to the stored list. Needs the right to manage masters.
void add_gst_rate(Books& books, double rate);

}  // namespace quick
