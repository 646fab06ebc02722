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
//   gstr3b.h / gstr3b.cpp     GSTR-3B figures by table and the GSTR-3B report
//   cmp08.h / cmp08.cpp       the CMP-08 report of a composition dealer
//   period_vouchers.h / .cpp  a period's vouchers read in one ordered pass
//   portal.h / portal.cpp     the GST portal's taxpayer search (GSTIN look-up)
//   gstin_popup.h / .cpp      the GSTIN look-up pop-up of the company and party forms
//   install.h / install.cpp   the GST report builders in the dispatcher
#include "gst/checks.h"
#include "gst/cmp08.h"
#include "gst/figures.h"
#include "gst/gstr1.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "gst/states.h"
