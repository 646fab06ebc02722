#pragma once
// Helpers of the slow shell tests: a company with some bulk in it, the
// sqlite3 command-line tool run on a file, and the check that a folder holds
// whole companies only.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/company_create.h"
#include "foundation/db.h"

namespace shelltest {

// A new company in data with about `megabytes` of filler rows.
inline std::string bulky_company(const std::string& data, const std::string& name, int megabytes) {
    CompanyInfo info;
    info.name = name;
    const std::string path = new_company(data, info, 0);
    Books b;
    b.open_company(path);
    db::exec_sql(b.db,
                 "CREATE TABLE IF NOT EXISTS filler(x BLOB);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                     std::to_string(megabytes * 256) + ") INSERT INTO filler SELECT randomblob(4000) FROM n;");
    return path;
}

// Standard output of `sqlite3 file sql` (the file passed as one argument, no shell).
inline std::string sqlite3_cli(const std::string& file, const std::string& sql) {
    int out[2];
    if (pipe(out) != 0) return "<pipe>";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execlp("sqlite3", "sqlite3", "-readonly", file.c_str(), sql.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    std::array<char, 4096> buf{};
    for (ssize_t n; (n = read(out[0], buf.data(), buf.size())) > 0;) text.append(buf.data(), static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Problems found in a company database file ("" when it is a whole company).
inline std::string company_problem(const std::string& path) {
    try {
        check_company_file(path);
        db::Database d;
        d.open(path);
        db::Statement st(d, "PRAGMA integrity_check");
        if (!st.step()) return "no integrity answer";
        const std::string ok = db::column_text(st, 0);
        if (ok != "ok") return ok;
        return {};
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

}  // namespace shelltest
