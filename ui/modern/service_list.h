#pragma once
// The Modern section "Service Jobs": the repair and service jobs of a period
// with four summary cards, a status filter and a search, each row opening
// the job form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

// The figures of the summary cards: every job of the period, whatever the
// status filter and the search.
struct JobCounts {
    int open = 0;            // status "Open"
    int working = 0;         // in progress, waiting, or any other status
    int done = 0;            // "Done" or "Delivered"
    __int128 charges = 0;    // charges of the done jobs, paise
};

// Counts the jobs into the cards' figures ("Cancelled" counts nowhere).
JobCounts count_jobs(const std::vector<quick::Job>& jobs);

class ServiceList : public MScreen {
public:
    explicit ServiceList(App& app);
    ~ServiceList() override;

    std::vector<quick::Job> jobs;  // the period's jobs passing the status filter, newest first
    bool loaded = false;           // jobs and counts are valid for the period and status
    JobCounts counts;              // worked out with the jobs, not at every paint

    void refresh() override { loaded = false; }
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // Indexes of the jobs the search shows; worked out again only when the
    // jobs or the search change.
    const std::vector<std::size_t>& shown();

private:
    struct Load;
    // Reads the period's jobs: at once when they are few, else behind the
    // progress screen, the table empty meanwhile.
    void start_load();
    void set_jobs(Load& load);

    std::shared_ptr<bool> loading_;   // set while a stepped load runs (its token)
    bool stopped_ = false;            // the last load was stopped: nothing was read
    std::vector<std::string> keys_;   // lower-cased search text of each job
    std::vector<std::size_t> shown_;
    std::string shown_for_;
    bool shown_valid_ = false;
    // The shown jobs whose number, phone, given-to, status and product cell
    // are the longest, found with shown_ so that a frame measures five texts
    // instead of walking every job; null when nothing is shown.
    const quick::Job* longest_[5] = {};
};

// Jobs (of any date) beyond which Service Jobs reads a period's jobs behind
// the progress screen.
std::size_t& service_list_step_jobs();

// The section screen of "service".
std::unique_ptr<MScreen> make_service_list(App& app);

}  // namespace mui
