// The GSTR-2B import: the portal's JSON read member by member (a statement of
// tens of thousands of invoices is never held as one tree), its B2B invoices
// stored in itc_2b in one savepoint, and the table read back.
#include "gst/gstr2b.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace gst {

void make_itc_2b(db::Database& database) {
    db::exec_sql(database,
                 "CREATE TABLE IF NOT EXISTS itc_2b(id INTEGER PRIMARY KEY, period TEXT, gstin TEXT, name TEXT, "
                 "inv_no TEXT, inv_norm TEXT, date INTEGER, value INTEGER, taxable INTEGER, igst INTEGER, cgst "
                 "INTEGER, sgst INTEGER, cess INTEGER);"
                 "CREATE INDEX IF NOT EXISTS itc_2b_match ON itc_2b(gstin, inv_norm);"
                 "CREATE INDEX IF NOT EXISTS itc_2b_date ON itc_2b(date)");
}

void ensure_itc_2b(Books& books) { make_itc_2b(books.db); }

std::string normalize_invoice_no(std::string_view number) {
    std::string out;
    for (const char c : number) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 128 && std::isalnum(u)) out += static_cast<char>(std::toupper(u));
    }
    std::size_t zeros = 0;
    while (zeros + 1 < out.size() && out[zeros] == '0') ++zeros;
    return out.substr(zeros);
}

std::int64_t json_paise(const Json& value) {
    if (value.type == Json::Bool) return value.flag ? 100 : 0;
    if (value.type != Json::Number && value.type != Json::String) return 0;
    std::string_view text = value.text;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return to_paise(parse_double(text));
}

namespace {

// ---- reading the file member by member ------------------------------------------

// Reads the array or object at the position entry by entry: entry() reads
// one element (or one member, key included). A value that does not open
// with `open` is read and dropped, and the result is false.
template <class F>
bool each_entry(JsonReader& r, char open, char close, F&& entry) {
    r.skip_ws();
    if (r.pos >= r.end || *r.pos != open) {
        r.value();
        return false;
    }
    ++r.pos;
    r.skip_ws();
    if (r.pos < r.end && *r.pos == close) {
        ++r.pos;
        return true;
    }
    const std::string expected = std::string("expected , or ") + close;
    for (;;) {
        entry();
        r.skip_ws();
        if (r.pos >= r.end) json_fail(expected);
        const char c = *r.pos++;
        if (c == close) return true;
        if (c != ',') json_fail(expected);
    }
}

// Calls member(key) with the reader at each member's value of the object at
// the position; member must read the value. False for a value that is not
// an object (read and dropped).
template <class F>
bool each_member(JsonReader& r, F&& member) {
    return each_entry(r, '{', '}', [&] {
        r.skip_ws();
        const std::string key = r.string();
        r.skip_ws();
        if (r.pos >= r.end || *r.pos != ':') json_fail("expected :");
        ++r.pos;
        member(key);
    });
}

// The same for the elements of an array: item() reads each one.
template <class F>
bool each_item(JsonReader& r, F&& item) {
    return each_entry(r, '[', ']', item);
}

// The member of that name when the object has one (even a null one).
const Json* member_of(const Json& object, std::string_view key) {
    for (const auto& [k, v] : object.members)
        if (k == key) return &v;
    return nullptr;
}

// The member, or the other name when the first is absent or null.
const Json& either(const Json& object, std::string_view key, std::string_view other) {
    const Json* v = member_of(object, key);
    return v && v->type != Json::Null ? *v : object.get(other);
}

// An invoice date as dd-mm-yyyy or dd/mm/yyyy; 0 when it is neither or is
// no real date (31-02-2026).
int invoice_date(const std::string& text) {
    int d = 0, m = 0, y = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &d, &m, &y) != 3 && std::sscanf(text.c_str(), "%d/%d/%d", &d, &m, &y) != 3)
        return 0;
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1901 || y > 2999) return 0;
    const int date = y * 10000 + m * 100 + d;
    return valid_date(date) ? date : 0;
}

struct Supplier {
    std::string gstin, name;
};

// One invoice as it will be stored.
struct InvoiceRow {
    std::size_t supplier = 0;  // index into the list's suppliers
    std::string inv_no;
    int date = 0;
    std::int64_t value = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// A b2b array as read: its suppliers and their invoices in file order.
struct B2bList {
    bool found = false;  // the first member of the name was seen
    bool array = false;  // and it was an array
    std::vector<Supplier> suppliers;
    std::vector<InvoiceRow> rows;
};

InvoiceRow invoice_row(const Json& inv, std::size_t supplier) {
    InvoiceRow row;
    row.supplier = supplier;
    row.inv_no = inv.get("inum").as_text();
    row.date = invoice_date(inv.get("dt").as_text());
    row.value = json_paise(inv.get("val"));
    const Json* items = member_of(inv, "items");
    if (!items) items = &inv.get("itms");
    if (items->type == Json::Array && !items->items.empty()) {
        for (const Json& item : items->items) {
            const Json* det = member_of(item, "itm_det");
            const Json& src = det ? *det : item;
            row.taxable += json_paise(src.get("txval"));
            row.igst += json_paise(either(src, "igst", "iamt"));
            row.cgst += json_paise(either(src, "cgst", "camt"));
            row.sgst += json_paise(either(src, "sgst", "samt"));
            row.cess += json_paise(either(src, "cess", "csamt"));
        }
    } else {
        row.taxable = json_paise(inv.get("txval"));
        row.igst = json_paise(inv.get("igst"));
        row.cgst = json_paise(inv.get("cgst"));
        row.sgst = json_paise(inv.get("sgst"));
        row.cess = json_paise(inv.get("cess"));
    }
    return row;
}

// Reads a b2b value: suppliers one by one, each invoice as a small tree.
void read_b2b(JsonReader& r, B2bList& list) {
    if (list.found) {
        r.value();  // a later member of the same name is not read
        return;
    }
    list.found = true;
    list.array = each_item(r, [&] {
        const std::size_t at = list.suppliers.size();
        list.suppliers.emplace_back();
        bool ctin = false, trdnm = false, inv = false;
        each_member(r, [&](const std::string& key) {
            if (key == "ctin" && !ctin) {
                ctin = true;
                list.suppliers[at].gstin = r.value().as_text();
            } else if (key == "trdnm" && !trdnm) {
                trdnm = true;
                list.suppliers[at].name = r.value().as_text();
            } else if (key == "inv" && !inv) {
                inv = true;
                each_item(r, [&] { list.rows.push_back(invoice_row(r.value(), at)); });
            } else {
                r.value();
            }
        });
    });
}

// One level of the file (the root, or its data object): the return period,
// docdata and b2b.
struct Level {
    bool has_period = false;
    std::string period;
    bool has_gstin = false;
    std::string gstin;            // the recipient's GSTIN the statement is for
    bool has_docdata = false;
    B2bList docdata, direct;

    const B2bList& b2b() const { return has_docdata ? docdata : direct; }
};

// The root: its own level and, when it has a data member, that object's.
struct Root {
    Level top;
    bool has_data = false;
    Level data;

    const Level& source() const { return has_data ? data : top; }
    const std::string& period() const { return has_data && data.has_period ? data.period : top.period; }
    const std::string& gstin() const { return has_data && data.has_gstin ? data.gstin : top.gstin; }
};

// Reads the members of one level; root is given for the top level only.
void read_level(JsonReader& r, Level& level, Root* root) {
    each_member(r, [&](const std::string& key) {
        if (key == "rtnprd" && !level.has_period) {
            level.has_period = true;
            level.period = r.value().as_text();
        } else if (key == "gstin" && !level.has_gstin) {
            level.has_gstin = true;
            level.gstin = r.value().as_text();
        } else if (key == "docdata" && !level.has_docdata) {
            level.has_docdata = true;
            each_member(r, [&](const std::string& inner) {
                if (inner == "b2b")
                    read_b2b(r, level.docdata);
                else
                    r.value();
            });
        } else if (key == "b2b") {
            read_b2b(r, level.direct);
        } else if (root && key == "data" && !root->has_data) {
            root->has_data = true;
            read_level(r, root->data, nullptr);
        } else {
            r.value();
        }
    });
}

// The first day of a return period "MMYYYY"; 0 when it is no such month.
int period_start(const std::string& period) {
    if (period.size() != 6) return 0;
    for (const char c : period)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    const int month = std::stoi(period.substr(0, 2)), year = std::stoi(period.substr(2));
    if (month < 1 || month > 12 || year < 1901 || year > 2999) return 0;
    return year * 10000 + month * 100 + 1;
}

// Refuses a statement that is not this company's: another GSTIN's, or a
// return period that is no month or lies before the books begin.
void check_statement(const Books& books, const std::string& gstin, const std::string& period) {
    const std::string own = trim(books.company.gstin);
    const std::string theirs = trim(gstin);
    if (!theirs.empty() && lower(theirs) != lower(own))
        throw std::runtime_error("This GSTR-2B is for GSTIN " + theirs + ", not for this company (" +
                                 (own.empty() ? std::string("no GSTIN given") : own) + ")");
    if (trim(period).empty()) return;
    const int start = period_start(trim(period));
    if (start == 0) throw std::runtime_error("The return period of this GSTR-2B (" + period + ") is not a month MMYYYY");
    if (month_end(start) < books.company.books_from)
        throw std::runtime_error("This GSTR-2B is for " + trim(period).substr(0, 2) + "-" + trim(period).substr(2) +
                                 ", before this company's books begin (" + date_text(books.company.books_from) + ")");
}

}  // namespace

int import_gstr2b(Books& books, std::string_view text) {
    if (books.rights_check) books.rights_check("import_data");
    if (text.size() >= 4 && text.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        throw std::runtime_error("This is a ZIP file: unpack it and choose the JSON inside");
    if (static_cast<std::int64_t>(text.size()) > kGstr2bMaxBytes)
        throw std::runtime_error("The file is larger than 256 MB");

    Root root;
    JsonReader reader(text);
    read_level(reader, root.top, &root);
    if (reader.skip_ws() != reader.end) json_fail("trailing data");
    const B2bList& list = root.source().b2b();
    if (!list.array) throw std::runtime_error("This is not a GSTR-2B JSON (no b2b invoices)");
    const std::string& period = root.period();
    check_statement(books, root.gstin(), period);
    ensure_itc_2b(books);

    db::Transaction tx(books.db);
    if (!period.empty()) {
        db::Statement del(books.db, "DELETE FROM itc_2b WHERE period=?");
        del.bind_text(period);
        del.run();
    }
    db::Statement ins(books.db,
                      "INSERT INTO itc_2b(period,gstin,name,inv_no,inv_norm,date,value,taxable,igst,cgst,sgst,cess) "
                      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const InvoiceRow& row : list.rows) {
        const Supplier& s = list.suppliers[row.supplier];
        ins.bind_text(period).bind_text(s.gstin).bind_text(s.name).bind_text(row.inv_no);
        ins.bind_text(normalize_invoice_no(row.inv_no)).bind_int(row.date).bind_int(row.value);
        ins.bind_int(row.taxable).bind_int(row.igst).bind_int(row.cgst).bind_int(row.sgst).bind_int(row.cess);
        ins.run();
    }
    const int count = static_cast<int>(list.rows.size());
    // Inside the savepoint: the history never claims an import that was undone.
    books.log_history("GSTR-2B", "Imported", period, std::to_string(count) + " invoices");
    tx.commit();
    return count;
}

std::vector<Gstr2bRow> itc_2b_rows(Books& books, const std::string& period) {
    ensure_itc_2b(books);
    const std::string columns = "SELECT period,gstin,name,inv_no,date,value,taxable,igst,cgst,sgst,cess FROM itc_2b";
    db::Statement st(books.db, period.empty() ? columns + " ORDER BY date" : columns + " WHERE period=? ORDER BY date");
    if (!period.empty()) st.bind_text(period);
    std::vector<Gstr2bRow> out;
    while (st.step()) {
        Gstr2bRow r;
        r.period = db::column_text(st, 0);
        r.gstin = db::column_text(st, 1);
        r.name = db::column_text(st, 2);
        r.inv_no = db::column_text(st, 3);
        r.date = sqlite3_column_int(st, 4);
        std::int64_t* amounts[] = {&r.value, &r.taxable, &r.igst, &r.cgst, &r.sgst, &r.cess};
        for (int i = 0; i < 6; ++i) *amounts[i] = sqlite3_column_int64(st, 5 + i);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace gst
