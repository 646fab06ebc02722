// A workbook read into an import plan: the file read whole by its bytes, its
// first sheet read by the xlsx reader, and the ledger or stock-item plan made
// of the rows. Nothing in the company changes here.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "foundation/xlsx.h"
#include "import_xl/plan.h"

namespace import_xl {

std::shared_ptr<Plan> read_plan_bytes(const Books& books, const std::string& bytes, bool items) {
    if (bytes.size() < 4 || bytes.compare(0, 2, "PK") != 0)
        throw std::runtime_error("This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)");
    const Sheet rows = xlsx::read_xlsx_sheet(bytes, 0);
    auto plan = std::make_shared<Plan>(items ? item_plan(books, rows) : ledger_plan(books, rows));
    if (plan->rows.empty()) throw std::runtime_error("The sheet has headings but no rows below them");
    return plan;
}

std::shared_ptr<Plan> read_plan_file(const Books& books, const std::string& path, bool items) {
    std::string bytes;
    {
        std::error_code ec;
        const std::filesystem::path p(path);  // the path's own bytes, whatever their encoding
        std::ifstream in;
        if (!std::filesystem::is_directory(p, ec)) in.open(p, std::ios::binary);
        if (!in.is_open() || !in) throw std::runtime_error("Cannot open " + path);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("Cannot open " + path);
    }
    return read_plan_bytes(books, bytes, items);
}

}  // namespace import_xl
