// The road of a bank statement import up to its entries grid: the file chosen
// and read whole, the password form of a protected PDF, the settings form with
// its opening balance check, and the settings' accept that runs the matching.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/app.h"
#include "bank/classic/import_screens.h"
#include "bank/pdf/open.h"
#include "bank/statement_read.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/navigation.h"
#include "ui/classic/opt.h"
#include "ui/classic/pick_file.h"

namespace bank {

namespace {

// upi_mode_of recognises the second and third text by their first words; if those are reworded
// without changing it, the choice is stored as "each".
constexpr const char* kUpiEach = "A ledger for each UPI id";
constexpr const char* kUpiCommon = "One common ledger (UPI Transaction)";
constexpr const char* kUpiNone = "As the rows below (Suspense)";

// The first ledger whose name, reduced to lower-case letters and digits
// (bytes of 128 and above kept), holds "suspense"; 0 when none.
std::int64_t suspense_ledger(const Books& books) {
    // With several suspense ledgers the first in the order of the books wins. "Suspense A/c" is
    // reduced to "suspenseac" and matches.
    for (const Ledger& l : books.ledgers) {
        std::string reduced;
        // The character is taken as unsigned because isalnum and tolower are undefined for
        // negative values, which bytes of 128 and above may have as plain char.
        for (unsigned char c : l.name) {
            if (c >= 128) reduced += static_cast<char>(c);
            else if (std::isalnum(c)) reduced += static_cast<char>(std::tolower(c));
        }
        if (reduced.find("suspense") != std::string::npos) return l.id;
    }
    return 0;
}

// Reads a stored number that may be absent or spoiled. The default is text because it takes the
// place of the stored text and is parsed the same way.
std::int64_t meta_int(Books& books, const char* key, const char* def) {
    const std::string text = books.get_meta(key, def);
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The end pointer still at the start means that no digits were read, which gives 0; "12abc"
    // gives 12.
    return end && end != text.c_str() ? v : 0;
}

// An id that is not found gives an empty name, so the form shows a blank field.
std::string ledger_name_of(const Books& books, std::int64_t id) {
    const Ledger* l = books.ledger_by_id(id);
    return l ? l->name : std::string();
}

// The facts of the statement shown at the top of the settings form.
std::string account_fact(const BankStatement& st) {
    std::string out = st.bank.empty() ? "Bank" : st.bank;
    if (!st.account.empty()) out += "   A/c " + st.account;
    if (!st.ifsc.empty()) out += "   IFSC " + st.ifsc;
    return out;
}

std::string rows_fact(const BankStatement& st) {
    int in_count = 0, out_count = 0;
    std::int64_t in_sum = 0, out_sum = 0;
    for (const BankTxn& t : st.txns) {
        if (t.amount > 0) {
            ++in_count;
            in_sum += t.amount;
        } else {
            ++out_count;
            // Money out is negative, so subtracting it builds a positive sum; -300 and -200 give
            // 500.
            out_sum -= t.amount;
        }
    }
    return int_text(static_cast<std::int64_t>(st.txns.size())) + " entries from " + date_text(st.from_date) + " to " +
           date_text(st.to_date) + "   (in " + int_text(in_count) + ": " + format_paise(in_sum, true) + ",  out " +
           int_text(out_count) + ": " + format_paise(out_sum, true) + ")";
}

std::string balance_fact(const BankStatement& st) {
    std::string out = "Opening " + bank_side_text(st.opening) + "   Closing " + bank_side_text(st.closing);
    // The bracket appears only when some rows disagree with the running balance.
    if (st.mismatch_rows != 0)
        out += "   (" + int_text(st.mismatch_rows) + " row(s) do not agree with the balance)";
    return out;
}

// "Password of the statement": accepting it stores the password and reads
// the PDF again.
void ask_password(App& app, const JobPtr& job, bool wrong) {
    auto form = popup_form("Password of the statement", 600, 200);
    form->fields.push_back(make_field("file", "File", classic::kReadOnly));
    FormField pw = make_field("pw", "Password", classic::kText);
    pw.masked = true;
    form->fields.push_back(pw);
    form->values["file"] = job->file_name;
    form->values["pw"] = "";
    // Set only when a password was tried and refused, so the first time the form opens without an
    // error.
    if (wrong) form->error = "The password is not correct - try again";
    form->on_accept = [&app, job](FormEditor& f) {
        // Copied into the job before the pop, while the form is still there. open_settings then
        // reads the file again with it, and a wrong password leads back to this form until one
        // fits or the user leaves.
        job->password = f.values["pw"];
        app.pop();
        open_settings(app, job);
    };
    app.push(std::move(form));
}

// Reads the PDF into the job's statement; throws the user's message.
void read_statement(ImportJob& job) {
    // The reader reports a damaged file through the last argument and still returns the pages;
    // settings_form turns that flag into a warning instead of refusing the import.
    const std::vector<pdf::PageText> pages = pdf::pdf_open(job.data, job.password, &job.damaged_file);
    job.statement = read_bank_pdf(pages);
    if (!job.statement.txns.empty()) return;
    // Tells two failures apart: one page with text means a PDF that is not understood as a
    // statement, no text on any page means a scanned picture.
    for (const pdf::PageText& p : pages)
        if (!p.items.empty()) throw std::runtime_error("No entries found in this PDF - is it a bank statement?");
    throw std::runtime_error("This PDF has no text (a scanned picture) - download the statement from net banking as PDF");
}

}  // namespace

// Fills the form from the statement and from the choices stored at the last import; nothing is
// matched or stored until show_preview runs at accept.
void settings_form(App& app, const JobPtr& job) {
    Books& books = app.books;
    const BankStatement& st = job->statement;
    const std::int64_t bank_ledger = bank_ledger_for(books, st);
    const std::int64_t suspense = suspense_ledger(books);
    // The dates offered are the overlap of the statement and the current period: days 10 to 20 in
    // a period of 15 to 30 give 15 to 20.
    int from = std::max(st.from_date, app.period_from);
    int to = std::min(st.to_date, app.period_to);
    // Without an overlap the limits cross, as 25 to 20 for a period of 25 to 30. The statement's
    // own dates are then offered, and show_preview refuses them until the period or the dates are
    // changed.
    if (to < from) {
        from = st.from_date;
        to = st.to_date;
    }
    std::int64_t in_ledger = meta_int(books, "bank_in_ledger", "0");
    std::int64_t out_ledger = meta_int(books, "bank_out_ledger", "0");
    // A stored ledger that is no longer in the books falls back to suspense. When there is no
    // suspense ledger either, the id is 0 and the field stays blank for the user to fill.
    if (!books.ledger_by_id(in_ledger)) in_ledger = suspense;
    if (!books.ledger_by_id(out_ledger)) out_ledger = suspense;

    auto form = popup_form("Bank Statement Import", 900, 250);
    FormEditor& f = *form;
    f.values["file"] = job->file_name;
    f.values["acct"] = account_fact(st);
    f.values["rows"] = rows_fact(st);
    f.values["bal"] = balance_fact(st);
    f.values["bank"] = ledger_name_of(books, bank_ledger);
    f.values["from"] = date_text(from);
    f.values["to"] = date_text(to);
    f.values["check"] = "";
    f.values["in"] = ledger_name_of(books, in_ledger);
    f.values["out"] = ledger_name_of(books, out_ledger);
    f.values["upi"] = upi_choice_of(books.get_meta("bank_upi_mode", "each"));
    f.values["ana"] = books.get_meta("bank_analyse", "1") == "1" ? "Yes" : "No";
    // The limit is stored in paise, so the default of 5000000 is shown as 50,000 rupees.
    f.values["big"] = format_paise(meta_int(books, "bank_big", "5000000"), true);

    f.fields.push_back(make_field("file", "Statement", classic::kReadOnly, 600));
    // Said before anything is chosen or saved: what follows may lack rows.
    if (job->damaged_file || !st.balances_run_on()) {
        // A damaged file or a break in the running balances is enough by itself. The field is
        // added only then, so a good statement shows no empty warning line.
        f.values["warn"] = kDamagedWarning;
        f.fields.push_back(make_field("warn", "Warning", classic::kReadOnly, 600));
    }
    f.fields.push_back(make_field("acct", "Account", classic::kReadOnly, 600));
    f.fields.push_back(make_field("rows", "Entries", classic::kReadOnly, 600));
    f.fields.push_back(make_field("bal", "Balance", classic::kReadOnly, 600));
    FormField bank = make_field("bank", "Bank ledger in the books", classic::kList, 340);
    bank.heading = "Enter into";
    bank.list = [&app] { return bank_ledger_options(app); };
    bank.list_title = "List of Bank Ledgers";
    bank.master = "ledger";
    f.fields.push_back(bank);
    FormField from_f = make_field("from", "From date", classic::kDate);
    from_f.heading = "Dates to enter";
    f.fields.push_back(from_f);
    f.fields.push_back(make_field("to", "To date", classic::kDate));
    f.fields.push_back(make_field("check", "Opening balance check", classic::kReadOnly, 600));
    // Both fallback fields differ only in key, label and heading, so one helper builds them; the
    // empty heading of the second keeps it under the first one's.
    auto ledger_list = [&app](const std::string& key, const std::string& label, const std::string& heading) {
        FormField l = make_field(key, label, classic::kList, 340);
        l.heading = heading;
        l.list = [&app] { return classic::master_list(app, "ledger"); };
        l.list_title = "List of Ledgers";
        l.master = "ledger";
        return l;
    };
    f.fields.push_back(ledger_list("in", "Money in - not matched, goes to", "Rows with no ledger found"));
    f.fields.push_back(ledger_list("out", "Money out - not matched, goes to", ""));
    FormField upi = make_field("upi", "UPI rows with no party", classic::kList, 340);
    // The texts come from the same constants as upi_choice_of, so the value preset above is always
    // one of the list's entries.
    upi.list = [] { return std::vector<Opt>{Opt{kUpiEach}, Opt{kUpiCommon}, Opt{kUpiNone}}; };
    upi.list_title = "UPI rows";
    f.fields.push_back(upi);
    f.fields.push_back(make_field("ana", "Charges, interest, EMI to ledgers", classic::kYesNo));
    f.fields.push_back(make_field("big", "Above this, no party found: Suspense", classic::kAmount, 160));

    // Run once here, after the bank and from values are set, since on_change answers only to later
    // edits.
    opening_check(app, *job, f);
    f.on_change = [&app, job](FormEditor& form_, const std::string& key) {
        // The check compares balances before the first day, so only the bank ledger and the from
        // date can change it.
        if (key == "bank" || key == "from") opening_check(app, *job, form_);
    };
    f.on_accept = [&app, job](FormEditor& form_) { show_preview(app, job, form_); };
    app.push(std::move(form));
}

FormField make_field(const std::string& key, const std::string& label, int kind, int width) {
    FormField f(key, label, kind);
    f.width = width;
    return f;
}

// Only builds the form; the caller adds values, fields and the accept, then hands it to app.push.
std::unique_ptr<FormEditor> popup_form(const std::string& title, int width, int label_width) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = title;
    form->popup = true;
    form->popup_width = width;
    form->label_width = label_width;
    form->prompt = "";
    return form;
}

// The bank's view: a positive balance is money it owes the customer, so 25000 paise is 250 rupees
// Cr here and Dr in books_side_text. Zero shows as Cr here and as Dr there.
std::string bank_side_text(std::int64_t paise) {
    return format_paise(paise < 0 ? -paise : paise) + (paise < 0 ? " Dr" : " Cr");
}

std::string books_side_text(std::int64_t paise) {
    return format_paise(paise < 0 ? -paise : paise) + (paise < 0 ? " Cr" : " Dr");
}

// Turns the typed limit into paise. Commas and spaces are dropped first because strtod would stop
// at them, so "50,000" is read as 50000 rupees.
std::int64_t threshold_paise(std::string_view typed) {
    std::string text;
    for (char c : typed)
        if (c != ',' && c != ' ') text += c;
    // A leading "(-)" is turned into a plain minus sign, the only form of it that strtod reads.
    if (text.rfind("(-)", 0) == 0) text = "-" + text.substr(3);
    if (text.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number; "500x" gives 0 and not 500.
    if (end == text.c_str() || *end != '\0') return 0;
    return to_paise(v);
}

// Anything that is not one of the two known beginnings counts as "each", which is also the default
// of the stored setting.
std::string upi_mode_of(std::string_view choice) {
    if (choice.rfind("One common", 0) == 0) return "common";
    if (choice.rfind("As the rows", 0) == 0) return "none";
    return "each";
}

// The reverse of upi_mode_of: each of the three modes comes back unchanged from a trip through
// both, and an unknown stored mode shows as the first choice.
std::string upi_choice_of(std::string_view mode) {
    if (mode == "common") return kUpiCommon;
    if (mode == "none") return kUpiNone;
    return kUpiEach;
}

std::vector<Opt> bank_ledger_options(App& app) {
    std::vector<Opt> out;
    const Books& books = app.books;
    for (const Ledger& l : books.ledgers) {
        // Overdraft accounts belong to the list too, as they also have statements.
        if (!books.ledger_is_under(l.id, "Bank Accounts") && !books.ledger_is_under(l.id, "Bank OD A/c")) continue;
        Opt o;
        o.text = l.name;
        // The account number tells ledgers with similar names apart; the group name is shown only
        // when there is none.
        if (!l.bank_acno.empty()) {
            o.detail = "A/c " + l.bank_acno;
        } else if (const Group* g = books.group_by_id(l.grp)) {
            o.detail = g->name;
        }
        out.push_back(o);
    }
    return out;
}

// Only informs: it writes the result into the form's check field, and a difference does not stop
// the import.
void opening_check(App& app, const ImportJob& job, FormEditor& form) {
    Books& books = app.books;
    const Ledger* bank = books.ledger_by_name(form.values["bank"]);
    const int date = classic::parse_date_text(form.values["from"], books.working_date);
    // An unknown ledger or unreadable date blanks the line, so a result for the former choice does
    // not stay on the screen.
    if (!bank || date == 0) {
        form.values["check"] = "";
        return;
    }
    // Asked for a single day, because only the opening figure is used, which is the balance before
    // that day.
    const auto totals = books.all_ledger_totals(date, date);
    const auto it = totals.find(bank->id);
    // A ledger missing from the totals counts as a zero opening.
    const std::int64_t in_books = it == totals.end() ? 0 : it->second.opening;
    const std::int64_t in_statement = job.statement.balance_before(date);
    std::string text = "Books " + books_side_text(in_books) + ", statement " + bank_side_text(in_statement);
    // Both sides are positive for money in the account: books at 500000 and a statement at 450000
    // paise show a difference of 500 rupees.
    const std::int64_t diff = in_books - in_statement;
    text += diff == 0 ? " - they agree" : " - DIFFERENCE " + format_paise(diff < 0 ? -diff : diff);
    form.values["check"] = text;
}

void start_import(App& app) {
    if (!app.company_open) return;
    classic::pick_file(app, classic::bank_filters(), [&app](const std::string& path) {
        if (path.empty()) return;
        // One job is made per chosen file; the forms and the grid share it, and it lives as long
        // as one of their callbacks holds it.
        auto job = std::make_shared<ImportJob>();
        job->path = path;
        const std::size_t slash = path.find_last_of('/');
        // The bare name is what the forms, the grid and the saved batch show; a path without a
        // slash is used whole.
        job->file_name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::ifstream in;
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
        if (!in) {
            app.show_message("Cannot open " + path, true);
            return;
        }
        // The whole file is kept in memory, so each new password reads the same bytes without
        // opening the file again.
        job->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        open_settings(app, job);
    });
}

void open_settings(App& app, const JobPtr& job) {
    try {
        // Reading comes first and throws when it fails, so the settings form is never built on a
        // statement without entries.
        read_statement(*job);
        settings_form(app, job);
    } catch (const pdf::NeedPassword& e) {
        // A needed password is not reported as an error but leads to its own form, so this case
        // stands before the general one.
        ask_password(app, job, e.wrong);
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
    }
}

// All answers are checked before the matching runs. The settings form is not closed here, so it
// lies under the grid and can be accepted again with other choices.
void show_preview(App& app, const JobPtr& job, FormEditor& form) {
    Books& books = app.books;
    const Ledger* bank = books.ledger_by_name(form.values["bank"]);
    if (!bank) throw std::runtime_error("Select the bank ledger (Alt+C creates one)");
    // The ids are kept for the work below, and the bank ledger is looked up afresh after the
    // matching instead of using this pointer again.
    const std::int64_t bank_id = bank->id;
    const int from = classic::parse_date_text(form.values["from"], books.working_date);
    const int to = classic::parse_date_text(form.values["to"], books.working_date);
    // Zero is an unreadable date. Equal dates are allowed and import a single day.
    if (to == 0 || from == 0 || to < from) throw std::runtime_error("Enter valid dates");
    if (from < app.period_from || to > app.period_to)
        throw std::runtime_error("The dates must be inside the current period (Alt+F2)");
    const Ledger* in = books.ledger_by_name(form.values["in"]);
    const Ledger* out = books.ledger_by_name(form.values["out"]);
    if (!in || !out)
        throw std::runtime_error("Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)");
    const std::int64_t in_id = in->id, out_id = out->id;
    BankMatchOptions options;
    options.upi_mode = upi_mode_of(form.values["upi"]);
    options.analyse = form.is_yes("ana");
    options.big = threshold_paise(form.values["big"]);
    // The masters right is needed unless UPI rows are left to the fallback ledgers and the
    // analysis is switched off.
    if (options.upi_mode != "none" || options.analyse) app.require_right("manage_masters");

    // Replaces the whole match, so ledgers chosen and rows left out in an earlier grid of this job
    // are gone after a second accept.
    job->match = match_bank_rows(books, job->statement, bank_id, from, to, in_id, out_id, options);
    books.set_meta("bank_upi_mode", options.upi_mode);
    books.set_meta("bank_analyse", options.analyse ? "1" : "0");
    // Stored in paise as a plain whole number, the form in which meta_int reads it back for the
    // next import.
    books.set_meta("bank_big", std::to_string(options.big));
    // The three options above are already stored when this throws, while the fallback ledgers
    // below are remembered only once there are rows to show.
    if (job->match.matches.empty()) throw std::runtime_error("The statement has no entries between these dates");
    books.set_meta("bank_in_ledger", std::to_string(in_id));
    books.set_meta("bank_out_ledger", std::to_string(out_id));

    // A bank ledger without an account number learns the statement's.
    if (const Ledger* l = books.ledger_by_id(bank_id);
        l && l->bank_acno.empty() && !job->statement.account.empty()) {
        // Works on a copy because the books hand out the ledger read-only. The IFSC is filled in
        // only where the ledger has none, so one entered by hand is kept.
        Ledger copy = *l;
        copy.bank_acno = job->statement.account;
        if (!job->statement.ifsc.empty() && copy.ifsc.empty()) copy.ifsc = job->statement.ifsc;
        try {
            books.save_ledger(copy);
        } catch (const std::exception&) {
            // The import goes on without it.
        }
    }
    open_entries(app, job);
}

}  // namespace bank
