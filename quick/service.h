#pragma once
// Service jobs: repairs and service calls taken from customers, kept in the
// tables svc_jobs and svc_log (made on first use), each save writing a line
// of what changed to the job's history.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// The job of the id, or the empty job (status "Open", kind "Repair").
Job load_service_job(Books& books, std::int64_t id);
// Checks the job ("Enter the date", "Enter the customer", "Enter the product
// or the problem"), fills in the customer from the party, the done date and
// a new job's number, then inserts or updates the row and writes its history
// line in one savepoint. Needs the right "service". Returns the job id.
std::int64_t save_service_job(Books& books, Job& job, const std::string& author);
// Deletes the job and its history in one savepoint and notes the deletion in
// the change history; a job that does not exist changes nothing. Needs the
// rights "service" and "delete_vouchers".
void delete_service_job(Books& books, std::int64_t id);
// Jobs dated from..to, newest first (higher id first on a date). The filter:
// empty for all, "Pending" for jobs not done, delivered or cancelled, else
// one status exactly.
std::vector<Job> service_jobs(Books& books, int from, int to, const std::string& status);
// Whether the books hold more than n jobs, of any date: counted no further.
bool has_more_jobs_than(Books& books, std::size_t n);
// The jobs service_jobs(books, from, to, "") gives, read a part at a time
// for a period too long to read within a frame: the first step finds the
// period's jobs in list order, each later one reads the next `limit` of them
// whole. The books must not change meanwhile.
class ServiceJobWalk {
public:
    ServiceJobWalk(Books& books, int from, int to);
    // Puts the jobs this step read in `part` (emptied first), newest first
    // and after those of the steps before; false once every job is read.
    bool step(std::size_t limit, std::vector<Job>& part);
    // The period's jobs: known once the first step has run.
    std::size_t total() const { return ids_.size(); }
    std::size_t read() const { return at_; }

private:
    Books& books_;
    int from_, to_;
    bool found_ = false;
    std::vector<std::int64_t> ids_;
    std::size_t at_ = 0;
};
// True when the job passes that status filter of service_jobs.
bool job_has_status(const Job& job, const std::string& status);
// The job's history lines in the order they were written.
std::vector<JobLog> service_job_log(Books& books, std::int64_t id);

}  // namespace quick
