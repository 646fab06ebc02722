#pragma once
// One party through every business of the group: its opening, debits,
// credits and closing in each ("partyall"), and the classic pick list of the
// open company's common parties that opens it.
#include <string>

#include "reports/report.h"

class App;
class Books;

namespace bgroup {

// The party's account in every business of the group for from..to, found
// there by name (or by the open company's GSTIN of it), then the total.
reports::RTable party_report(const std::string& data_path, Books& books, const std::string& party, int from, int to);

// Pushes "Party in all Businesses - choose the party" with the open
// company's common parties ("No parties yet" when there are none); the
// chosen one opens "partyall" for the App's period at that moment.
void pick_party_all(App& app);

}  // namespace bgroup
