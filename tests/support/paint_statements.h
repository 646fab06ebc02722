#pragma once
// The statements the open company's connection runs while the App paints
// (App::painting), collected for as long as the object lives: a paint should
// only draw what its screens already hold, so the list stays empty.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/app.h"

namespace testsupport {

class PaintStatements {
public:
    explicit PaintStatements(App& app) : app_(app), db_(app.books.db.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &PaintStatements::traced, this);
    }
    ~PaintStatements() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    PaintStatements(const PaintStatements&) = delete;
    PaintStatements& operator=(const PaintStatements&) = delete;

    std::vector<std::string> sql;  // in the order run
    int outside = 0;               // statements run outside a paint meanwhile

private:
    static int traced(unsigned, void* self, void* stmt, void*) {
        auto* me = static_cast<PaintStatements*>(self);
        if (!me->app_.painting) {
            ++me->outside;
            return 0;
        }
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        me->sql.push_back(text ? text : "");
        sqlite3_free(text);
        return 0;
    }
    App& app_;
    sqlite3* db_;
};

}  // namespace testsupport
