#pragma once
// The front door through which screens print vouchers and ledger accounts:
// page pictures of a saved voucher for a preview, a voucher sent to the
// printer or saved as a PDF in the Exports folder, the "Print to" form of one
// voucher or of several, and a Ledger Account saved as a PDF. Every voucher
// draws through print_copies (invoices with their copies, others on the
// voucher form).
#include <cstdint>
#include <string>
#include <vector>

#include "books/voucher.h"
#include "print/page/output.h"

class App;

namespace prt {

// What the "Print to" form offers, in order; the form starts on kPrintToPrinter.
inline constexpr const char* kPrintToPreview = "Preview (on screen)";
inline constexpr const char* kPrintToPrinter = "Printer";
inline constexpr const char* kPrintToPdf = "PDF (preview, save or print from it)";

// The voucher's type name ("Voucher" when the type is gone), a blank and its number.
std::string voucher_title(App& app, const Voucher& v);

// A document of the voucher as it is now (a copy is kept), drawn on the App's
// open company.
Document voucher_document(App& app, const Voucher& v);

// The preview pages of a saved voucher.
std::vector<PageShot> voucher_pages(App& app, std::int64_t id);

// Sends a saved voucher to the printer choice.
void print_voucher_now(App& app, std::int64_t id);

// Saves a saved voucher as a PDF in the Exports folder (save_text_first_pdf,
// the one rule of every voucher PDF); returns the path.
std::string voucher_pdf(App& app, std::int64_t id);

// Pushes the "Print to" form of the voucher (which need not be saved).
void print_voucher_obj(App& app, const Voucher& v);

// Loads the voucher and pushes its "Print to" form.
void print_saved_voucher(App& app, std::int64_t id);

// The "Print to" form of several vouchers: one job, one preview or one PDF
// ("Vouchers-..."), each voucher on pages of its own, in the given order.
void print_vouchers(App& app, const std::vector<std::int64_t>& ids);

// Saves the Ledger Account of the ledger for the period as a PDF in the
// Exports folder; returns the path.
std::string ledger_pdf(App& app, std::int64_t ledger, int from, int to);

// The PDF bytes of one saved voucher.
std::string voucher_pdf_bytes(Books& books, std::int64_t id);

// Hands the voucher printing to the voucher screens (called from prt::install).
void install_voucher_print();

}  // namespace prt
