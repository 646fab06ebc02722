#pragma once
// Importing Tally XML into the open company: the masters it lacks and every
// voucher of the document, all in one savepoint, with a count of what was
// made and a list of what went wrong. Existing masters are left as they are
// (a ledger's opening is refreshed when the document gives one); vouchers are
// always added. Every master and voucher saved gets its "Imported" history
// row, and each run one summary row.
#include <functional>
#include <map>
#include <string>
#include <vector>

class Books;

namespace tally {

struct TallyImport {
    int groups = 0;
    int ledgers = 0;
    int units = 0;
    int stock_groups = 0;
    int godowns = 0;
    int items = 0;
    int voucher_types = 0;
    int cost_centres = 0;
    int vouchers = 0;
    int skipped = 0;  // deleted in Tally, or of a voucher type the company lacks
    int failed = 0;   // could not be built or saved
    std::vector<std::string> issues;

    // Adds the other's eleven counts field by field and appends its issues.
    void add(const TallyImport& other);
};

// Voucher issues stop at this many texts in all; the counts go on.
inline constexpr std::size_t kMaxVoucherIssues = 300;

using ImportProgress = std::function<void(const std::string&)>;

// Imports the decoded document (decode_tally_text's output) into the books.
// Normal return: everything committed, masters reloaded, the working date
// the latest voucher date. Throws with nothing of the run left behind.
// summary_row false leaves out the run's summary history row (a caller that
// runs several imports as one writes its own).
TallyImport import_tally_text(Books& books, std::string text, const ImportProgress& progress,
                              bool summary_row = true);
// "Reading " + path, then the file read and imported.
TallyImport import_tally_file(Books& books, const std::string& path, const ImportProgress& progress);
// "Groups 2, Ledgers 5, ... Vouchers 10 (skipped 1, failed 0)".
std::string tally_import_summary(const TallyImport& r);

// The base type of a Tally voucher type: its own name, or a parent up to nine
// steps up, that names a base type (case ignored); empty when none does.
std::string tally_base_type(const std::string& name, const std::map<std::string, std::string>& parents);
// "IGST", "CGST", "SGST/UTGST", "Cess" or "" for a Tally duty head text.
std::string tally_duty_head(const std::string& text);

}  // namespace tally
