#pragma once
// GST compliance: the builders that turn the books of the open company into
// GST figures and findings. They read the books and change nothing, and they
// never paint: the report screens and the return writers of both interface
// modes show or write what they return.
//
// Index of the headers and the files that implement them:
//   states.h / states.cpp     state keys, loose state names and their codes
//                             (the table itself is books/states.h)
//   figures.h / figures.cpp   the GST view of each sales, purchase and note
//                             voucher, return totals and document order
//   checks.h / checks.cpp     GST correction checks, their summary and the
//                             registration-type note of the GST reports
//   gstr1.h / gstr1.cpp       GSTR-1 data of a period, table by table
//   gstr1_report.h / .cpp     GSTR-1 summary and table reports
//   gstr1_json.h / .cpp       the GSTR-1 JSON file and the return files' number texts
//   gstr1_workbook.h / .cpp   the GSTR-1 workbook of the offline tool with its HSN sheets
//   gstr3b.h / gstr3b.cpp     GSTR-3B figures by table and the GSTR-3B report
//   gstr1_pdf.h / .cpp        the GSTR-1 tables PDF (summary and tables of a period)
//   gstr3b_pdf.h / .cpp       FORM GSTR-3B as a printed form and its PDF
//   cmp08.h / cmp08.cpp       the CMP-08 report of a composition dealer
//   fix_list.h / .cpp         the GST correction list and its links
//   rate_setup.h / .cpp       the GST rate setup of the items and ledgers
//   period_vouchers.h / .cpp  a period's vouchers read in one ordered pass
//   steps.h / steps.cpp       the returns of a long period worked out behind
//                             the progress screen, and remembered
//   month_cells.h / .cpp      month and amount cells of the monthly GST reports
//   tracker.h / tracker.cpp   statutory tracker: due dates, marks, liabilities
//   marks_form.h / .cpp       the marks form and the opener of tracker lines
//   gstr2b.h / gstr2b.cpp     the GSTR-2B import into itc_2b and its rows
//   itc.h / itc.cpp           the ITC register, ITC marks and 2B matching
//   itc_form.h / .cpp         the ITC status form and GSTR-2B import dialog
//   portal.h / portal.cpp     the GST portal's taxpayer search (GSTIN look-up)
//   gstin_popup.h / .cpp      the GSTIN look-up pop-up of the company and party forms
//   install.h / install.cpp   the GST report builders in the dispatcher
#include "gst/checks.h"
#include "gst/cmp08.h"
#include "gst/figures.h"
#include "gst/fix_list.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_report.h"
#include "gst/gstr2b.h"
#include "gst/gstr1_workbook.h"
#include "gst/gstr3b.h"
#include "gst/itc.h"
#include "gst/rate_setup.h"
#include "gst/states.h"
#include "gst/tracker.h"
