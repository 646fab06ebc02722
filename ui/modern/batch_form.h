#pragma once
// The opening batches or serial numbers of a stock item in the Modern mode:
// a pop-up card with one row per batch (batch no., quantity, cost, expiry)
// or per piece (serial / IMEI and cost) that hands its lines back to the
// item form, which saves them with the item.
namespace mui {

// Fills the opening-batches hook of the item form and the serial numbers
// hook of the document lines.
void install_batch_forms();

}  // namespace mui
