// The group's business figures read one business per step behind the
// progress screen, the stamp that tells whether figures read earlier still
// hold, and the figures remembered under it.
#include "dims/group_steps.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/jobs.h"
#include "books/books.h"
#include "foundation/db.h"
#include "reports/dashboard.h"

namespace bgroup {

namespace {

namespace fs = std::filesystem;

std::deque<RememberedFigures>& remembered() {
    static std::deque<RememberedFigures> list;
    return list;
}

// Alive while a step run exists (its step function holds it) and true until
// the run has ended: a screen refreshed under the progress screen as it goes
// must not start a second run, while one refreshed after the end may.
std::weak_ptr<bool>& run_token() {
    static std::weak_ptr<bool> token;
    return token;
}

bool running() {
    const std::shared_ptr<bool> token = run_token().lock();
    return token && *token;
}

// Size and modification time of a file, "-" when there is none.
std::string file_stamp(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "-";
    const auto time = fs::last_write_time(path, ec);
    if (ec) return "-";
    return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}

// One business as it is now: the open company by its books (their changes,
// working date, signed-in user; not the working place, since it is read
// whole), any other by its file and -wal file.
std::string member_stamp(const Member& m, Books& books) {
    if (m.self) {
        reports::PlaceKeeper whole(books);
        books.working_branch = 0;
        books.working_tender = 0;
        return "self:" + reports::books_state(books) + "|" + books.history_user;
    }
    return m.path + ":" + file_stamp(m.path) + "|" + file_stamp(m.path + "-wal");
}

std::string group_stamp(const std::vector<Member>& list, Books& books) {
    std::string out;
    for (const Member& m : list) out += member_stamp(m, books) + "\n";
    return out;
}

const RememberedFigures* find_remembered(const std::string& stamp, int from, int to) {
    for (const RememberedFigures& r : remembered())
        if (r.stamp == stamp && r.from == from && r.to == to) return &r;
    return nullptr;
}

void remember(RememberedFigures r) {
    auto& list = remembered();
    list.push_back(std::move(r));
    while (list.size() > 4) list.pop_front();
}

// The vouchers of every business by their highest id: what decides whether
// the figures are read in steps. A file that cannot be read counts nothing.
std::int64_t group_vouchers(const std::vector<Member>& list, Books& books) {
    const std::string sql = "SELECT MAX(id) FROM vouchers";
    std::int64_t sum = 0;
    for (const Member& m : list) {
        try {
            if (m.self) {
                sum += db::query_int(books.db, sql);
                continue;
            }
            db::Database file;
            file.open_read_only(m.path);
            sum += db::query_int(file, sql);
        } catch (const std::exception&) {
            // read (and named) by the steps themselves
        }
    }
    return sum;
}

// A run's work: the member loop a business at a time, each business's stamp
// taken as soon as it is read (its own read may have written its file).
struct GroupRun {
    FiguresWork work;
    std::string stamp;
    int from, to;

    GroupRun(const std::string& folder, Books& books, int f, int t)
        : work(folder, books, f, t), from(f), to(t) {}

    bool step(Books& books, StepState& st) {
        st.total = static_cast<int>(work.businesses());
        const bool more = work.step();
        if (work.read() > 0) stamp += member_stamp(work.members()[work.read() - 1], books) + "\n";
        st.done = static_cast<int>(work.read());
        if (more) st.text = "Reading " + work.members()[work.read()].name;
        return more;
    }
};

}  // namespace

std::int64_t& group_step_vouchers() {
    static std::int64_t limit = 80000;
    return limit;
}

const RememberedFigures* remembered_figures(const std::string& data_path, Books& books, int from, int to) {
    if (remembered().empty()) return nullptr;
    return find_remembered(group_stamp(group_members(data_path, books), books), from, to);
}

void forget_group_figures() { remembered().clear(); }

std::vector<BusinessFigures> group_figures(const std::string& data_path, Books& books, int from, int to,
                                           std::vector<std::string>* errors) {
    if (const RememberedFigures* r = remembered_figures(data_path, books, from, to)) {
        if (errors) errors->insert(errors->end(), r->errors.begin(), r->errors.end());
        return r->rows;
    }
    return business_figures(data_path, books, from, to, errors);
}

bool prepare_group_figures(App& app, const reports::RQuery& q, std::function<void()> again,
                           std::function<void(const std::string&)> stopped) {
    if (q.key != "grpsum") return false;
    Books& books = app.books;
    const std::string folder = data_path();
    const std::vector<Member> list = group_members(folder, books);
    if (find_remembered(group_stamp(list, books), q.from, q.to)) return false;
    if (running()) return true;
    if (group_vouchers(list, books) < group_step_vouchers()) return false;
    auto run = std::make_shared<GroupRun>(folder, books, q.from, q.to);
    auto token = std::make_shared<bool>(true);
    run_token() = token;
    app.run_steps(
        "Reading the businesses of the group",
        [run, token, &books](StepState& st) {
            const bool more = run->step(books, st);
            // Remembered at once, so the screen finds them when it comes back on top.
            if (!more) {
                RememberedFigures r;
                r.stamp = run->stamp;
                r.from = run->from;
                r.to = run->to;
                r.rows = run->work.rows();
                r.errors = run->work.errors();
                remember(std::move(r));
            }
            return more;
        },
        [token, again = std::move(again)]() {
            *token = false;
            if (again) again();
        },
        [token, stopped = std::move(stopped)]() {
            *token = false;
            if (stopped) stopped("Stopped - the group's figures were not worked out");
        },
        "Stop reading the businesses of the group?");
    return true;
}

}  // namespace bgroup
