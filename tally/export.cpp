// The Tally files export: names the two files after the company, writes them
// whole into the Exports folder and says where they went.
#include "tally/export.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "tally/xml_write.h"

namespace tally {

namespace {

// The bytes into the file, replacing it; any failure to open or to write it
// whole is "Cannot write " + path.
void write_whole(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("Cannot write " + path);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("Cannot write " + path);
}

}  // namespace

ExportFiles write_tally_files(Books& books, const std::string& company_name, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows in the write below
    const std::string stem = tally_file_stem(company_name);
    const std::filesystem::path dir(folder);
    ExportFiles files{(dir / (stem + "-Masters.xml")).string(), (dir / (stem + "-Vouchers.xml")).string()};
    write_whole(files.masters, tally_masters_xml(books, company_name));
    write_whole(files.vouchers, tally_vouchers_xml(books, company_name, 0, 0));
    return files;
}

void export_tally_files(App& app) {
    if (!app.company_open) return;
    const std::string name = app.books.company.name;
    try {
        write_tally_files(app.books, name, app.exports_dir);
        const std::string stem = tally_file_stem(name);
        app.show_message("Saved " + stem + "-Masters.xml and -Vouchers.xml in " + app.exports_dir +
                         ". In Tally: Import > Masters, then Import > Transactions.");
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
    }
}

}  // namespace tally
