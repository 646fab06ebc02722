#pragma once
// The serial / IMEI numbers of one item line of a quick document: one field
// per piece, offering the numbers in stock when the goods go out, handed
// back to the line as one text joined by ", ".
namespace mui {

// Fills the serial numbers hook of the document form.
void install_serial_form();

}  // namespace mui
