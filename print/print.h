#pragma once
// Printing and export: documents drawn on a page surface in points, written
// as vector PDF files; the text placement helpers of the printed layouts; the
// files printing and export write, and the xlsx workbook writer.
//
// Index:
//   page/page.h, page/pdf_page.cpp     the Page surface, the vector PDF back end
//   page/output.h, page/output.cpp     picture pages, picture PDFs, preview pages, titled PDFs
//   page/paper.h, page/paper.cpp       the company's paper; page/printer.cpp printing through CUPS
//   layouts/text.h, layouts/text.cpp   texts in boxes and columns, wrapping, amount in words
//   layouts/company_blocks.h, .cpp     company print name, company lines, report heading and page
//                                      start, party box, state codes, logo
//   layouts/invoice.h, invoice.cpp     invoice header, parties and item table; invoice_totals.cpp
//                                      totals, HSN/SAC summary, closing blocks, copies, voucher documents
//   layouts/voucher_layout.h, .cpp     payment / receipt and journal forms
//   entry/voucher_print.h, .cpp        voucher print entry points, the "Print to" form, ledger PDF
//   layouts/ledger_print.h, .cpp       the Ledger Account print
//   layouts/report_table.h, .cpp       report tables on paper, drawn at once or in slices
//   reports/report_print.h, .cpp       the report print form and its worker
//   reports/report_export.h, .cpp      the export form; XML Spreadsheet 2003, HTML and CSV files
//   reports/report_output.h, .cpp      report PDFs, long ones behind the progress screen
//   files/export_files.h, .cpp         file names, XML escaping, safe writing, opening files
//   files/xlsx.h, files/xlsx.cpp       xlsx workbooks as stored ZIP archives
//   settings/print_settings.h, .cpp    the 49 print settings, their defaults and reading
//   settings/settings_forms.cpp        Print Settings menu, section forms, saving, the logo check
//   preview/preview.h, .cpp            the print preview screen, show_preview
//   install.h, install.cpp             printing's hooks in the shell's join points
#include "print/files/export_files.h"
#include "print/files/xlsx.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/text.h"
#include "print/page/output.h"
#include "print/page/page.h"
