// Opening a company and loading its masters into memory.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "books/books.h"
#include "books/schema.h"
#include "books/text_util.h"
#include "foundation/numbers.h"

namespace {

// Column readers of the current row.
std::string txt(const db::Statement& st, int i) { return db::column_text(st, i); }
// SQLite gives 0 for a NULL column here, so a column selected without COALESCE, such as parent or
// opening, loads as 0 and not as an error.
std::int64_t i64(const db::Statement& st, int i) { return sqlite3_column_int64(st, i); }
// Read as 64 bits and then narrowed, so only values within the range of int survive intact; the
// callers use it for dates, widths, counts and sort keys.
int i32(const db::Statement& st, int i) { return static_cast<int>(sqlite3_column_int64(st, i)); }
double dbl(const db::Statement& st, int i) { return sqlite3_column_double(st, i); }
// Every value other than 0 counts as true. NULL reads as 0 and so as false, unless the query
// replaces it first.
bool flag(const db::Statement& st, int i) { return sqlite3_column_int64(st, i) != 0; }

// The tables every company database has had since its first layout.
const char* const kCompanyTablesSql =
    "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN ('meta','groups','ledgers','vtypes',"
    "'vouchers')";
// Must equal the number of names in the IN list above: a table added there without raising this
// would make every file fail the check.
constexpr int kCompanyTableCount = 5;

// Opening a company does its own work in seconds even on large books; a step
// that runs longer is working on something it should not (the user may also
// stop it with Esc before then).
constexpr std::chrono::seconds kOpenTimeLimit{60};

// Never returns. The callers rely on that and go straight on to code that is valid only for a file
// that passed.
void not_company(const std::string& path) { throw std::runtime_error(path + " is not a company database"); }

}  // namespace

// Returns only when the file passes every stage and throws otherwise. The stages go from cheap to
// deep: kind of file, first bytes, pending journal, table names, then the reasons
// company_file_refusal finds. The order matters, since each stage relies on the one before it:
// SQLite opens the file only once the header matches, and the tables are counted only after an
// unfinished change is rolled back.
void check_company_file(const std::string& path) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    // status follows symbolic links, so a link to a regular file passes while a folder or a device
    // does not. The error_code form keeps a failed lookup from throwing its own exception, and
    // every case ends in the same message.
    if (ec || !std::filesystem::is_regular_file(st)) throw std::runtime_error("cannot open " + path);

    // An SQLite file begins with this header; an empty file or any other bytes
    // are refused before SQLite is asked to touch them.
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[16] = {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        in.read(head, sizeof head);
        // A file shorter than 16 bytes sets the stream's fail state without throwing, so the count
        // of bytes read is what tells: an empty file gives 0 and is refused here.
        if (in.gcount() != static_cast<std::streamsize>(sizeof head)) not_company(path);
    }
    // All 16 bytes are compared, the closing zero included, which is why kHeader is an array of
    // characters and not a string literal compared as text.
    if (!std::equal(head, head + sizeof head, kHeader)) not_company(path);

    // A journal beside the file is a change that never finished: SQLite rolls
    // it back at the first read, which needs a connection that may write. Only
    // the file's header is read there, so none of its SQL runs; the check below
    // then sees the file as it was before that change, not half written.
    if (std::filesystem::exists(path + "-journal", ec)) {
        // Opened without SQLITE_OPEN_CREATE, so this can't make a new database if the file
        // vanishes in between. The connection is a raw one, used for this single read and closed
        // before the read-only connection below opens.
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(h, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        // Closed on failure too, because sqlite3_open_v2 usually hands back a handle even when it
        // reports an error; closing a null handle does nothing.
        sqlite3_close_v2(h);
    }

    // Read the schema without changing anything in or beside the file, and
    // without running any of its SQL.
    db::Database conn;
    conn.open_read_only(path);
    // -1 is a value COUNT can't give, so a query that fails, for example on a file with a good
    // header and a damaged body, ends in the same refusal as a wrong count.
    std::int64_t count = -1;
    try {
        count = db::query_int(conn, kCompanyTablesSql);
    } catch (const std::runtime_error&) {
        count = -1;
    }
    // Table names are unique within a database, so the count reaches 5 only when all five exist.
    // With vtypes missing it is 4 and the file is refused; further tables don't matter, as the
    // query counts only the listed names.
    if (count != kCompanyTableCount) not_company(path);
    // An empty answer means no objection; otherwise the text itself becomes the message of the
    // exception.
    const std::string refusal = company_file_refusal(conn.handle());
    if (!refusal.empty()) throw std::runtime_error(refusal);
}

// Tests the file, the side files SQLite may keep next to it, and the folder. Write permission on
// the database alone is not enough, because SQLite creates and deletes its journal in the same
// folder during a change.
bool company_file_writable(const std::string& path) {
    if (::access(path.c_str(), W_OK) != 0) return false;
    for (const char* beside : {"-wal", "-shm", "-journal"}) {
        const std::string p = path + beside;
        // A side file that doesn't exist is no obstacle; one that exists but can't be written
        // makes the whole company read-only.
        if (::access(p.c_str(), F_OK) == 0 && ::access(p.c_str(), W_OK) != 0) return false;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "books.db" has an empty parent path, and access on an empty path fails,
    // so the current folder is tested in its place.
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK) == 0;
}

// The steps depend on their order: the file is checked before the main connection opens, the
// structure is brought up to date before settings are read, and the masters load last, when the
// defaults and the working date are in place. Every failure leaves by exception.
void Books::open_company(const std::string& path) {
    check_company_file(path);
    read_only = !company_file_writable(path);
    if (read_only)
        db.open_read_only(path);
    else
        db.open(path);
    // Lives until the end of the function, so one limit of 60 seconds spans the migration, the
    // seeding and the loading of the masters together, not each of them.
    db::TimeLimit bound(db, kOpenTimeLimit);
    // The file may come from elsewhere: its triggers and views must not call
    // functions that are unsafe outside the program's own SQL.
    exec_sql(db, "PRAGMA trusted_schema=OFF");
    // Reports walk years of stock and ledger lines; reading the file through a
    // memory map saves copying every page (the stock summary of a
    // million-voucher company ran about three times faster). Writes still go
    // through the journal as before.
    exec_sql(db, "PRAGMA mmap_size=1073741824");
    // Must come before the reads below: load_masters names its columns one by one, and SQLite
    // refuses a whole query if one of them doesn't exist. A read-only file can't be migrated, so
    // it goes on only if its data version is already at least the current one.
    if (!read_only) {
        migrate_schema();
    } else if (data_version() < current_data_version) {
        // Closed before the throw so that the connection to the refused file doesn't stay open.
        // db_path and the company details are not yet set at this point.
        db.close();
        throw std::runtime_error(
            "This company is in an older data structure and its file is read-only (a read-only disk or a folder "
            "without write permission), so it cannot be brought up to date: copy the company to a folder you can "
            "write to and open it there");
    }
    db_path = path;
    company.db_path = path;

    CompanyInfo& c = company;
    c.name = get_meta("name");
    c.mailing = get_meta("mailing");
    c.address = get_meta("address");
    c.state = get_meta("state");
    c.country = get_meta("country");
    c.pin = get_meta("pin");
    c.phone = get_meta("phone");
    c.email = get_meta("email");
    c.gstin = get_meta("gstin");
    c.pan = get_meta("pan");
    c.fy_from = bk::leading_int(get_meta("fy_from", "20260401"));
    c.books_from = bk::leading_int(get_meta("books_from", "20260401"));
    // Settings are stored as text, and only exactly "1" turns this on; a stored "yes" or "true"
    // reads as off.
    c.f_inventory = get_meta("f_inventory", "1") == "1";
    c.gst_reg_type = get_meta("gst_reg_type", "Regular");
    c.gst_period = get_meta("gst_period", "Monthly");
    c.gst_from = bk::leading_int(get_meta("gst_from", "0"));
    c.tan = get_meta("tan");
    c.cin = get_meta("cin");
    c.gst_reg_hist = get_meta("gst_reg_hist");
    c.gst_comp_rate = parse_double(get_meta("gst_comp_rate", "1"));
    c.proprietor = get_meta("proprietor");
    c.city = get_meta("city");
    c.branch = get_meta("branch");
    c.business_id = get_meta("business_id");

    // The company number is the name of the folder that holds books.db.
    const std::string folder = std::filesystem::path(path).parent_path().filename().string();
    // A path ending in "10001/books.db" gives the folder "10001". A path with no folder part
    // leaves the number as it was.
    if (!folder.empty()) c.number = bk::folder_number(folder);

    // Seeding comes before load_masters so that records it adds are in the lists read below. It is
    // skipped for a read-only file.
    if (!read_only) seed_defaults();

    // Three sources are tried in turn, with 0 meaning none: the stored date, the latest voucher
    // date, and the start of the books. With no stored date and a last voucher dated 20260715, the
    // working date is 20260715. Without vouchers MAX gives NULL, COALESCE turns that into 0, and
    // books_from is used.
    working_date = bk::leading_int(get_meta("today", "0"));
    if (working_date == 0)
        working_date = static_cast<int>(db::query_int(db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    if (working_date == 0) working_date = c.books_from;

    // Numbers worked out for the previous company mean nothing here.
    count_voucher_touches();
    load_masters();
}

// Rebuilds every master list and its indexes from the database. It runs at opening, after a single
// save and at the end of a master batch, so pointers, references and positions taken from the
// lists earlier are no longer valid afterwards. The indexes hold positions in the lists, so a list
// must not be sorted or have records removed without building its indexes again.
void Books::load_masters() {
    masters_changed();
    groups.clear();
    ledgers.clear();
    vtypes.clear();
    units.clear();
    stock_groups.clear();
    stock_cats.clear();
    godowns.clear();
    items.clear();
    cost_centres.clear();
    dims.clear();
    dim_openings.clear();
    // Emptied together with the lists: a key left over would lead to a position that now holds
    // another record or lies past the end.
    for (NameIndex* ix : {&group_names, &ledger_names, &vtype_names, &item_names, &unit_symbols, &godown_names,
                          &stock_group_names, &cost_centre_names})
        ix->clear();
    for (IdIndex* ix : {&group_ids, &ledger_ids, &item_ids, &godown_ids, &cost_centre_ids, &vtype_ids}) ix->clear();
    ledger_names_at.clear();

    {
        // Here and in the blocks below, the column numbers follow the order of the SELECT list. A
        // column added in the middle shifts all those after it, so a new one is best put at the
        // end.
        db::Statement st(db,
                         "SELECT id,name,COALESCE(alias,''),parent,nature,gross,reserved,subledger,sortkey "
                         "FROM groups ORDER BY sortkey,name");
        while (st.step()) {
            Group g;
            g.id = i64(st, 0);
            g.name = txt(st, 1);
            g.alias = txt(st, 2);
            g.parent = i64(st, 3);
            const std::string nature = txt(st, 4);
            // Only the first character is kept, and empty text gives '\0', which avoids indexing
            // into an empty string.
            g.nature = nature.empty() ? '\0' : nature[0];
            g.gross = flag(st, 5);
            g.reserved = flag(st, 6);
            g.subledger = flag(st, 7);
            g.sortkey = i32(st, 8);
            groups.push_back(std::move(g));
        }
    }
    {
        db::Statement st(
            db,
            "SELECT id,name,COALESCE(alias,''),grp,opening,billwise,credit_days,cost_centres,interest,int_rate,"
            "inventory,roundoff,reserved,COALESCE(address,''),COALESCE(state,''),COALESCE(gstin,''),"
            "COALESCE(pan,''),COALESCE(reg_type,''),COALESCE(hsn,''),COALESCE(tax_type,''),COALESCE(duty_head,''),"
            "COALESCE(payhead_type,''),COALESCE(payhead_calc,''),COALESCE(bank_acno,''),COALESCE(ifsc,''),"
            "COALESCE(phone,''),COALESCE(email,''),gst_applicable,gst_rate,duty_rate,COALESCE(dep_on,0),"
            "COALESCE(dep_rate,0),COALESCE(dep_method,'WDV'),COALESCE(dep_half,1),COALESCE(gst_hist,''),"
            "COALESCE(eco_gstin,''),COALESCE(cess_type,''),COALESCE(cess_unit,0),COALESCE(upi,'') "
            "FROM ledgers ORDER BY name");
        // Ten thousand ledgers are megabytes of records: room for all of them
        // at once, instead of moving every record at each growth of the list.
        ledgers.reserve(static_cast<std::size_t>(db::query_int(db, "SELECT COUNT(*) FROM ledgers")));
        while (st.step()) {
            Ledger l;
            l.id = i64(st, 0);
            l.name = txt(st, 1);
            l.alias = txt(st, 2);
            l.grp = i64(st, 3);
            // Amounts are read as whole numbers and rates as doubles, so an opening balance passes
            // through without rounding.
            l.opening = i64(st, 4);
            l.billwise = flag(st, 5);
            l.credit_days = i32(st, 6);
            l.cost_centres = flag(st, 7);
            l.interest = flag(st, 8);
            l.int_rate = dbl(st, 9);
            l.inventory = flag(st, 10);
            l.roundoff = flag(st, 11);
            l.reserved = flag(st, 12);
            l.address = txt(st, 13);
            l.state = txt(st, 14);
            l.gstin = txt(st, 15);
            l.pan = txt(st, 16);
            l.reg_type = txt(st, 17);
            l.hsn = txt(st, 18);
            l.tax_type = txt(st, 19);
            l.duty_head = txt(st, 20);
            l.payhead_type = txt(st, 21);
            l.payhead_calc = txt(st, 22);
            l.bank_acno = txt(st, 23);
            l.ifsc = txt(st, 24);
            l.phone = txt(st, 25);
            l.email = txt(st, 26);
            l.gst_applicable = flag(st, 27);
            l.gst_rate = dbl(st, 28);
            l.duty_rate = dbl(st, 29);
            l.dep_on = flag(st, 30);
            l.dep_rate = dbl(st, 31);
            l.dep_method = txt(st, 32);
            // COALESCE in the query replaces only NULL; a stored empty string gets past it and
            // receives the same default here.
            if (l.dep_method.empty()) l.dep_method = "WDV";
            // NULL counts as 1 in the query, so a row without a value has this switched on,
            // whereas a NULL dep_on is off.
            l.dep_half = flag(st, 33);
            l.gst_hist = txt(st, 34);
            l.eco_gstin = txt(st, 35);
            l.cess_type = txt(st, 36);
            l.cess_unit = dbl(st, 37);
            l.upi = txt(st, 38);
            ledgers.push_back(std::move(l));
        }
    }
    {
        db::Statement st(db,
                         "SELECT id,name,base,COALESCE(abbr,''),COALESCE(numbering,'Automatic'),COALESCE(prefix,''),"
                         "COALESCE(suffix,''),width,start,prevent_dup,active,effective_date,common_narr,narr_each,"
                         "print_after,single_entry,COALESCE(inv_mode,''),COALESCE(tax_igst,''),COALESCE(tax_cgst,''),"
                         "COALESCE(tax_sgst,''),COALESCE(tax_round,'') FROM vtypes ORDER BY name");
        while (st.step()) {
            VoucherType v;
            v.id = i64(st, 0);
            v.name = txt(st, 1);
            v.base = txt(st, 2);
            v.abbr = txt(st, 3);
            v.numbering = txt(st, 4);
            v.prefix = txt(st, 5);
            v.suffix = txt(st, 6);
            v.width = i32(st, 7);
            v.start = i32(st, 8);
            v.prevent_dup = flag(st, 9);
            v.active = flag(st, 10);
            v.effective_date = flag(st, 11);
            v.common_narr = flag(st, 12);
            v.narr_each = flag(st, 13);
            v.print_after = flag(st, 14);
            v.single_entry = flag(st, 15);
            v.inv_mode = txt(st, 16);
            v.tax_igst = txt(st, 17);
            v.tax_cgst = txt(st, 18);
            v.tax_sgst = txt(st, 19);
            v.tax_round = txt(st, 20);
            vtypes.push_back(std::move(v));
        }
    }
    {
        db::Statement st(db, "SELECT id,symbol,COALESCE(formal,''),decimals,COALESCE(uqc,'') FROM units ORDER BY symbol");
        while (st.step()) {
            Unit u;
            u.id = i64(st, 0);
            u.symbol = txt(st, 1);
            u.formal = txt(st, 2);
            u.decimals = i32(st, 3);
            u.uqc = txt(st, 4);
            units.push_back(std::move(u));
        }
    }
    {
        // Stock groups get a name index below but no id index, and units likewise only one by
        // symbol; that is why the master batch finds the position of either by scanning the list
        // for its id.
        db::Statement st(db, "SELECT id,name,parent,addable FROM stock_groups ORDER BY name");
        while (st.step()) {
            StockGroup g;
            g.id = i64(st, 0);
            g.name = txt(st, 1);
            g.parent = i64(st, 2);
            g.addable = flag(st, 3);
            stock_groups.push_back(std::move(g));
        }
    }
    {
        // No index is built for this list, so finding a category by name or id means walking it.
        db::Statement st(db, "SELECT id,name,parent FROM stock_cats ORDER BY name");
        while (st.step()) {
            StockCategory c;
            c.id = i64(st, 0);
            c.name = txt(st, 1);
            c.parent = i64(st, 2);
            stock_cats.push_back(std::move(c));
        }
    }
    {
        db::Statement st(db,
                         "SELECT id,name,parent,COALESCE(address,''),COALESCE(branch,0),COALESCE(tender,0) "
                         "FROM godowns ORDER BY name");
        while (st.step()) {
            Godown g;
            g.id = i64(st, 0);
            g.name = txt(st, 1);
            g.parent = i64(st, 2);
            g.address = txt(st, 3);
            g.branch = i64(st, 4);
            g.tender = i64(st, 5);
            godowns.push_back(std::move(g));
        }
    }
    {
        // Dimensions of all kinds share one table and one run of ids. Sorting by dkind first keeps
        // those of a kind together, by name within it.
        db::Statement st(db,
                         "SELECT id,dkind,name,COALESCE(code,''),COALESCE(address,''),COALESCE(state,''),"
                         "COALESCE(phone,''),COALESCE(tender_no,''),COALESCE(client,''),COALESCE(site,''),"
                         "COALESCE(status,''),COALESCE(notes,''),branch,value,deposit,start,end_d "
                         "FROM dims ORDER BY dkind,name");
        while (st.step()) {
            Dim d;
            d.id = i64(st, 0);
            d.dkind = txt(st, 1);
            d.name = txt(st, 2);
            d.code = txt(st, 3);
            d.address = txt(st, 4);
            d.state = txt(st, 5);
            d.phone = txt(st, 6);
            d.tender_no = txt(st, 7);
            d.client = txt(st, 8);
            d.site = txt(st, 9);
            d.status = txt(st, 10);
            d.notes = txt(st, 11);
            d.branch = i64(st, 12);
            d.value = i64(st, 13);
            d.deposit = i64(st, 14);
            d.start = i32(st, 15);
            d.end_d = i32(st, 16);
            dims.push_back(std::move(d));
        }
    }
    {
        // Several rows for the same ledger and dimension are added up: amounts of 500 and 250
        // become one entry of 750. A pair without rows has no entry at all.
        db::Statement st(db, "SELECT ledger,dim,SUM(amount) FROM dim_openings GROUP BY ledger,dim");
        while (st.step()) dim_openings[{i64(st, 0), i64(st, 1)}] = i64(st, 2);
    }
    // A place since removed leaves the whole company, but a login kept to
    // a place stays in it.
    if (working_branch > 0 && !dim_by_id(working_branch)) working_branch = scope_branch;
    if (working_tender > 0 && !dim_by_id(working_tender)) working_tender = scope_tender;
    {
        db::Statement st(db,
                         "SELECT id,name,COALESCE(alias,''),grp,unit,COALESCE(hsn,''),COALESCE(valuation,'Avg. Cost'),"
                         "COALESCE(part_no,''),gst_rate,std_rate,reorder,batches,expiry,COALESCE(gst_hist,''),"
                         "COALESCE(kind,'Goods'),COALESCE(category,''),COALESCE(cess_rate,0),COALESCE(cess_qty,0),"
                         "COALESCE(gst_app,1) FROM items ORDER BY name");
        while (st.step()) {
            StockItem it;
            it.id = i64(st, 0);
            it.name = txt(st, 1);
            it.alias = txt(st, 2);
            it.grp = i64(st, 3);
            it.unit = i64(st, 4);
            it.hsn = txt(st, 5);
            it.valuation = txt(st, 6);
            it.part_no = txt(st, 7);
            it.gst_rate = dbl(st, 8);
            it.std_rate = dbl(st, 9);
            it.reorder = dbl(st, 10);
            it.batches = flag(st, 11);
            it.expiry = flag(st, 12);
            it.gst_hist = txt(st, 13);
            it.kind = txt(st, 14);
            // As with dep_method, this catches a stored empty string, which COALESCE lets through.
            if (it.kind.empty()) it.kind = "Goods";
            it.category = txt(st, 15);
            it.cess_rate = dbl(st, 16);
            it.cess_qty = dbl(st, 17);
            // A NULL gst_app is read as 1, so it has to be stored as 0 to be off.
            it.gst_app = flag(st, 18);
            items.push_back(std::move(it));
        }
    }
    {
        // Employees and ordinary cost centres come from the same table, told apart by the employee
        // flag. Joining and birth dates have no default in the query, so a missing one loads as 0.
        db::Statement st(db,
                         "SELECT id,name,parent,employee,joining,dob,COALESCE(designation,''),COALESCE(emp_no,''),"
                         "COALESCE(gender,''),COALESCE(pan,''),COALESCE(aadhaar,''),COALESCE(uan,''),COALESCE(pf,''),"
                         "COALESCE(esi,''),COALESCE(bank,''),COALESCE(phone,''),COALESCE(email,''),"
                         "COALESCE(address,'') FROM cost_centres ORDER BY name");
        while (st.step()) {
            CostCentre c;
            c.id = i64(st, 0);
            c.name = txt(st, 1);
            c.parent = i64(st, 2);
            c.employee = flag(st, 3);
            c.joining = i32(st, 4);
            c.dob = i32(st, 5);
            c.designation = txt(st, 6);
            c.emp_no = txt(st, 7);
            c.gender = txt(st, 8);
            c.pan = txt(st, 9);
            c.aadhaar = txt(st, 10);
            c.uan = txt(st, 11);
            c.pf = txt(st, 12);
            c.esi = txt(st, 13);
            c.bank = txt(st, 14);
            c.phone = txt(st, 15);
            c.email = txt(st, 16);
            c.address = txt(st, 17);
            cost_centres.push_back(std::move(c));
        }
    }

    // Name indexes: of two records with one key the later is found.
    auto index_names = [](NameIndex& ix, const auto& list) {
        // Assignment through [] overwrites, which is what lets the later record win. "Cash" and
        // "CASH" both become the key "cash", and the one further down the list is found.
        for (std::size_t i = 0; i < list.size(); ++i) ix[bk::ascii_lower(list[i].name)] = i;
    };
    index_names(group_names, groups);
    index_names(ledger_names, ledgers);
    index_names(vtype_names, vtypes);
    index_names(item_names, items);
    index_names(godown_names, godowns);
    index_names(stock_group_names, stock_groups);
    index_names(cost_centre_names, cost_centres);

    auto index_ids = [](IdIndex& ix, const auto& list) {
        // The final size is known, so room is made once instead of rehashing as the index grows.
        ix.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) ix[list[i].id] = i;
    };
    index_ids(group_ids, groups);
    index_ids(ledger_ids, ledgers);
    index_ids(item_ids, items);
    index_ids(godown_ids, godowns);
    index_ids(cost_centre_ids, cost_centres);
    index_ids(vtype_ids, vtypes);
    // The flat name table, kept only where the ids leave few gaps.
    std::int64_t top_id = -1;
    // One negative id rules the table out, because it would turn into a huge position when cast to
    // an unsigned size.
    bool ids_fit = true;
    for (const Ledger& l : ledgers) {
        ids_fit = ids_fit && l.id >= 0;
        top_id = std::max(top_id, l.id);
    }
    // Limits the table to about four slots per ledger plus a fixed allowance. With 100 ledgers the
    // bound is 1424: a highest id of 1423 gives a table of 1424 names, while one of 5000 gives
    // none. An empty ledger list leaves top_id at -1 and stops at the second test, before the
    // cast. When no table is made, ledger_names_at stays empty from the clearing above.
    if (ids_fit && top_id >= 0 && static_cast<std::uint64_t>(top_id) < 4 * ledgers.size() + 1024) {
        // The id itself is the position, hence one slot more than the highest id; ids that no
        // ledger has keep an empty name.
        ledger_names_at.resize(static_cast<std::size_t>(top_id) + 1);
        for (const Ledger& l : ledgers) ledger_names_at[static_cast<std::size_t>(l.id)] = l.name;
    }

    // Units are keyed by symbol and not by name, so the helper above doesn't fit. As there, the
    // later of two equal symbols is found.
    for (std::size_t i = 0; i < units.size(); ++i) unit_symbols[bk::ascii_lower(units[i].symbol)] = i;

    // Aliases never displace a name, and an earlier alias keeps its key.
    auto index_aliases = [](NameIndex& ix, const auto& list) {
        // emplace adds a key only when it is absent, the opposite of the assignment used for
        // names. If one ledger is named "Cash" and another has the alias "cash", the key still
        // leads to the first; the second is then found by its name only.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!list[i].alias.empty()) ix.emplace(bk::ascii_lower(list[i].alias), i);
    };
    // Must run after the names of the same list are indexed: with the aliases first, a name would
    // overwrite an alias rather than the alias giving way, and an alias shared by two records
    // could end up differently. The master batch follows the same rule when it puts in a single
    // record.
    index_aliases(ledger_names, ledgers);
    index_aliases(group_names, groups);
    index_aliases(item_names, items);
}
