#pragma once
// Per-record settings of the Modern mode kept in meta: facts about items,
// parties and bank accounts that the company tables have no column for, each
// under a short prefix and the record's id, and the lists built from them.
//
//   "qsp." + item      usual sale price, "%f" rupees (absent 0)
//   "qpp." + item      usual purchase price, "%f" rupees (absent or 0: the
//                      item's standard rate)
//   "qserial." + item  "1" when tracked by serial number
//   "qfin." + ledger   "1" finance company, "0" not
//   "qemp." + ledger   "1" employee or salesman
//   "qpac." + ledger   "1" staff money account
//   "qbank." + ledger  UPI flag "1"/"0" | UPI id | merchant or QR name
//   "qseries." + key   the series names of a kind, joined by ","
// A flag is on only when its value is exactly "1".
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// ---- Items ----
// "qsp." + item read as a number; 0 when absent or not a number.
double sale_price(Books& books, std::int64_t item);
// "qpp." + item read as a number; when that is exactly 0, the standard rate of
// the stock item (0 when no item has the id). A negative stored price stays.
double purchase_price(Books& books, std::int64_t item);
// False for item 0; else "qserial." + item is exactly "1".
bool has_serials(Books& books, std::int64_t item);

// ---- Ledgers ----
bool is_finance_company(Books& books, std::int64_t ledger);  // "qfin."
bool is_employee(Books& books, std::int64_t ledger);         // "qemp."
bool is_staff_account(Books& books, std::int64_t ledger);    // "qpac."
// Writes "1" or "0" under "qfin." + ledger; needs the right manage_masters.
void set_finance_company(Books& books, std::int64_t ledger, bool on);

// Names of the ledgers marked as finance companies, in ledger-list order.
std::vector<std::string> finance_companies(Books& books);
// Ids of the ledgers marked as employees, in ledger-list order, whatever their group.
std::vector<std::int64_t> employees(Books& books);
// Every ledger under "Cash-in-Hand", then every one under "Bank Accounts" or
// "Bank OD A/c" (that group or below), each run in ledger-list order.
std::vector<std::int64_t> cash_bank_ledgers(Books& books);
// Ledgers under "Bank Accounts" (not "Bank OD A/c") whose "qbank." value
// begins with "1|", in list order: accounts a UPI or QR payment comes into.
std::vector<std::int64_t> upi_accounts(Books& books);
// cash_bank_ledgers, then the staff money accounts ("qpac." "1") not listed
// already, in list order: every account money is paid from or into.
std::vector<std::int64_t> money_accounts(Books& books);

// ---- Company-wide ----
// The series names of the kind from "qseries." + series_key: cut at ",",
// trimmed, empty pieces dropped, duplicates kept, in stored order.
std::vector<std::string> series_list(Books& books, Kind kind);
// "qpay." + id: the key of a document's payment record.
std::string pay_key(std::int64_t voucher);

}  // namespace quick
