#pragma once
// GST correction checks: the findings that would make a return wrong (HSN/SAC,
// party GSTIN and state, numbering, tax heads against the state, tax under
// Composition or from unregistered suppliers), one per voucher and problem,
// and the summary and registration-type note the GST reports carry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/voucher.h"

class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// One finding of the checks.
struct GstProblem {
    std::int64_t voucher = 0;  // the voucher's id
    std::int64_t party = 0;    // the party ledger's id; 0 when none
    std::int64_t extra = 0;    // the stock item of an HSN/SAC problem; 0 otherwise
    int date = 0;
    std::string vtype;         // voucher type's name (the base walked when unknown)
    std::string number;        // as stored
    std::string party_name;    // empty when none
    std::string text;          // what is wrong
    std::string hint;          // what to change, mostly "Enter: ..."
    std::string code;          // nohsn, noparty, gstin_dates, ... (see checks.cpp)
};

// The problems of the sales, credit note, purchase and debit note vouchers
// of from..to, base type by base type, voucher by voucher, check by check.
// Optional and cancelled vouchers are left out. Reads only. The problems
// the progress screen worked out for the period and the books
// as they are now are taken as they are.
std::vector<GstProblem> gst_check_voucher(Books& books, int from, int to);
std::size_t gst_problem_count(Books& books, int from, int to);

// Sets the table's problem count to the number of problems of the period and
// appends "short text count" per problem code (in order of first finding,
// joined by ",  ") to its problem summary.
void gst_problems(Books& books, int from, int to, reports::RTable& table);
// The same for problems found already.
void gst_problem_summary(const std::vector<GstProblem>& problems, reports::RTable& table);

// The checks of gst_check_voucher read a slice of vouchers at a time.
class GstCheckWalk {
public:
    GstCheckWalk(Books& books, int from, int to);
    ~GstCheckWalk();
    // Checks up to the given number of vouchers; false once all are checked.
    bool step(std::size_t vouchers);
    // Vouchers read so far.
    std::int64_t read() const;
    // Makes room for the problems and numbers of about this many vouchers,
    // so that a long walk never moves those found so far in one go: a part
    // a call, before the first voucher is checked; false once the room is
    // made (or there is none to make).
    bool make_room(std::int64_t vouchers);
    // Once the walk is over and its problems taken: lets go of a part of
    // its memory (a year's voucher numbers, a block a call); false once
    // nothing is left to let go of. The walk checks nothing more after it.
    bool let_go_a_part();
    // The problems found (once the walk is over, all of them).
    std::vector<GstProblem> take();
    // Or fed by a walk of the caller's in date and id order base by base
    // (Sales, Credit Note, Purchase, Debit Note).
    void add(const Voucher& v, const std::string& base);

private:
    struct State;
    std::unique_ptr<State> s_;
    Voucher v_;
};

// Adds to the table's notes what part of the request's period the company
// had the registration type for ("Regular" or "Composition") and which dates
// of it were under the other type; no note when no date was under the other
// type.
void add_regime_note(const Books& books, const reports::RQuery& query, reports::RTable& table,
                     const std::string& reg_type);

}  // namespace gst
