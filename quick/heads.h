#pragma once
// Standard heads of the quick layer: the ledgers a document, payment or
// expense bill needs, found by name or alias whatever their group, and made
// on demand under the standard groups of a new company when missing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// Id of the group whose name or alias equals the name, ignoring case; throws
// "Group " + name + " is missing".
std::int64_t group_id(const Books& books, std::string_view name);

// Makes the missing standard ledgers (Books::ensure_tax_ledgers), then: sales
// = "Sales" (else the first ledger under Sales Accounts), purchase =
// "Purchase" (else the first under Purchase Accounts), and the GST, cess and
// round-off ledgers of the invoice extra lines. 0 where none is found. The
// answer is kept until the books change (a write or a rollback).
PostingLedgers posting_ledgers(Books& books);

// "Discount Allowed" (allowed: under Indirect Expenses) or "Discount
// Received" (under Indirect Incomes), GST-applicable, made when missing.
std::int64_t discount_ledger(Books& books, bool allowed);

// "Walk-in Customer" under Sundry Debtors, bill-wise, of the company's state,
// "Unregistered"; made when missing.
std::int64_t walk_in_customer(Books& books);

// The ledger named by the trimmed category, whatever its group; a new one
// under "Indirect Expenses" when none. Blank: "Choose or type an expense category".
std::int64_t expense_head(Books& books, std::string_view category);

// Saves a bank account's ledger: id 0 makes one under "Bank Accounts",
// otherwise that ledger ("Bank account not found" when none) keeps its group
// and other fields. Sets the trimmed name, account number and IFSC and the
// opening (paise); a blank name fails with "Enter the bank account name", an
// opening beyond kMaxPaise with "Opening balance is too large".
// Returns the ledger id.
std::int64_t save_bank_ledger(Books& books, std::int64_t id, std::string_view name, std::string_view account_no,
                              std::string_view ifsc, std::int64_t opening);

// The first ledger under "Bank Accounts" in the ledger list (name order);
// throws "No bank account yet - create one (Alt+C in the account list, or
// Cash & Bank > + Add Bank Account)" when there is none.
std::int64_t default_bank(Books& books);

// "Old Goods Exchange" under Purchase Accounts, made when missing.
std::int64_t exchange_ledger(Books& books);

// The fixed-asset ledger named by the trimmed text: made under "Fixed Assets"
// (GST-applicable; depreciation on at the rate when it is above 0) when
// missing; an existing one under Fixed Assets gets the rate when it is above 0
// and differs; one elsewhere fails with the text + " is not under Fixed Assets
// - type another name". Blank: "Type the asset (e.g. Computer, Furniture, Vehicle)".
std::int64_t asset_head(Books& books, std::string_view asset, double dep_rate);

// Names of the ledgers under "Fixed Assets" (or below), in ledger-list order.
std::vector<std::string> asset_heads(const Books& books);

}  // namespace quick
