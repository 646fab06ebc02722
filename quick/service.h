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
// True when the job passes that status filter of service_jobs.
bool job_has_status(const Job& job, const std::string& status);
// The job's history lines in the order they were written.
std::vector<JobLog> service_job_log(Books& books, std::int64_t id);

}  // namespace quick
