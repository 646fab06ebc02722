#pragma once
// The Data menu's "Export to Tally": the open company written as a masters
// file and a vouchers file in the Exports folder, for Tally's Import Data.
#include <string>

class App;
class Books;

namespace tally {

// The two files' paths of an export.
struct ExportFiles {
    std::string masters;
    std::string vouchers;
};

// Writes both files of the books under the company name into the folder
// (made with its parents when missing) and gives their paths. Throws
// "Cannot write " + path, or a writer's own message; a masters file written
// before a failure stays.
ExportFiles write_tally_files(Books& books, const std::string& company_name, const std::string& folder);
// The menu row's action: the export of the open company, reported on the
// status line.
void export_tally_files(App& app);

}  // namespace tally
