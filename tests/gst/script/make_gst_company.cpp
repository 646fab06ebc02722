// Makes the company the GST files' key-script test plays on: "Gulab GST
// Traders" of Rajasthan with a month of sales on the first days of its books
// (gulab_company.h). Prints the path of its books.db.
#include "tests/gst/script/gulab_company.h"

int main(int argc, char** argv) { return testsupport::script_company_main(argc, argv, gulab::info(), gulab::fill); }
