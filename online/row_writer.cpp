// The row writer of received documents: one INSERT or UPDATE built from the
// table's own column list, with every value bound as a parameter.
#include "online/row_writer.h"

#include <charconv>
#include <cstdlib>
#include <unordered_set>

#include <sqlite3.h>

#include "books/sync_log.h"
#include "foundation/db.h"
#include "online/docs.h"

namespace docsync {

namespace {

// A column name as an SQL identifier: in double quotes, inner quotes doubled.
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// One value to bind, in statement order.
struct Value {
    enum { Int, Text, Member } how;
    std::int64_t number = 0;
    const std::string* text = nullptr;
    const Json* member = nullptr;
};

void bind_member(db::Statement& st, const Json& v) {
    switch (v.type) {
    case Json::Bool: st.bind_int(v.flag ? 1 : 0); break;
    case Json::Number: {
        const std::string& t = v.text;
        if (t.find_first_of(".eE") == std::string::npos) {
            std::int64_t n = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
            if (ec == std::errc() && end == t.data() + t.size()) {
                st.bind_int(n);
                break;
            }
        }
        st.bind_double(std::strtod(t.c_str(), nullptr));
        break;
    }
    case Json::String: st.bind_text(v.text); break;
    default: st.bind_null(); break;
    }
}

// The columns of one statement and how each is bound.
struct Plan {
    std::vector<std::string> columns;  // names as the table reports them
    std::vector<Value> values;
};

// Adds the body members that name columns of the table and are not yet in
// the plan; references become row ids through the uid cache.
void add_members(Plan& plan, db::Database& database, UidMap& uids, const std::string& table, const Json& body,
                 const std::set<std::string>& leave_out) {
    const std::vector<std::string> cols = table_columns(database, table);
    std::unordered_set<std::string> known(cols.begin(), cols.end());
    std::unordered_set<std::string> taken(plan.columns.begin(), plan.columns.end());
    const auto& refs = ref_columns(table);
    for (const auto& [key, value] : body.members) {
        auto col = known.find(key);
        if (col == known.end() || *col == "id" || *col == "uid" || leave_out.count(*col) || taken.count(*col))
            continue;
        if (value.type == Json::Array || value.type == Json::Object) continue;
        const std::string& name = *col;  // from the table's own list
        taken.insert(name);
        plan.columns.push_back(name);
        auto ref = refs.find(name);
        if (ref != refs.end()) {
            std::int64_t id =
                value.type == Json::String ? uids.id_of(ref_table_for(ref->second, body), value.text) : 0;
            plan.values.push_back({Value::Int, id});
        } else {
            plan.values.push_back({Value::Member, 0, nullptr, &value});
        }
    }
}

void bind_plan(db::Statement& st, const Plan& plan) {
    for (const Value& v : plan.values) {
        if (v.how == Value::Int) st.bind_int(v.number);
        else if (v.how == Value::Text) st.bind_text(*v.text);
        else bind_member(st, *v.member);
    }
}

}  // namespace

std::int64_t write_synced_row(db::Database& database, UidMap& uids, const std::string& table, const Json& body,
                              const FixedColumns& fixed, const std::set<std::string>& leave_out,
                              const std::string& uid) {
    Plan plan;
    for (const auto& [name, value] : fixed) {
        plan.columns.push_back(name);
        plan.values.push_back({Value::Int, value});
    }
    if (!uid.empty()) {
        plan.columns.push_back("uid");
        plan.values.push_back({Value::Text, 0, &uid});
    }
    add_members(plan, database, uids, table, body, leave_out);
    std::string sql = "INSERT INTO " + quoted(table) + "(";
    std::string marks;
    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
        sql += (i ? "," : "") + quoted(plan.columns[i]);
        marks += i ? ",?" : "?";
    }
    sql += plan.columns.empty() ? ") DEFAULT VALUES" : ") VALUES(" + marks + ")";
    if (plan.columns.empty()) sql = "INSERT INTO " + quoted(table) + " DEFAULT VALUES";
    db::Statement st(database, sql);
    bind_plan(st, plan);
    st.run();
    return sqlite3_last_insert_rowid(database.handle());
}

void write_synced_row(db::Database& database, UidMap& uids, const std::string& table, std::int64_t id,
                      const Json& body, const std::set<std::string>& leave_out) {
    Plan plan;
    add_members(plan, database, uids, table, body, leave_out);
    if (plan.columns.empty()) return;
    std::string sql = "UPDATE " + quoted(table) + " SET ";
    for (std::size_t i = 0; i < plan.columns.size(); ++i) sql += (i ? "," : "") + quoted(plan.columns[i]) + "=?";
    sql += " WHERE id=?";
    db::Statement st(database, sql);
    bind_plan(st, plan);
    st.bind_int(id);
    st.run();
}

}  // namespace docsync
