#pragma once
// What the ledger form, its save and its opening bill-wise grid share.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "books/voucher.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

// State the ledger form shares with its save and its grids; it outlives
// both while a question of the save is pending.
struct LedgerShared {
    std::vector<BillAlloc> bills;  // the opening bill-wise allocations
    bool bills_edited = false;     // the allocation grid was accepted
    int stage = 0;                 // 0 nothing confirmed, 1 rename confirmed, 2 dates of a GST change given
    int applies_from = 0;          // yyyymmdd
    int applies_upto = 0;          // yyyymmdd; 0 onwards
};

// The groups of parties.
inline const std::vector<std::string> kPartyGroups = {"Sundry Debtors", "Sundry Creditors", "Branch / Divisions"};

// The form's "under" names a group that is, or lies below, one of `groups`.
bool under_any(App& app, FormEditor& form, const std::vector<std::string>& groups);

// The list of the "under" field (Sundry Debtors / Creditors joined while
// parties are grouped by the sign of their balance).
std::vector<Opt> ledger_group_list(App& app);

// Pushes the GST details history grid of ledger `id` over its form; with a
// date the cursor starts in the registration of the row in force then.
void ledger_gst_history(App& app, FormEditor& form, std::int64_t id, int at_date = 0);
// Opens the ledger to correct a party's registration as it stood on `date`:
// the alteration form, and over it the history grid at that date's row when
// the registration has a history.
void open_party_registration(App& app, std::int64_t id, int date);

// The ledger save: the form's accept action.
void ledger_save(App& app, FormEditor& form, std::int64_t id, const Done& done, const std::string& kind,
                 const std::shared_ptr<LedgerShared>& shared);

// The change reaction of the save's fields ("under" and "gstin").
void ledger_save_reaction(App& app, FormEditor& form, const std::string& key);
// The commit check of the "gstin" field.
std::string gstin_commit_check(FormEditor& form, const std::string& typed);

// Opens the opening bill-wise allocations of the form (after "side").
void open_bill_openings(App& app, FormEditor& form, const std::shared_ptr<LedgerShared>& shared);

// The last group chosen for a new master of a kind ("ledger"), for this run.
std::map<std::string, std::string>& last_parent();

}  // namespace classic::masters
