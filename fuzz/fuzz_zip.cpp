// fuzz-links: foundation
// fuzz-seeds: tests/fixtures/xlsx tests/fixtures/xlsx/fuzz-seeds
// Reads arbitrary bytes as an xlsx workbook. An input starting with "PK" is
// the whole file; any other input is the text of the sheet, the shared strings
// and the styles (separated by NUL bytes), stored into a small workbook here,
// so that the XML reading is reached without going through DEFLATE. Every
// failure must be a std::runtime_error; results must keep within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/xlsx.h"
#include "foundation/zip.h"

namespace {

void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A ZIP archive of stored members.
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out, central;
    for (const auto& [name, data] : members) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        out += "PK\x03\x04";
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, 0);
        put32(out, static_cast<uint32_t>(data.size()));
        put32(out, static_cast<uint32_t>(data.size()));
        put16(out, static_cast<uint32_t>(name.size()));
        put16(out, 0);
        out += name + data;
        central += "PK\x01\x02";
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, 0);
        put32(central, static_cast<uint32_t>(data.size()));
        put32(central, static_cast<uint32_t>(data.size()));
        put16(central, static_cast<uint32_t>(name.size()));
        for (int i = 0; i < 4; ++i) put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += name;
    }
    const uint32_t cd = static_cast<uint32_t>(out.size());
    out += central + "PK\x05\x06";
    put32(out, 0);
    put16(out, static_cast<uint32_t>(members.size()));
    put16(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, cd);
    put16(out, 0);
    return out;
}

[[noreturn]] void bad(const char* what) {
    std::fprintf(stderr, "fuzz_zip: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // Smaller bounds than the program's keep each run quick; the code paths are the same.
    xlsx::Limits limits;
    limits.rows = 100000;
    limits.columns = 16384;
    limits.cells = 1000000;
    limits.text_bytes = std::size_t{16} << 20;
    limits.shared_strings = 100000;
    limits.zip.member = std::size_t{16} << 20;
    limits.zip.total = std::size_t{32} << 20;

    std::string file;
    if (in.substr(0, 2) == "PK") {
        file.assign(in);
        try {
            const zip::Members members = zip::open_zip(file, limits.zip);
            std::size_t total = 0;
            for (const auto& [name, bytes] : members) {
                if (bytes.size() > limits.zip.member) bad("member passed its limit");
                total += bytes.size();
            }
            if (total > limits.zip.total) bad("members passed their limit");
            (void)xlsx::workbook_sheets(members);
        } catch (const std::runtime_error&) {
        }
    } else {
        std::vector<std::string> parts(3);
        std::size_t k = 0;
        for (char c : in) {
            if (c == '\0' && k + 1 < parts.size()) ++k;
            else parts[k] += c;
        }
        file = stored_zip({
            {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml", parts[0]},
            {"xl/sharedStrings.xml", parts[1]},
            {"xl/styles.xml", parts[2]},
        });
        // The XML helpers on their own.
        (void)xlsx::xml_text_runs(parts[0]);
        (void)xlsx::xml_attr(parts[0], "r");
        const std::string u = xlsx::xml_unescape(parts[0]);
        if (u.size() > parts[0].size()) bad("unescaping made the text longer");
    }

    try {
        const xlsx::Grid g = xlsx::read_xlsx_sheet(file, 0, limits);
        if (g.size() > limits.rows) bad("rows passed their limit");
        std::size_t cells = 0;
        for (const auto& row : g) {
            if (row.size() > limits.columns) bad("columns passed their limit");
            cells += row.size();
        }
        if (cells > limits.cells) bad("cells passed their limit");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
