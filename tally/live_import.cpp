// The live import from a running TallyPrime: the form, the chooser of the
// companies TallyPrime has open, and the chain of background requests (the
// masters, then a calendar month of vouchers each) whose answers are imported
// on the UI thread. Whatever way the chain ends, the books get their rights
// check back, leave import mode, reload their masters and the user is told.
#include "tally/live_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"
#include "books/company_create.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "platform/http.h"
#include "tally/import.h"
#include "tally/live_request.h"
#include "tally/xml_read.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"

namespace tally {

namespace {

// The number at the start of the text (at most nine digits read); 0 when none.
int leading_digits(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size() && i < 9 && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

// The state of one live import, shared by the closures of its steps.
struct LiveJob {
    App* app = nullptr;
    std::string url;            // TallyPrime's address as the form normalised it
    std::string company;        // the TallyPrime company's name
    int starting_from = 0;      // its financial-year start; 0 when unknown
    int books_from = 0;         // its books beginning; 0 when unknown
    int upto = 0;               // last voucher date asked for; 0: masters only
    int next_from = 0;          // first day of the next voucher request
    bool new_company = false;   // the target company was made for this import
    TallyImport result;         // all steps added together
    // The books' rights check the App had set, put back at the end (it also
    // refuses changes while a business group's combined data is open).
    std::function<void(const std::string&)> saved_check;
    bool started = false;   // the rights check was taken out
    bool finished = false;  // the books were put back (live_finish or restore)

    LiveJob() = default;
    LiveJob(const LiveJob&) = delete;
    LiveJob& operator=(const LiveJob&) = delete;
    ~LiveJob() { restore(); }

    // The books back in order without a report: import mode off, the rights
    // check back, the masters reloaded. Once only.
    void restore() noexcept {
        if (!started || finished) return;
        finished = true;
        app->books.importing = false;
        app->books.rights_check = saved_check;
        try {
            app->books.load_masters();
        } catch (...) {
        }
    }
};

using JobPtr = std::shared_ptr<LiveJob>;

// Held by the completion and the failure of one request: when both are let go
// without either having run (the job could not start, or the program closed
// during the request), the books are put back in order at once.
struct StepGuard {
    JobPtr job;
    bool ran = false;
    explicit StepGuard(JobPtr j) : job(std::move(j)) {}
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;
    ~StepGuard() {
        if (!ran) job->restore();
    }
};

void live_step(const JobPtr& job);

// Ends the import: the books back in order, one summary history row, home,
// the sync round of an online company and the totals on the status line.
void live_finish(const JobPtr& job) {
    if (job->finished) return;
    job->finished = true;
    App& app = *job->app;
    Books& books = app.books;
    books.importing = false;
    books.rights_check = job->saved_check;
    if (!books.rights_check) books.rights_check = [a = &app](const std::string& right) { a->require_right(right); };
    try {
        books.load_masters();
    } catch (const std::exception& e) {
        job->result.issues.push_back(e.what());
    }
    const std::string summary = tally_import_summary(job->result);
    books.log_history("Import", "Tally live", job->company, summary);
    app.recompute_period();
    app.pop_to_home();
    if (!app.online_company.id.empty()) app.sync_now();
    std::string text = "Imported from Tally: " + summary;
    if (!job->result.issues.empty()) text += "  - first issue: " + job->result.issues.front();
    app.show_message(text, !job->result.issues.empty());
    app.offer_stock_edge_fill();
}

// A request or an import step failed: its message becomes the first issue
// and the import ends with what earlier steps brought in.
void live_stop(const JobPtr& job, const std::string& message) {
    job->result.issues.insert(job->result.issues.begin(), message);
    live_finish(job);
}

// Runs the completion of a step; true when it went through, else the import
// has been ended with the step's error as its first issue.
template <class Step>
bool live_guarded(const JobPtr& job, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        live_stop(job, e.what());
    } catch (...) {
        live_stop(job, "The import step failed");
    }
    return false;
}

// One request of the chain behind the waiting box; its answer is imported by
// `use` on the UI thread, which then moves the chain on.
void live_request(const JobPtr& job, const std::string& title, std::u16string request,
                  std::function<void(std::string)> use) {
    auto answer = std::make_shared<std::string>();
    auto guard = std::make_shared<StepGuard>(job);
    job->app->busy(
        title,
        [url = job->url, request = std::move(request), answer] { *answer = tally_request(url, request); },
        [guard, answer, use = std::move(use)] {
            guard->ran = true;
            std::string bytes;
            bytes.swap(*answer);
            use(std::move(bytes));
        },
        [guard](const std::string& message) {
            guard->ran = true;
            live_stop(guard->job, message);
        });
}

// The decoded answer imported into the open company and added to the totals;
// a month's answer without a voucher is left alone.
void live_import_answer(const JobPtr& job, std::string bytes, bool vouchers_only) {
    std::string text = decode_tally_text(bytes);
    std::string().swap(bytes);
    if (vouchers_only && text.find("<VOUCHER") == std::string::npos) return;
    job->result.add(import_tally_text(job->app->books, std::move(text), {}, false));
}

// The refusals before the books are touched: the user's right to import, and
// for the open company the combined view of a business group, refused with
// the App's own words (its check refuses any change of masters there).
void live_refusals(App& app, bool new_company) {
    if (!app.company_open) return;
    if (!app.books.rights_check) return app.require_right("import_data");
    app.books.rights_check("import_data");
    if (!new_company && !app.group_name.empty()) app.books.rights_check("manage_masters");
}

// The masters step: the rights check taken out, a new company's year set to
// TallyPrime's, and all masters asked for.
void live_start(const JobPtr& job) {
    App& app = *job->app;
    try {
        live_refusals(app, job->new_company);
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
        return;
    }
    job->saved_check = std::move(app.books.rights_check);
    app.books.rights_check = nullptr;
    job->started = true;
    const bool ready = live_guarded(job, [&] {
        if (job->books_from == 0 || !job->new_company) return;
        CompanyInfo info = app.books.company;
        info.books_from = job->books_from;
        info.fy_from = job->starting_from != 0 && job->starting_from < job->books_from ? job->starting_from
                                                                                      : job->books_from;
        app.books.save_company(info);
    });
    if (!ready) return;
    live_request(job, "Tally: reading masters of " + job->company, tally_masters_request(job->company),
                 [job](std::string bytes) {
                     const bool ok = live_guarded(job, [&] {
                         live_import_answer(job, std::move(bytes), false);
                         job->app->books.load_masters();
                         job->next_from = job->books_from != 0 ? job->books_from : job->app->books.company.books_from;
                     });
                     if (ok) live_step(job);
                 });
}

// The next month of vouchers, or the end after the last one.
void live_step(const JobPtr& job) {
    if (job->upto == 0 || job->next_from == 0 || job->next_from > job->upto) {
        live_finish(job);
        return;
    }
    const int from = job->next_from;
    const int to = std::min(job->upto, month_end(from));
    const std::string title = "Tally: vouchers " + date_text(from) + " to " + date_text(to) + "  (" +
                              std::to_string(job->result.vouchers) + " so far)";
    live_request(job, title, tally_day_book_request(job->company, from, to), [job, from](std::string bytes) {
        const bool ok = live_guarded(job, [&] {
            live_import_answer(job, std::move(bytes), true);
            const int year = from / 10000, month = from / 100 % 100;
            job->next_from = month == 12 ? (year + 1) * 10000 + 101 : year * 10000 + (month + 1) * 100 + 1;
        });
        if (ok) live_step(job);
    });
}

// A chooser row: the menu and the form go, then the target company is made
// ready and the chain starts.
void live_choose(App& app, const std::string& url, int upto, const tally_live::Company& company, bool new_company) {
    app.pop();
    app.pop();
    auto job = std::make_shared<LiveJob>();
    job->app = &app;
    job->url = url;
    job->company = company.name;
    job->starting_from = company.starting_from;
    job->books_from = company.books_from;
    job->upto = upto;
    job->new_company = new_company;
    if (!new_company) {
        app.confirm("Import " + company.name + " into " + app.books.company.name + "?", [job] { live_start(job); });
        return;
    }
    CompanyInfo info;
    info.name = company.name;
    info.mailing = company.name;
    if (company.books_from != 0) {
        info.books_from = company.books_from;
        info.fy_from = company.starting_from != 0 && company.starting_from < company.books_from
                           ? company.starting_from
                           : company.books_from;
    }
    std::string path;
    try {
        path = ::new_company(app.data_dir, info, 0);
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
        return;
    }
    app.load_company(path);
    if (app.company_open) live_start(job);
}

// The completion of the company listing: the chooser, or the message that
// TallyPrime has no company open.
void live_chooser(App& app, const std::string& url, int upto, const std::vector<tally_live::Company>& companies,
                  bool new_company) {
    if (companies.empty()) {
        app.show_message("Tally has no company open. Load the company in Tally and try again.", true);
        return;
    }
    MenuRows rows;
    for (const auto& c : companies) {
        std::string label = c.name;
        if (c.books_from != 0) label += "   (books from " + date_text(c.books_from) + ")";
        rows.push_back({label, [a = &app, url, upto, c, new_company] { live_choose(*a, url, upto, c, new_company); }});
    }
    if (auto menu = make_menu(app, "Companies open in Tally", std::move(rows), true)) app.push(std::move(menu));
}

// Asks TallyPrime for its companies; a failure goes into the form's message line.
void live_list(App& app, FormEditor& form, const std::string& url, int upto, bool new_company) {
    auto companies = std::make_shared<std::vector<tally_live::Company>>();
    app.busy(
        "Asking Tally for its companies",
        [url, companies] {
            *companies = tally_company_list([&url](const std::u16string& request) { return tally_request(url, request); });
        },
        [a = &app, url, upto, companies, new_company] { live_chooser(*a, url, upto, *companies, new_company); },
        [f = &form, a = &app](const std::string& message) {
            f->error = message;
            a->invalidate();
        });
}

int clock_today() { return leading_digits(local_time_text("%Y%m%d")); }

}  // namespace

std::string live_address(std::string_view typed) {
    std::string url = trim(typed);
    if (url.rfind("http", 0) != 0) url = "http://" + url;
    return url;
}

int live_upto(std::string_view typed, int today) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= typed.size(); ++i) {
        if (i < typed.size() && !std::strchr("-./ \t", typed[i])) continue;
        if (i > start) pieces.push_back(typed.substr(start, i - start));
        start = i + 1;
    }
    if (pieces.empty() || pieces.size() > 3) return 0;
    const int day = leading_digits(pieces[0]);
    int month = today / 100 % 100;
    if (pieces.size() > 1) {
        const std::string_view m = pieces[1];
        if (std::isalpha(static_cast<unsigned char>(m[0]))) {
            static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};
            month = 0;
            const std::string head = m.size() >= 3 ? lower(std::string(m.substr(0, 3))) : std::string();
            for (int k = 0; k < 12 && !head.empty(); ++k)
                if (head == kMonths[k]) month = k + 1;
        } else {
            month = leading_digits(m);
        }
    }
    int year = today / 10000;
    if (pieces.size() > 2) {
        year = leading_digits(pieces[2]);
        if (year < 100) year += 2000;
    }
    const int date = year * 10000 + month * 100 + day;
    return valid_date(date) ? date : 0;
}

bool live_loopback(std::string_view url) {
    std::string_view host = url;
    if (const auto scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (!host.empty() && host[0] == '[') {
        const auto close = host.find(']');
        host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
    } else if (host.find(':') == host.rfind(':')) {
        host = host.substr(0, host.find(':'));
    }
    const std::string name = lower(std::string(host));
    if (name == "localhost" || name == "::1") return true;
    // 127.x.y.z, four numbers of at most three digits up to 255.
    int parts = 0, first = -1;
    std::size_t i = 0;
    while (i <= name.size()) {
        std::size_t j = i;
        while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
        if (j == i || j - i > 3 || leading_digits(std::string_view(name).substr(i, j - i)) > 255) return false;
        if (first < 0) first = leading_digits(std::string_view(name).substr(i, j - i));
        ++parts;
        if (j == name.size()) break;
        if (name[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4 && first == 127;
}

std::unique_ptr<Screen> make_tally_live(App& app, bool new_company) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = new_company ? "New company from running Tally"
                                   : "Import from running Tally into " + app.books.company.name;
    form->popup = true;
    form->popup_width = 760;
    form->prompt.clear();
    form->values["url"] = "http://localhost:9000";
    form->values["to"] = date_text(clock_today());
    FormField url("url", "Tally address", classic::kText);
    url.width = 300;
    FormField to("to", "Vouchers up to", classic::kDate);
    to.width = 260;
    form->fields = {url, to};
    form->notes = {"1. Open TallyPrime and load the company.  2. In Tally: F1 (Help) > Settings > Connectivity >",
                   "   Client/Server configuration: 'TallyPrime acts as' Both or Server, Port 9000.  3. Accept here "
                   "and pick the company.",
                   "Tally's data is only read. Masters come first, then vouchers month by month."};
    form->show_notes = true;
    // The address the user agreed to reach over the network, asked once.
    auto agreed = std::make_shared<std::string>();
    form->on_accept = [a = &app, new_company, agreed](FormEditor& f) {
        const std::string url = live_address(f.values["url"]);
        const int upto = live_upto(f.values["to"], clock_today());
        if (live_loopback(url) || url.rfind("https", 0) == 0 || *agreed == url) {
            live_list(*a, f, url, upto, new_company);
            return;
        }
        a->confirm("Tally at " + url +
                       " is another computer: the company's books will travel over the network unencrypted "
                       "(plain HTTP). Go on?",
                   [a, form = &f, url, upto, new_company, agreed] {
                       *agreed = url;
                       live_list(*a, *form, url, upto, new_company);
                   });
    };
    return form;
}

void tally_live_import(App& app, bool new_company) {
    try {
        live_refusals(app, new_company);
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
        return;
    }
    if (auto form = make_tally_live(app, new_company)) app.push(std::move(form));
}

}  // namespace tally
