// Service jobs over the tables svc_jobs and svc_log: load, save with its
// history line, delete with its history, list by period and status.
#include "quick/service.h"

#include <sqlite3.h>

#include <algorithm>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "quick/conventions.h"

namespace quick {

namespace {

// Binds the job's columns from no to kind, in the table's order.
void bind_job(db::Statement& st, const Job& j) {
    // The INSERT and the UPDATE in save_service_job list these sixteen columns in this same order,
    // so a column added or moved must change in all three places.
    st.bind_text(j.no).bind_int(j.date).bind_int(j.party).bind_text(j.customer).bind_text(j.phone);
    st.bind_text(j.product).bind_text(j.serial).bind_text(j.problem).bind_text(j.call_by).bind_text(j.assigned);
    st.bind_text(j.status).bind_text(j.notes).bind_int(j.charges).bind_int(j.done).bind_int(j.item);
    st.bind_text(j.kind);
}

// Called inside save_service_job's savepoint, so the line and the change it tells of are kept or
// dropped together. The column at is left to the table.
void add_log(Books& books, std::int64_t job, const std::string& author, const std::string& text) {
    db::Statement st(books.db, "INSERT INTO svc_log(job, by, text) VALUES(?,?,?)");
    st.bind_int(job).bind_text(author).bind_text(text);
    st.run();
}

// What an alteration changed, as its history line tells it.
std::string change_text(const Job& was, const Job& now) {
    // Compares only status, assigned, charges and notes. A change to another field, such as the
    // phone, gives an empty text, and the caller then writes no history line.
    std::string text;
    if (was.status != now.status) text += "Status: " + was.status + " -> " + now.status + ". ";
    if (was.assigned != now.assigned)
        text += "Given to " + (now.assigned.empty() ? std::string("nobody") : now.assigned) + ". ";
    if (was.charges != now.charges) text += "Charges " + format_paise(now.charges) + ". ";
    // Clearing the notes adds nothing. The note comes last because, unlike the other pieces, it
    // gets no closing full stop.
    if (was.notes != now.notes && !trim(now.notes).empty()) text += "Note: " + trim(now.notes);
    return trim(text);
}

// Steps a one-row change to its end; anything but done fails with "step: "
// and the database's message.
void step_to_end(Books& books, db::Statement& st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) throw std::runtime_error("step: " + db_error_text(books.db.handle()));
}

}  // namespace

Job load_service_job(Books& books, std::int64_t id) {
    ensure_service_tables(books);
    db::Statement st(books.db, std::string("SELECT ") + kJobColumns + " FROM svc_jobs WHERE id=?");
    st.bind_int(id);
    // The id 0 of an empty Job is how delete_service_job tells that there was no such row.
    return st.step() ? job_from_row(st) : Job{};
}

std::int64_t save_service_job(Books& books, Job& job, const std::string& author) {
    ensure_service_tables(books);
    check_right(books, "service");
    require(job.date != 0, "Enter the date");
    require(!trim(job.customer).empty() || job.party != 0, "Enter the customer");
    require(!trim(job.product).empty() || !trim(job.problem).empty(), "Enter the product or the problem");
    check_paise(job.charges, "Charges");
    // A typed customer name is kept even when a party is set; only a blank one takes the ledger's
    // name.
    if (job.party != 0 && trim(job.customer).empty()) job.customer = books.ledger_name(job.party);
    // A done date already there stays, so going from Done to Delivered later does not move it.
    // Cancelled sets none.
    if ((job.status == "Done" || job.status == "Delivered") && job.done == 0) job.done = books.working_date;
    // Read before the UPDATE, since change_text needs the old values to compare with.
    const Job stored = job.id != 0 ? load_service_job(books, job.id) : Job{};
    Savepoint sp(books);
    if (job.id != 0) {
        db::Statement st(books.db, "UPDATE svc_jobs SET no=?, date=?, party=?, customer=?, phone=?, product=?, "
                                   "serial=?, problem=?, call_by=?, assigned=?, status=?, notes=?, charges=?, "
                                   "done=?, item=?, kind=? WHERE id=?");
        bind_job(st, job);
        // The id fills the seventeenth placeholder, the one in WHERE, so it must be bound after
        // bind_job's sixteen.
        st.bind_int(job.id);
        st.run();
        if (const std::string text = change_text(stored, job); !text.empty()) add_log(books, job.id, author, text);
    } else {
        // A typed number is kept. Otherwise it follows the highest id: J-1 in an empty table, J-42
        // when the highest id is 41.
        if (trim(job.no).empty())
            job.no = "J-" + std::to_string(db::query_int(books.db, "SELECT COALESCE(MAX(id),0)+1 FROM svc_jobs"));
        db::Statement st(books.db, "INSERT INTO svc_jobs(no, date, party, customer, phone, product, serial, "
                                   "problem, call_by, assigned, status, notes, charges, done, item, kind) "
                                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        bind_job(st, job);
        st.run();
        // Must be read before add_log, whose own insert into svc_log would replace the
        // connection's last row id.
        job.id = sqlite3_last_insert_rowid(books.db.handle());
        std::string text = "Job opened: " + job.kind;
        if (!job.call_by.empty()) text += ", call taken by " + job.call_by;
        if (!job.assigned.empty()) text += ", given to " + job.assigned;
        add_log(books, job.id, author, text);
    }
    sp.commit();
    return job.id;
}

void delete_service_job(Books& books, std::int64_t id) {
    ensure_service_tables(books);
    check_right(books, "service");
    check_right(books, "delete_vouchers");
    // Loaded before the rows go, because the change history needs the job's number and customer.
    const Job job = load_service_job(books, id);
    if (job.id == 0) return;
    Savepoint sp(books);
    for (const char* sql : {"DELETE FROM svc_jobs WHERE id=?", "DELETE FROM svc_log WHERE job=?"}) {
        db::Statement st(books.db, sql);
        st.bind_int(id);
        step_to_end(books, st);
    }
    books.log_history("Service Job", "Deleted", job.no, job.customer);
    sp.commit();
}

// Both end dates are included. The status is tested on each row read, not in the SQL, so that
// job_has_status alone holds the meaning of "Pending".
std::vector<Job> service_jobs(Books& books, int from, int to, const std::string& status) {
    ensure_service_tables(books);
    db::Statement st(books.db, std::string("SELECT ") + kJobColumns +
                                   " FROM svc_jobs WHERE date BETWEEN ? AND ? ORDER BY date DESC, id DESC");
    st.bind_int(from).bind_int(to);
    std::vector<Job> out;
    while (st.step()) {
        Job j = job_from_row(st);
        if (job_has_status(j, status)) out.push_back(std::move(j));
    }
    return out;
}

bool has_more_jobs_than(Books& books, std::size_t n) {
    ensure_service_tables(books);
    // The inner LIMIT stops the reading at n + 1 rows. With n = 100, a count of 101 gives true and
    // exactly 100 gives false.
    db::Statement st(books.db, "SELECT COUNT(*) FROM (SELECT 1 FROM svc_jobs LIMIT ?)");
    st.bind_int(static_cast<std::int64_t>(n) + 1);
    return st.step() && static_cast<std::size_t>(sqlite3_column_int64(st, 0)) > n;
}

// Reads nothing yet. Only a reference to the books is kept, so they must outlive the walk.
ServiceJobWalk::ServiceJobWalk(Books& books, int from, int to) : books_(books), from_(from), to_(to) {}

// The first call only collects ids: it can return true with part empty, so a caller must go by the
// result and not by whether part holds jobs.
bool ServiceJobWalk::step(std::size_t limit, std::vector<Job>& part) {
    part.clear();
    if (!found_) {
        ensure_service_tables(books_);
        db::Statement st(books_.db, "SELECT id FROM svc_jobs WHERE date BETWEEN ? AND ? ORDER BY date DESC, id DESC");
        st.bind_int(from_).bind_int(to_);
        while (st.step()) ids_.push_back(sqlite3_column_int64(st, 0));
        found_ = true;
        return at_ < ids_.size();
    }
    // A statement names at most this many ids.
    constexpr std::size_t kIdsPerStatement = 500;
    // A limit of 0 counts as 1, so a call with jobs left moves forward. With 1200 ids and a limit
    // of 2000, the reading steps take 500, 500 and 200.
    const std::size_t n = std::min({std::max<std::size_t>(limit, 1), kIdsPerStatement, ids_.size() - at_});
    // Reached on an empty period or a call after the end; part stays empty.
    if (n == 0) return false;
    std::string sql = std::string("SELECT ") + kJobColumns + " FROM svc_jobs WHERE id IN (?";
    for (std::size_t i = 1; i < n; ++i) sql += ",?";
    // IN does not keep the order of the ids bound, so the sorting is repeated. As each slice is
    // consecutive in that same order, the parts join into one sorted list.
    db::Statement st(books_.db, sql + ") ORDER BY date DESC, id DESC");
    for (std::size_t i = 0; i < n; ++i) st.bind_int(ids_[at_ + i]);
    part.reserve(n);
    while (st.step()) part.push_back(job_from_row(st));
    at_ += n;
    return at_ < ids_.size();
}

bool job_has_status(const Job& job, const std::string& status) {
    if (status.empty() || job.status == status) return true;
    const bool closed = job.status == "Done" || job.status == "Delivered" || job.status == "Cancelled";
    // Any status outside the three closed ones counts as pending, "Open" and an empty status
    // included.
    return status == "Pending" && !closed;
}

std::vector<JobLog> service_job_log(Books& books, std::int64_t id) {
    ensure_service_tables(books);
    // The rowid gives the order of writing, and a line without an author reads as empty text.
    db::Statement st(books.db, "SELECT at, COALESCE(by,''), text FROM svc_log WHERE job=? ORDER BY rowid");
    st.bind_int(id);
    std::vector<JobLog> out;
    while (st.step()) out.push_back(JobLog{db::column_text(st, 0), db::column_text(st, 1), db::column_text(st, 2)});
    return out;
}

}  // namespace quick
