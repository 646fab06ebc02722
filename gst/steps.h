#pragma once
// GST returns of a long period worked out behind the progress screen: the
// GSTR-1 data, GSTR-3B figures and correction findings read a slice of
// vouchers at a time, then remembered for the books as they were, so the
// report builders take them at once until the books change.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gst/checks.h"
#include "gst/gstr1.h"
#include "gst/gstr3b.h"
#include "gst/period_vouchers.h"
#include "gst/tracker.h"

class App;
class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// What the progress screen worked out for the period and the books (and
// working place) as they are now; null when nothing is remembered.
const std::vector<GstProblem>* remembered_problems(Books& books, int from, int to);
const Gstr1Data* remembered_gstr1(Books& books, int from, int to);
const Gstr3bFigures* remembered_gstr3b(Books& books, int from, int to);
// The statutory tracker's lines of the months first..last (yyyymm) as of
// the books' working date; null when none are remembered.
const std::vector<StatLine>* remembered_stat_lines(Books& books, int first, int last);
// The problems remembered for the period, held for as long as the caller
// keeps them; null when none are.
std::shared_ptr<const std::vector<GstProblem>> held_problems(Books& books, int from, int to);
// The correction list's table the progress screen made for the query and the
// books as they are now, handed over once; empty when there is none.
std::optional<reports::RTable> take_fix_table(Books& books, const reports::RQuery& q);
// Forgets all of it (tests and benchmarks).
void forget_gst_figures();

// The walks a report needs fed from one ordered pass over the period's
// sales, credit notes, purchases and debit notes: each voucher is read once
// however many of them take it.
class GstPass {
public:
    GstPass(Books& books, int from, int to, bool gstr1, bool gstr3b, bool checks);
    ~GstPass();
    // Reads up to the given number of vouchers; false once every walk is whole.
    bool step(std::size_t vouchers);
    // Vouchers read so far.
    std::int64_t read() const;
    // The walks asked for; null for the others.
    std::unique_ptr<Gstr1Walk> gstr1;
    std::unique_ptr<Gstr3bWalk> gstr3b;
    std::unique_ptr<GstCheckWalk> checks;

private:
    std::unique_ptr<BasesWalk> walk_;
    Voucher v_;
};

// The GST data a report of a period reads: what is remembered, the rest
// worked out now in one GstPass into the own_ members. Not to be moved.
struct GstReportData {
    const Gstr1Data* gstr1 = nullptr;
    const Gstr3bFigures* gstr3b = nullptr;
    const std::vector<GstProblem>* problems = nullptr;
    Gstr1Data own_gstr1;
    Gstr3bFigures own_gstr3b;
    std::vector<GstProblem> own_problems;

    GstReportData(Books& books, int from, int to, bool gstr1, bool gstr3b, bool checks);
    GstReportData(const GstReportData&) = delete;
    GstReportData& operator=(const GstReportData&) = delete;
};

// Vouchers dated in a period from which its returns are worked out in steps,
// and vouchers read in one step.
std::int64_t& gst_step_vouchers();
std::size_t& gst_slice_vouchers();
// Problems from which the correction list's lines are made in steps, and
// problems gone through in one step.
std::size_t& gst_fix_step_rows();
std::size_t& gst_fix_slice_rows();

// For GSTR-1 (summary and tables), GSTR-3B and the correction list of a
// period of at least gst_step_vouchers() vouchers whose figures are not
// remembered: starts working them out behind the progress screen (again runs
// when they are ready, stopped with the message when the user stops them)
// or finds that run going, and answers true. False: build at once. A
// correction list of at least gst_fix_step_rows() problems also has its
// lines made there (from the problems remembered, when they are), and
// gst_fix_list takes them.
bool prepare_gst_report(App& app, const reports::RQuery& q, std::function<void()> again,
                        std::function<void(const std::string&)> stopped);

// The same for the statutory tracker ("stattrack") of a period of at least
// gst_step_vouchers() vouchers: its walk is read gst_slice_vouchers() at a
// time and its lines remembered.
bool prepare_stattrack_report(App& app, const reports::RQuery& q, std::function<void()> again,
                              std::function<void(const std::string&)> stopped);

}  // namespace gst
