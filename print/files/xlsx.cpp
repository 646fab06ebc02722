// The xlsx package (content types, relationships, workbook, fixed styles and
// one worksheet per sheet) and the ZIP archive of stored entries around it.
#include "print/files/xlsx.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "print/files/export_files.h"

namespace prt {

namespace {

// Filled once at start-up of the program, so two writers never race on it.
// Table k gives the CRC of a byte followed by k zero bytes, so that eight
// bytes are taken a step (the archive of a year's workbook holds megabytes).
const std::array<std::array<uint32_t, 256>, 8> kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Eight shifts work out the remainder of one byte bit by bit, lowest bit first, with the
        // reflected CRC-32 polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}();

// Low byte first, as ZIP wants it on any machine; bits above the sixteenth are dropped.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// Constants in one source file are initialised from top to bottom, so kSchemas must stay above the
// names built from it, and kDocRelsNs above the three that extend it.
const std::string kSchemas = "http://schemas.openxmlformats.org/";
const std::string kContentTypesNs = kSchemas + "package/2006/content-types";
const std::string kPackageRelsNs = kSchemas + "package/2006/relationships";
const std::string kSheetNs = kSchemas + "spreadsheetml/2006/main";
const std::string kDocRelsNs = kSchemas + "officeDocument/2006/relationships";
const std::string kOfficeDocType = kDocRelsNs + "/officeDocument";
const std::string kWorksheetType = kDocRelsNs + "/worksheet";
const std::string kStylesType = kDocRelsNs + "/styles";

// A cell's style number is the position of its xf in cellXfs, counted from 0, and an xf names its
// font, fill and border by position as well. Add new records at the end of their list and raise
// its count attribute; one put in the middle would shift the look of existing cells.
std::string styles_part() {
    std::string s = kDecl;
    s += "<styleSheet xmlns=\"" + kSheetNs + "\">";
    // Ids below 164 belong to the built-in number formats, such as 1 and 2 used in cellXfs, so the
    // custom format starts here.
    s += "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>";
    s += "<fonts count=\"6\">"
         "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "<font><sz val=\"11\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "<font><b/><sz val=\"14\"/><color rgb=\"FFFFFFFF\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>";
    // Spreadsheet programs reserve the first two fills for "none" and "gray125", so the solid
    // colours start at position 2.
    s += "</fonts><fills count=\"5\">"
         "<fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0070C0\"/><bgColor indexed=\"64\"/></patternFill></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFF8CBAD\"/><bgColor indexed=\"64\"/></patternFill></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDDEBF7\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    // Gives the four sides one thin line of the same colour. The sides must come in this order,
    // with the diagonal last, because the schema fixes the sequence.
    auto border = [](const std::string& colour) {
        std::string b = "<border>";
        for (const char* side : {"left", "right", "top", "bottom"})
            b += std::string("<") + side + " style=\"thin\">" + colour + "</" + side + ">";
        return b + "<diagonal/></border>";
    };
    s += "</fills><borders count=\"3\">"
         "<border><left/><right/><top/><bottom/><diagonal/></border>";
    s += border("<color indexed=\"64\"/>");
    s += border("<color rgb=\"FFD9D9D9\"/>");
    s += "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    // Styles 1 to 4 are the framed and filled ones that is_band accepts. 5 and 6 share the light
    // grid and differ in number format, 7 and 8 have no frame, 9 is plain bold, and 10 looks like
    // 3 but shows whole numbers.
    s += "<cellXfs count=\"11\">"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"left\" vertical=\"center\"/></xf>"
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\" wrapText=\"1\"/></xf>"
         "<xf numFmtId=\"164\" fontId=\"5\" fillId=\"4\" borderId=\"1\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
         "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"3\" borderId=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\" wrapText=\"1\"/></xf>"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"2\" applyBorder=\"1\"/>"
         "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"2\" applyNumberFormat=\"1\" applyBorder=\"1\"/>"
         "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"2\" borderId=\"0\" applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\"><alignment horizontal=\"left\" vertical=\"center\"/></xf>"
         "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" applyFont=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\" vertical=\"top\"/></xf>"
         "<xf numFmtId=\"0\" fontId=\"4\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"
         "<xf numFmtId=\"1\" fontId=\"5\" fillId=\"4\" borderId=\"1\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
         "</cellXfs></styleSheet>";
    return s;
}

// Rows of these styles are written out to the sheet's longest row. Style 10 is filled too but is
// not counted here, so a row of it ends at its own last cell.
bool is_band(int style) { return style >= 1 && style <= 4; }

// Whether xml_escape would change the text (markup characters or controls).
bool needs_escape(const std::string& text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // This must cover whatever xml_escape changes, since text that passes is written raw. Tab,
        // line feed and carriage return also give true, which costs no more than a needless copy.
        if (c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"') return true;
    }
    return false;
}

// The cells a worksheet writes, empty ones of the styled bands counted.
size_t cell_count(const Sheet& sh, size_t longest) {
    size_t cells = 0;
    // An upper estimate for reserving memory: rows outside the bands are counted at full width
    // too, although they are written at their own length.
    for (const auto& row : sh.rows) cells += std::max(row.size(), longest);
    return cells;
}

size_t longest_row(const Sheet& sh) {
    // Stays 0 for a sheet without rows, which leads worksheet_part to its default column widths.
    size_t longest = 0;
    for (const auto& row : sh.rows) longest = std::max(longest, row.size());
    return longest;
}

// Appends the worksheet's XML to s.
void worksheet_part(std::string& s, const Sheet& sh) {
    const size_t longest = longest_row(sh);
    // row_styles may be shorter than rows; a row past its end gets -1, meaning that it has no
    // style of its own.
    auto row_style = [&sh](size_t i) { return i < sh.row_styles.size() ? sh.row_styles[i] : -1; };

    std::vector<double> widths = sh.col_widths;
    if (widths.empty()) {
        widths.assign(longest, 10.0);
        for (size_t i = 0; i < sh.rows.size(); ++i) {
            const int st = row_style(i);
            // Rows of these styles have no say in the widths, so a long line of text in one does
            // not stretch its column.
            if (st == 1 || st == 7 || st == 8) continue;
            // Styles 2 and 4 wrap their text, so its length counts for less.
            const double per_byte = (st == 2 || st == 4) ? 0.6 : 1.0;
            for (size_t k = 0; k < sh.rows[i].size(); ++k) {
                // A text of 20 bytes asks for 20 + 3 = 23.0, or 20 * 0.6 + 3 = 15.0 in a wrapped
                // row. The cap is 48, and the starting value of 10 is the floor. The index k stays
                // in range because widths has one entry for each column of the longest row.
                double w = std::min(sh.rows[i][k].text.size() * per_byte + 3.0, 48.0);
                widths[k] = std::max(widths[k], w);
            }
        }
    }

    s += kDecl;
    s += "<worksheet xmlns=\"" + kSheetNs + "\">";
    // With freeze_rows 4 the split lies below row 4 and the scrolling pane starts at A5. The
    // format fixes the order of the parts: sheetViews, then cols, then sheetData.
    if (sh.freeze_rows != 0) {
        s += "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"" +
             std::to_string(sh.freeze_rows) + "\" topLeftCell=\"A" +
             std::to_string(sh.freeze_rows + 1) +
             "\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>";
    }
    // Reached when the sheet brings no widths and has no cells to measure.
    if (widths.empty()) {
        s += "<cols><col min=\"1\" max=\"20\" width=\"20\" customWidth=\"1\"/></cols>";
    } else {
        s += "<cols>";
        char buf[128];
        for (size_t k = 0; k < widths.size(); ++k) {
            std::snprintf(buf, sizeof buf, "<col min=\"%zu\" max=\"%zu\" width=\"%.1f\" customWidth=\"1\"/>",
                          k + 1, k + 1, widths[k]);
            s += buf;
        }
        s += "</cols>";
    }
    s += "<sheetData>";
    const SheetCell empty_cell;
    // The letters are worked out once per column rather than for each cell; column_letters counts
    // from 1, so index 0 holds "A".
    std::vector<std::string> letters(longest);
    for (size_t j = 0; j < longest; ++j) letters[j] = column_letters(j + 1);
    for (size_t i = 0; i < sh.rows.size(); ++i) {
        const auto& row = sh.rows[i];
        const std::string r = std::to_string(i + 1);
        s += "<row r=\"" + r + "\"";
        // row_heights is keyed by the row's index from 0, while the r attribute counts from 1. The
        // height is cut to a whole number, so 32.5 is written as 32.
        if (auto h = sh.row_heights.find(static_cast<int>(i)); h != sh.row_heights.end())
            s += " ht=\"" + std::to_string(static_cast<long long>(h->second)) + "\" customHeight=\"1\"";
        s += ">";
        const int rs = row_style(i);
        // A band is padded with empty cells so that its fill reaches the right edge of the table.
        const size_t count = is_band(rs) ? std::max(row.size(), longest) : row.size();
        const bool bold = std::find(sh.bold_rows.begin(), sh.bold_rows.end(), static_cast<int>(i)) !=
                          sh.bold_rows.end();
        for (size_t j = 0; j < count; ++j) {
            const SheetCell& c = j < row.size() ? row[j] : empty_cell;
            int style;
            // The first rule that fits wins: the cell's own style, the row's, the bold list, then
            // the defaults. In a sheet with four row styles, a number in the row of index 6 has no
            // row style and gets kStyleDataNumber if the row is not in bold_rows, while an empty
            // cell there is left out.
            if (c.style >= 0) style = c.style;
            else if (rs >= 0) style = rs;
            else if (bold) style = kStyleBold;
            else if (sh.row_styles.empty()) style = kStylePlain;
            else {
                if (c.text.empty()) continue;
                style = c.numeric ? kStyleDataNumber : kStyleDataText;
            }
            // A missing cell reads as blank, and the others keep their places because each cell
            // written carries its own reference.
            if (c.text.empty() && style == 0) continue;
            // The tag is put together on the stack and appended whole: a
            // workbook of a year's returns holds hundreds of thousands of cells.
            char tag[96];
            char* p = tag;
            // put does not check the room left. The fixed parts of a text cell take 34 of the 96
            // bytes, and the reference and style number share the rest; count again before adding
            // an attribute.
            auto put = [&p](std::string_view part) {
                std::memcpy(p, part.data(), part.size());
                p += part.size();
            };
            put("<c r=\"");
            put(letters[j]);
            put(r);
            put("\"");
            // The text stands in the cell itself, so the package needs no shared strings part.
            if (!c.text.empty() && !c.numeric) put(" t=\"inlineStr\"");
            if (style != 0) {
                put(" s=\"");
                p = std::to_chars(p, tag + sizeof tag, style).ptr;
                put("\"");
            }
            if (c.text.empty()) {
                put("/>");
                s.append(tag, static_cast<size_t>(p - tag));
            } else if (c.numeric) {
                put("><v>");
                s.append(tag, static_cast<size_t>(p - tag));
                // The text of a numeric cell is copied unescaped, so it must already be a plain
                // number such as 1234.50, without grouping commas.
                s += c.text;
                s += "</v></c>";
            } else {
                put("><is><t>");
                s.append(tag, static_cast<size_t>(p - tag));
                // Spares the second string that xml_escape would build for text it leaves as it
                // is.
                if (needs_escape(c.text))
                    s += xml_escape(c.text);
                else
                    s += c.text;
                s += "</t></is></c>";
            }
        }
        s += "</row>";
    }
    s += "</sheetData></worksheet>";
}

// The CRC-32 of ZIP over a run of bytes.
uint32_t crc32_bytes(const char* data, size_t size) {
    const auto& t = kCrcTables;
    // The checksum starts with its bits set and is inverted at the end; an empty run therefore
    // gives 0.
    uint32_t c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t n = size;
    for (; n >= 8; p += 8, n -= 8) {
        // The bytes are joined by shifts, so the result does not depend on the machine's byte
        // order or on alignment. The running checksum has 32 bits and so mixes into the first four
        // bytes alone.
        const uint32_t lo = c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
        // The table number is how many bytes of the step still follow: p[0], the low byte of lo,
        // has seven after it and uses t[7], while p[7] has none and uses t[0].
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    // Takes the bytes left over: of 20, two steps of eight take 16 and this loop the last 4.
    for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A ZIP archive of stored entries written straight into one string: an
// entry's bytes are appended after its local header, which gets their size
// and checksum when the entry is closed, so no entry is held apart and copied.
class StoredZip {
public:
    // The size is a hint that saves copying while the archive grows; a low estimate does no harm.
    explicit StoredZip(size_t reserve) { out_.reserve(reserve); }

    // Writes an entry's local header; its bytes go into out() until close.
    void open(const std::string& name) {
        name_ = name;
        // Positions are kept instead of pointers, because out_ may move its bytes when it grows.
        header_ = out_.size();
        put32(out_, 0x04034B50);
        put16(out_, 20);
        put16(out_, 0);
        put16(out_, 0);
        put16(out_, 0);
        // This field is a constant and no clock is read, so the same names and bytes give the same
        // archive.
        put16(out_, 0x0021);
        put32(out_, 0);  // checksum and sizes, set by close
        put32(out_, 0);
        put32(out_, 0);
        put16(out_, static_cast<uint32_t>(name.size()));
        put16(out_, 0);
        out_ += name;
        data_ = out_.size();
    }
    // Between open and close, append to this string and leave the earlier bytes alone: whatever
    // lies after the header counts as the entry's data, and the stored positions rely on nothing
    // moving.
    std::string& out() { return out_; }
    void close() {
        const size_t size = out_.size() - data_;
        const uint32_t crc = crc32_bytes(out_.data() + data_, size);
        // The checksum lies 14 bytes into the header, after the 4-byte signature and five 2-byte
        // fields. The two sizes follow it at 18 and 22, and are equal because the bytes are stored
        // uncompressed.
        set32(header_ + 14, crc);
        set32(header_ + 18, static_cast<uint32_t>(size));
        set32(header_ + 22, static_cast<uint32_t>(size));
        // The directory has to follow the last entry, so its records gather in dir_ until finish.
        // They repeat the name, checksum and sizes, and add where the local header starts.
        put32(dir_, 0x02014B50);
        put16(dir_, 20);
        put16(dir_, 20);
        put16(dir_, 0);
        put16(dir_, 0);
        put16(dir_, 0);
        put16(dir_, 0x0021);
        put32(dir_, crc);
        put32(dir_, static_cast<uint32_t>(size));
        put32(dir_, static_cast<uint32_t>(size));
        put16(dir_, static_cast<uint32_t>(name_.size()));
        put16(dir_, 0);
        put16(dir_, 0);
        put16(dir_, 0);
        put16(dir_, 0);
        put32(dir_, 0);
        put32(dir_, static_cast<uint32_t>(header_));
        dir_ += name_;
        ++entries_;
    }
    // The central directory and its end record; returns the archive.
    std::string finish() {
        // Taken before the directory is appended, since this is the position where it begins.
        const uint32_t dir_offset = static_cast<uint32_t>(out_.size());
        out_ += dir_;
        put32(out_, 0x06054B50);
        put16(out_, 0);
        put16(out_, 0);
        // The count is written twice, for this disk and for the whole archive, which are the same
        // in an archive of one piece. The field has 16 bits, which allows up to 65535 entries.
        put16(out_, entries_);
        put16(out_, entries_);
        put32(out_, static_cast<uint32_t>(dir_.size()));
        put32(out_, dir_offset);
        put16(out_, 0);
        // The archive is moved out, so finish must be the last call on the object, after the last
        // entry was closed.
        return std::move(out_);
    }

private:
    void set32(size_t at, uint32_t v) {
        // Overwrites four bytes in place, low byte first like put32, so the length and the
        // positions after it stay as they are.
        for (int k = 0; k < 4; ++k) out_[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    }
    std::string out_, dir_, name_;
    size_t header_ = 0, data_ = 0;
    uint32_t entries_ = 0;
};

}  // namespace

uint32_t crc32(const std::string& data) { return crc32_bytes(data.data(), data.size()); }

std::string zip_store(const std::vector<ZipEntry>& entries) {
    // The exact size: 22 bytes for the end record, and for an entry 30 of local header, 46 of
    // directory record, its name twice and its data. One entry "a.xml" of 100 bytes makes 22 + 30
    // + 46 + 10 + 100 = 208.
    size_t total = 22;
    for (const auto& [name, data] : entries) total += 30 + 46 + 2 * name.size() + data.size();
    StoredZip zip(total);
    for (const auto& [name, data] : entries) {
        zip.open(name);
        zip.out() += data;
        zip.close();
    }
    return zip.finish();
}

std::string column_letters(size_t n) {
    std::string out;
    while (n > 0) {
        // There is no digit for zero, hence the n - 1. For 28, 27 % 26 = 1 gives "B" and 27 / 26 =
        // 1 goes on to "A", making "AB"; 26 gives "Z" and stops. 0 gives an empty text.
        out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return out;
}

std::string write_xlsx(const std::vector<Sheet>& book) {
    std::string types = kDecl;
    types += "<Types xmlns=\"" + kContentTypesNs + "\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string workbook = kDecl;
    workbook += "<workbook xmlns=\"" + kSheetNs + "\" xmlns:r=\"" + kDocRelsNs + "\"><sheets>";
    std::string wb_rels = kDecl;
    wb_rels += "<Relationships xmlns=\"" + kPackageRelsNs + "\">";
    for (size_t i = 0; i < book.size(); ++i) {
        // This number ties a sheet's three mentions together: the part name in types, the r:id in
        // workbook and the relationship in wb_rels. The loop that writes the worksheets must
        // number them the same way.
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook += "<sheet name=\"" + xml_escape(book[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        wb_rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kWorksheetType +
                   "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    // The letter in "rIdS" keeps the styles' id apart from the numbered ids of the sheets.
    wb_rels += "<Relationship Id=\"rIdS\" Type=\"" + kStylesType + "\" Target=\"styles.xml\"/></Relationships>";
    std::string rels = kDecl;
    rels += "<Relationships xmlns=\"" + kPackageRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
            kOfficeDocType + "\" Target=\"xl/workbook.xml\"/></Relationships>";

    // About 64 bytes a cell and 48 a row: the archive is written without growing.
    size_t total = 32768;
    // For one sheet of 1000 rows with 10 cells, 1024 + 48000 + 640000 is added to the 32768 set
    // aside for the other parts. Long texts can exceed the estimate, and the string then grows as
    // usual.
    for (const Sheet& sh : book) total += 1024 + 48 * sh.rows.size() + 64 * cell_count(sh, longest_row(sh));
    StoredZip zip(total);
    const std::string styles = styles_part();
    // The list holds pointers so that the parts are not copied into it; the strings must outlive
    // the loop, which is why styles has a variable of its own.
    for (const auto& [name, part] : {std::pair<const char*, const std::string*>{"[Content_Types].xml", &types},
                                     {"_rels/.rels", &rels},
                                     {"xl/workbook.xml", &workbook},
                                     {"xl/_rels/workbook.xml.rels", &wb_rels},
                                     {"xl/styles.xml", &styles}}) {
        zip.open(name);
        zip.out() += *part;
        zip.close();
    }
    for (size_t i = 0; i < book.size(); ++i) {
        zip.open("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
        // The worksheet is built directly at the end of the archive, so a large sheet does not
        // exist twice in memory.
        worksheet_part(zip.out(), book[i]);
        zip.close();
    }
    return zip.finish();
}

int add_table_sheet(std::vector<Sheet>& book, const std::string& name, const std::string& title,
                    const std::vector<std::string>& headers) {
    Sheet sh;
    sh.name = name;
    sh.rows.push_back({SheetCell{title}});
    // The second and third rows stay empty here but already have their summary styles, and the
    // headings land at index 3.
    sh.rows.emplace_back();
    sh.rows.emplace_back();
    std::vector<SheetCell> head;
    for (const auto& h : headers) head.push_back(SheetCell{h});
    sh.rows.push_back(std::move(head));
    // Four styles for four rows: a row added later lies past the end of the list, so
    // worksheet_part picks its data styles cell by cell.
    sh.row_styles = {kStyleTitleBand, kStyleSummaryHead, kStyleSummaryAmount, kStyleColumnHead};
    sh.freeze_rows = 4;
    sh.row_heights[3] = 32.0;
    book.push_back(std::move(sh));
    // An index stays valid when further sheets are added, while a pointer into book might not.
    return static_cast<int>(book.size()) - 1;
}

std::string table_to_xlsx(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    Sheet sh;
    sh.name = name;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<SheetCell> row;
        for (const auto& t : rows[i]) row.push_back(SheetCell{t});
        sh.rows.push_back(std::move(row));
        // Giving the data rows a style as well makes worksheet_part apply it to their empty cells,
        // which it would skip in a row without one.
        sh.row_styles.push_back(i == 0 ? kStyleColumnHead : kStyleDataText);
    }
    sh.freeze_rows = 1;
    sh.row_heights[0] = 30.0;
    // Without rows there are no headings to measure, and col_widths stays empty.
    if (!rows.empty()) {
        for (const auto& h : rows[0]) {
            // Widths follow the headings alone, held between 14 and 40: 5 bytes give 9.5, raised
            // to 14; 10 give 15.0; 40 give 48, cut to 40.
            double w = h.size() * 1.1 + 4.0;
            if (w <= 14) w = 14.0;
            if (w >= 40) w = 40.0;
            sh.col_widths.push_back(w);
        }
    }
    return write_xlsx({sh});
}

std::string xlsx_of_table(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    return table_to_xlsx(name, rows);
}

}  // namespace prt
