// The query plans of the program's own statements on a filled company: a
// trace on the connection catches every statement that the report builders,
// the voucher saves, alterations, cancels and deletes, the master deletes and
// the look-ups run (and the bodies of the triggers they fire); each is then
// explained. A full scan of vouchers, entries or item lines fails unless it
// is allowed below with its reason, and every index the company holds must
// serve some plan or a reference.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "books/sales_saver.h"
#include "reports/report.h"
#include "tests/reports/fixture.h"
#include "tests/support/test_support.h"

namespace {

// ---- Catching the statements ----

struct SeenStatements {
    std::set<std::string> sql;       // as prepared, with their ? parameters
    std::set<std::string> triggers;  // the triggers that ran
};

int note_statement(unsigned type, void* context, void* stmt, void* text) {
    if (type != SQLITE_TRACE_STMT) return 0;
    auto* seen = static_cast<SeenStatements*>(context);
    const char* x = static_cast<const char*>(text);
    if (std::strncmp(x, "-- ", 3) == 0) {
        // A trigger's run: "-- TRIGGER name".
        std::string name = x + 3;
        const std::size_t space = name.rfind(' ');
        if (space != std::string::npos) name = name.substr(space + 1);
        seen->triggers.insert(name);
    } else if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))) {
        seen->sql.insert(sql);
    }
    return 0;
}

// Holds the trace on the connection while it lives.
struct PlanTrace {
    sqlite3* handle;
    SeenStatements& seen;
    PlanTrace(sqlite3* h, SeenStatements& s) : handle(h), seen(s) {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, note_statement, &seen);
    }
    ~PlanTrace() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    PlanTrace(const PlanTrace&) = delete;
    PlanTrace& operator=(const PlanTrace&) = delete;
};

// The statements of a trigger's body, with its OLD and NEW columns made
// parameters so that each can be explained on its own.
std::vector<std::string> trigger_statements(db::Database& d, const std::string& trigger) {
    db::Statement st(d, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name=?");
    st.bind_text(trigger);
    if (!st.step()) return {};
    const std::string sql = db::column_text(st, 0);
    static const std::regex begin_word(R"(\bBEGIN\b)", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(sql, m, begin_word)) return {};
    std::string body = sql.substr(static_cast<std::size_t>(m.position(0) + m.length(0)));
    const std::size_t end = body.rfind("END");
    if (end != std::string::npos) body = body.substr(0, end);
    static const std::regex row_column(R"(\b(old|new)\.\w+)", std::regex::icase);
    body = std::regex_replace(body, row_column, "?");
    std::vector<std::string> out;
    const char* tail = body.c_str();
    while (tail && *tail) {
        sqlite3_stmt* one = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(d.handle(), tail, -1, &one, &next) != SQLITE_OK) {
            ADD_FAILURE() << "trigger " << trigger << ": " << sqlite3_errmsg(d.handle()) << " in " << tail;
            sqlite3_finalize(one);
            break;
        }
        if (one) out.emplace_back(sqlite3_sql(one));
        sqlite3_finalize(one);
        tail = next;
    }
    return out;
}

// ---- Explaining them ----

struct Plan {
    std::vector<std::string> details;
    bool explained = false;
    std::string error;
};

Plan explain(db::Database& d, const std::string& sql) {
    Plan p;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) {
        p.error = sqlite3_errmsg(d.handle());
        sqlite3_finalize(st);
        return p;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        p.details.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    p.explained = true;
    return p;
}

bool reads_or_writes_rows(const std::string& sql) {
    static const std::regex first_word(R"(^\s*(SELECT|INSERT|UPDATE|DELETE|WITH|REPLACE)\b)", std::regex::icase);
    return std::regex_search(sql, first_word);
}

// The names the statement gives vouchers, entries and inv (the tables
// themselves and their aliases), as a plan's SCAN lines name them.
std::set<std::string> big_table_names(const std::string& sql) {
    std::set<std::string> out = {"vouchers", "entries", "inv"};
    static const std::regex named(R"(\b(vouchers|entries|inv)\s+(AS\s+)?([A-Za-z_]\w*))", std::regex::icase);
    static const std::set<std::string> not_alias = {"where", "join", "left", "inner", "cross", "on", "using", "group",
                                                    "order", "limit", "indexed", "not", "natural", "set", "values",
                                                    "union", "select", "default", "as", "having", "window"};
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), named); it != std::sregex_iterator(); ++it) {
        std::string alias = (*it)[3];
        std::string lower = alias;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!not_alias.count(lower)) out.insert(alias);
    }
    return out;
}

// The full scan of vouchers, entries or item lines in the plan (the table's
// own rows or all of an index of it), or "".
std::string full_scan(const std::string& sql, const Plan& p) {
    // A scan through an index reads every row too.
    static const std::regex scan(R"(^SCAN (\w+)( USING .*)?$)");
    const std::set<std::string> names = big_table_names(sql);
    for (const std::string& line : p.details) {
        std::smatch m;
        if (std::regex_match(line, m, scan) && names.count(m[1])) return line;
    }
    return {};
}

// A statement asking for the MIN or MAX of the row id under equalities takes
// one step only through an index of exactly the equality's columns (its
// entries then run in id order); a longer index reads every row that
// matches. The search that reads them all, or "".
std::string min_max_read_in_full(const std::string& sql, const Plan& p,
                                 const std::map<std::string, std::size_t>& columns) {
    static const std::regex min_max(R"(^\s*SELECT\s+(COALESCE\()?(MIN|MAX)\((\w+\.)?(id|rowid)\))",
                                    std::regex::icase);
    static const std::regex search(R"(^SEARCH \w+ USING (COVERING )?INDEX (\w+) \(([^)]*)\)$)");
    if (!std::regex_search(sql, min_max)) return {};
    for (const std::string& line : p.details) {
        std::smatch m;
        if (!std::regex_match(line, m, search)) continue;
        const std::string terms = m[3];
        std::size_t n = 1;
        for (std::size_t at = terms.find(" AND "); at != std::string::npos; at = terms.find(" AND ", at + 1)) ++n;
        const auto it = columns.find(m[2]);
        if (terms.find('>') == std::string::npos && terms.find('<') == std::string::npos && it != columns.end() &&
            it->second > n)
            return line;
    }
    return {};
}

void note_indexes(const Plan& p, std::set<std::string>& used) {
    static const std::regex uses(R"(USING (COVERING )?INDEX (\w+))");
    for (const std::string& line : p.details)
        for (auto it = std::sregex_iterator(line.begin(), line.end(), uses); it != std::sregex_iterator(); ++it)
            used.insert((*it)[2]);
}

// Statements that read every row by design, with the reason.
struct AllowedScan {
    const char* sql;
    const char* reason;
};
const std::vector<AllowedScan>& allowed_scans() {
    static const std::vector<AllowedScan> list = {
        {"SELECT COUNT(*) FROM inv WHERE godown=?",
         "a location is deleted rarely: one pass over the item lines then, rather than an index that every item "
         "line saved must keep"},
        {"SELECT COUNT(*) FROM vouchers WHERE ?1 IN (branch, tender)",
         "a branch or tender is deleted rarely: one pass over the vouchers then, rather than two indexes that every "
         "voucher saved must keep"},
    };
    return list;
}

const AllowedScan* allowed_scan(const std::string& sql) {
    for (const AllowedScan& a : allowed_scans())
        if (sql == a.sql) return &a;
    return nullptr;
}

// Indexes that repeat the leading columns of a longer one and stay, with the
// reason.
bool needed_leading_part(const std::string& index) {
    static const std::map<std::string, std::string> list = {
        {"ix_v_type",
         "the next voucher number asks for the highest id of a voucher type: one step down (vtype, id), but every "
         "voucher of the type through ix_v_tn or ix_v_td"},
    };
    return list.count(index) > 0;
}

// ---- The indexes of the company ----

struct IndexShape {
    std::string name, table;
    bool unique = false, partial = false;
    std::vector<std::string> columns;
};

std::vector<IndexShape> index_shapes(db::Database& d) {
    std::vector<IndexShape> out;
    db::Statement st(d,
                     "SELECT m.name, m.tbl_name, l.\"unique\", l.partial FROM sqlite_master m JOIN "
                     "pragma_index_list(m.tbl_name) l ON l.name=m.name WHERE m.type='index' AND m.sql IS NOT NULL");
    while (st.step()) {
        IndexShape x;
        x.name = db::column_text(st, 0);
        x.table = db::column_text(st, 1);
        x.unique = sqlite3_column_int(st, 2) != 0;
        x.partial = sqlite3_column_int(st, 3) != 0;
        db::Statement cols(d, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        cols.bind_text(x.name);
        while (cols.step()) x.columns.push_back(db::column_text(cols, 0));
        out.push_back(std::move(x));
    }
    return out;
}

// "table.column" of every column that refers to another table's row.
std::set<std::string> referring_columns(db::Database& d) {
    std::set<std::string> out;
    db::Statement st(d,
                     "SELECT m.name, f.\"from\" FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                     "WHERE m.type='table'");
    while (st.step()) out.insert(db::column_text(st, 0) + "." + db::column_text(st, 1));
    return out;
}

// ---- The company and what runs on it ----

reports::RQuery query(const std::string& key, int from, int to, std::int64_t id = 0, const std::string& sub = {}) {
    reports::RQuery q;
    q.key = key;
    q.from = from;
    q.to = to;
    q.id = id;
    q.sub = sub;
    return q;
}


// Stock on top of the accounting fixture: two items valued differently,
// a second location, invoices with item lines over both years, an order and
// the note that follows it, and an entry shared among cost centres.
struct StockPart {
    std::int64_t fifo = 0, average = 0, store = 0, centre = 0, order = 0, note = 0;
};

StockPart add_stock(Books& b, const rt::Fixture& f) {
    StockPart s;
    StockItem a;
    a.name = "Steel Rod";
    a.valuation = "FIFO";
    s.fifo = b.save_item(a);
    StockItem c;
    c.name = "Copper Wire";
    c.valuation = "Avg. Cost";
    ItemOpening opening;
    opening.qty = 10;
    opening.rate = 50;
    opening.amount = 50000;
    s.average = b.save_item(c, std::vector<ItemOpening>{opening});
    Godown g;
    g.name = "Back Store";
    s.store = b.save_godown(g);
    CostCentre cc;
    cc.name = "Workshop";
    s.centre = b.save_cost_centre(cc);
    // An invoice of the party against the books ledger with the item lines
    // (the party's side carries the sign), or an order or note of lines only.
    auto invoice = [&](const char* type, int date, std::int64_t party, std::int64_t books_ledger,
                       std::int64_t party_amount, std::vector<InvLine> lines, std::vector<CcAlloc> cc) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        Entry p, l;
        p.ledger = party;
        p.amount = party_amount;
        l.ledger = books_ledger;
        l.amount = -party_amount;
        l.inv = std::move(lines);
        l.cc = std::move(cc);
        v.entries = {p, l};
        return b.save_voucher(v);
    };
    auto document = [&](const char* type, int date, const std::string& number, InvLine line) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = f.debtor;
        v.number = number;
        v.inv = {std::move(line)};
        return b.save_voucher(v);
    };
    for (int m = 0; m < 24; ++m) {
        const int date = (2026 + (m + 3) / 12) * 10000 + ((m + 3) % 12 + 1) * 100 + 7;
        invoice("Purchase", date, f.creditor, f.purchase, -300000,
                {bt::item_line(s.fifo, 10, 200000), bt::item_line(s.average, 5, 100000, s.store)},
                {CcAlloc{s.centre, 300000}});
        invoice("Sales", date + 2, f.debtor, f.sales, 250000,
                {bt::item_line(s.fifo, 6, 180000), bt::item_line(s.average, 2, 70000, s.store)}, {});
    }
    InvLine ordered = bt::item_line(s.fifo, 4, 120000);
    ordered.order_no = "SO-1";
    ordered.due = 20270530;
    s.order = document("Sales Order", 20270510, "SO-1", ordered);
    InvLine delivered = bt::item_line(s.fifo, 3, 90000);
    delivered.order_no = "SO-1";
    delivered.tracking_no = "DN-1";
    s.note = document("Delivery Note", 20270512, "DN-1", delivered);
    return s;
}

// Every report of the menu and of its drill-downs, over both years and
// within one month, plain and detailed, for all places and for a branch.
void run_reports(Books& b, const rt::Fixture& f, const StockPart& s, std::int64_t branch) {
    std::vector<reports::RQuery> list;
    for (const reports::MenuEntry& e : reports::report_menu()) {
        list.push_back(query(e.key, 20270401, 20280331, 0, e.sub));
        list.push_back(query(e.key, 20270501, 20270531, 0, e.sub));
    }
    const std::int64_t debtors = b.group_id_by_name("Sundry Debtors");
    for (const auto& [key, id] : std::vector<std::pair<std::string, std::int64_t>>{
             {"ledger", f.debtor}, {"ledger", f.cash}, {"lmonth", f.bank}, {"group", debtors}, {"item", s.fifo},
             {"item", s.average}, {"interest", f.debtor}, {"cc", s.centre}, {"godown", s.store}}) {
        list.push_back(query(key, 20270401, 20280331, id));
        list.push_back(query(key, 20270501, 20270531, id));
    }
    const std::size_t plain = list.size();
    for (std::size_t i = 0; i < plain; ++i) {
        reports::RQuery q = list[i];
        q.detailed = q.narr = q.invdet = q.running = true;
        q.c_open = q.c_trans = true;
        list.push_back(q);
        q = list[i];
        q.branch = branch;
        list.push_back(q);
    }
    for (const reports::RQuery& q : list) {
        SCOPED_TRACE(q.key + " " + q.sub);
        reports::forget_figures();
        try {
            reports::run_report(b, q);
        } catch (const std::runtime_error&) {
            // A report that refuses this query (no subject, a place it lacks)
            // has still shown its statements.
        }
    }
}

// The voucher saves, alterations, cancels and deletes, a batch of sales, the
// master deletes and the look-ups of the voucher screen.
void run_saves_and_lookups(Books& b, const rt::Fixture& f, const StockPart& s) {
    Voucher v = b.load_voucher(f.vouchers[3]);
    v.narration = "altered";
    b.save_voucher(v);
    Voucher sale = b.load_voucher(s.note);
    sale.id = 0;
    sale.number.clear();
    b.save_voucher(sale);
    b.cancel_voucher(f.vouchers[5]);
    b.delete_voucher(f.vouchers[6]);
    b.delete_voucher(s.order);
    std::vector<PlannedSale> batch(3);
    for (PlannedSale& p : batch) {
        p.voucher = b.load_voucher(f.vouchers[0]);
        p.voucher.id = 0;
        p.voucher.number.clear();
        for (Entry& e : p.voucher.entries)
            for (BillAlloc& bill : e.bills) bill.name += "-copy";
    }
    SalesSaver job(b, &batch);
    while (job.step(2)) {
    }
    b.renumber_vouchers(b.vtype_by_name("Sales")->id, "", "");

    b.ledger_use_count(f.rent);
    b.ledger_totals(f.debtor, 20270401, 20280331);
    b.pending_bills(f.debtor, 20280331);
    b.open_items(f.creditor, 20280331);
    b.pending_orders("Sales Order", f.debtor, 20280331);
    b.pending_tracking("Delivery Note", f.debtor, 20280331);
    b.voucher_register(20270401, 20280331, "Sales", 0, false);
    b.voucher_register(20270401, 20280331, "", f.debtor, false);
    b.stock_moves(s.fifo, 20280331);
    b.stock_qty(s.average, s.store, "", 20280331);
    b.stock_value(s.fifo, 20270401, 20280331);
    b.batch_balances(s.fifo, 0, 20280331);
    b.closing_stocks({20270331, 20280331});
    b.next_voucher_number(b.vtype_by_name("Sales")->id);

    Ledger unused;
    unused.name = "Unused Expense";
    unused.grp = b.group_id_by_name("Indirect Expenses");
    const std::int64_t gone = b.save_ledger(unused);
    b.delete_master("ledger", gone);
    StockItem spare;
    spare.name = "Spare Item";
    const std::int64_t spare_id = b.save_item(spare);
    b.delete_master("item", spare_id);
    Godown shed;
    shed.name = "Empty Shed";
    b.delete_master("godown", b.save_godown(shed));
    VoucherType type;
    type.name = "Counter Sale";
    type.base = "Sales";
    b.delete_master("vtype", b.save_vtype(type));
    CostCentre centre;
    centre.name = "Closed Unit";
    b.delete_master("cc", b.save_cost_centre(centre));
    Dim site;
    site.name = "Nashik";
    const std::int64_t site_id = b.save_dim(site);
    try {
        b.delete_master("dim", site_id);
    } catch (const std::runtime_error&) {
        // A new branch has its own location: refused after its vouchers were counted.
    }
}

class QueryPlans : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Books b;
};

TEST_F(QueryPlans, NoFullScanOfTheBigTablesAndEveryIndexServes) {
    std::filesystem::create_directories(dir.path() / "10001");
    const std::string path = (dir.path() / "10001" / "books.db").string();
    const rt::Fixture f = rt::build_fixture(b, path);
    const StockPart s = add_stock(b, f);
    // The statistics as a new company keeps them: its indexes and statistics
    // are made before it has any voucher, so the voucher tables have none.
    b.add_extra_indexes();
    exec_sql(b.db,
             "DELETE FROM sqlite_stat1 WHERE tbl IN ('vouchers','entries','inv','bills','cc_allocs','ledger_month',"
             "'history','sync_outbox','item_openings')");
    b.open_company(path);
    Dim branch;
    branch.name = "Pune";
    const std::int64_t branch_id = b.save_dim(branch);

    SeenStatements seen;
    {
        PlanTrace trace(b.db.handle(), seen);
        run_reports(b, f, s, branch_id);
        run_saves_and_lookups(b, f, s);
    }
    ASSERT_GT(seen.sql.size(), 100u);

    std::map<std::string, std::string> statements;  // text -> where it comes from
    for (const std::string& sql : seen.sql) statements.emplace(sql, "statement");
    for (const std::string& t : seen.triggers)
        for (const std::string& sql : trigger_statements(b.db, t)) statements.emplace(sql, "trigger " + t);

    const std::vector<IndexShape> indexes = index_shapes(b.db);
    std::map<std::string, std::size_t> index_columns;
    for (const IndexShape& x : indexes) index_columns[x.name] = x.columns.size();
    std::set<std::string> used;
    int explained = 0;
    for (const auto& [sql, origin] : statements) {
        if (!reads_or_writes_rows(sql)) continue;
        const Plan p = explain(b.db, sql);
        if (!p.explained) {
            // Statements over a temporary table that has gone since.
            EXPECT_NE(p.error.find("no such table: temp"), std::string::npos) << p.error << "\n" << sql;
            continue;
        }
        ++explained;
        note_indexes(p, used);
        // KP_PLAN_DUMP names a file that gets every statement and its plan,
        // to read by hand when an index is weighed.
        if (const char* dump = std::getenv("KP_PLAN_DUMP")) {
            std::ofstream out(dump, std::ios::app);
            out << origin << ": " << sql << "\n";
            for (const std::string& line : p.details) out << "    " << line << "\n";
        }
        const std::string min_max = min_max_read_in_full(sql, p, index_columns);
        if (!min_max.empty()) ADD_FAILURE() << min_max << " reads every match for the MIN or MAX in:\n" << sql;
        const std::string scan = full_scan(sql, p);
        if (scan.empty() || allowed_scan(sql)) continue;
        std::string plan;
        for (const std::string& line : p.details) plan += "\n  " + line;
        ADD_FAILURE() << scan << " in " << origin << ":\n" << sql << plan;
    }
    EXPECT_GT(explained, 100);

    // Every index serves: a plan above uses it, or it keeps values unique, or
    // it is the one SQLite finds the rows that refer to a deleted row by.
    const std::set<std::string> references = referring_columns(b.db);
    for (const IndexShape& x : indexes) {
        if (x.unique || x.partial) continue;
        for (const IndexShape& y : indexes)
            if (&x != &y && !y.partial && y.table == x.table && y.columns.size() > x.columns.size() &&
                std::equal(x.columns.begin(), x.columns.end(), y.columns.begin()) && !needed_leading_part(x.name))
                ADD_FAILURE() << "index " << x.name << " is the leading part of " << y.name;
        if (used.count(x.name) || references.count(x.table + "." + x.columns.front())) continue;
        ADD_FAILURE() << "index " << x.name << " on " << x.table << " serves no plan";
    }
    // A deleted voucher, entry, item or ledger finds the rows that refer to
    // it through an index (else each delete reads the whole table).
    for (const std::string& ref : references) {
        const bool small = ref == "item_openings.item" || ref == "budget_lines.budget" || ref == "dim_openings.ledger";
        if (small) continue;  // master tables of a few rows per master
        const bool served = std::any_of(indexes.begin(), indexes.end(), [&](const IndexShape& x) {
            return !x.partial && x.table + "." + x.columns.front() == ref;
        });
        EXPECT_TRUE(served) << "no index leads with " << ref;
    }
}

}  // namespace
