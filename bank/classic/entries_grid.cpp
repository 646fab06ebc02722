// The entries grid of a bank statement import: one row per statement row with
// its proposed ledger and voucher type, the summary tiles and the note that
// warn of a disagreeing opening balance or rows to check, the keys that leave
// rows out, and the forms and keys that give rows their ledgers.
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "bank/classic/import_screens.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/navigation.h"
#include "ui/classic/opt.h"
#include "ui/classic/table_preview.h"

namespace bank {

namespace {

using classic::TablePreview;

// Amounts are signed paise, so callers that name the direction in words print the size through
// this.
std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// Puts the separator only between pieces, so a fact skipped by the caller leaves no stray bar at
// either end of the line.
void add_fact(std::string& line, const std::string& piece) {
    if (!line.empty()) line += "   |   ";
    line += piece;
}

// The tiles, the note, its warning and the accept caption of the grid.
void fill_summary(TablePreview& grid, const BankMatchResult& match) {
    // The counts and sums cover entered rows only, except to_check, which is taken before the
    // include test and so also counts rows that are left out.
    int entered = 0, not_matched = 0, to_check = 0;
    std::int64_t money_in = 0, money_out = 0;
    for (const BankMatch& m : match.matches) {
        if (!m.row.note.empty()) ++to_check;
        if (!m.include) continue;
        ++entered;
        // Withdrawals are negative, so subtracting them makes money_out a positive total: rows of
        // 50000, -20000 and -10000 paise give 50000 in and 30000 out.
        if (m.row.amount >= 1) money_in += m.row.amount;
        else money_out -= m.row.amount;
        // An empty basis marks a row for which no ledger was found; fill_rows gives the same rows
        // the warning tone.
        if (m.basis.empty()) ++not_matched;
    }
    // Both openings carry the same sign, positive for money in the account, so they subtract
    // directly. Books at 150000 and a statement at 120000 give 30000 paise, shown as 300 rupees.
    const std::int64_t diff = match.books_opening - match.statement_opening;
    grid.tiles = {
        {"ENTRIES TO SAVE", int_text(entered) + " of " + int_text(static_cast<std::int64_t>(match.matches.size()))},
        {"MONEY IN (RECEIPTS)", format_paise(money_in, true)},
        {"MONEY OUT (PAYMENTS)", format_paise(money_out, true)},
        {"NOT MATCHED", int_text(not_matched)},
        {"OPENING DIFFERENCE", diff == 0 ? std::string("None") : format_paise(magnitude(diff))},
    };
    std::string note;
    if (diff != 0) {
        // The two sides are worded by different helpers because the same balance is a debit in the
        // books and a credit at the bank.
        note = "Opening balance on " + date_text(match.from) + " differs: books " +
               books_side_text(match.books_opening) + ", statement " + bank_side_text(match.statement_opening) +
               " - difference " + format_paise(magnitude(diff)) +
               ". Entries before this date may be missing or entered twice.";
    } else {
        note = "Opening balance on " + date_text(match.from) + " agrees with the books (" +
               books_side_text(match.books_opening) + ").";
    }
    if (to_check != 0) note += "   " + int_text(to_check) + " row(s) in red: check against the PDF.";

    // Facts are added only when their count or sum is not zero, so a plain statement gets no
    // second line in the note.
    const StatementSummary s = summarise_statement(match);
    auto amount = [](std::int64_t v) { return format_paise(v, true); };
    std::string facts;
    if (s.charges_count != 0) add_fact(facts, "Bank charges " + amount(s.charges) + " (" + int_text(s.charges_count) + ")");
    if (s.interest_count != 0) add_fact(facts, "Interest " + amount(s.interest));
    if (s.emi_count != 0) add_fact(facts, "EMI / loan " + amount(s.emi) + " (" + int_text(s.emi_count) + ")");
    if (s.loan != 0) add_fact(facts, "Loan received " + amount(s.loan));
    if (s.cash_in != 0 || s.cash_out != 0) add_fact(facts, "Cash in " + amount(s.cash_in) + " / out " + amount(s.cash_out));
    if (s.upi_count != 0) add_fact(facts, "UPI in " + amount(s.upi_in) + " / out " + amount(s.upi_out));
    if (s.unassigned_count != 0)
        add_fact(facts, int_text(s.unassigned_count) + " not known: " + amount(s.unassigned) + " (Suspense)");
    // At most three monthly repeats are named, which keeps the line short when the statement has
    // many.
    for (std::size_t i = 0; i < s.recurring.size() && i < 3; ++i) add_fact(facts, "Repeats monthly - " + s.recurring[i]);
    if (!facts.empty()) note += "\n" + facts;

    grid.note = note;
    // Only an opening difference or rows to check raise the alert; the facts line is plain
    // information and does not change it.
    grid.note_alert = diff != 0 || to_check != 0;
    grid.accept_caption = "save " + int_text(entered) + " entries";
}

// The negative test must come before the cast, since -1 as std::size_t would be a huge number. The
// row helpers below index the matches without testing again.
bool row_inside(const ImportJob& job, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < job.match.matches.size();
}

void move_down(TablePreview& grid) {
    // The size is cast to int so that the comparison stays signed. With five rows a cursor at 4
    // stays there, and with no rows it does not move at all.
    if (grid.cursor + 1 < static_cast<int>(grid.rows.size())) ++grid.cursor;
}

// Space: the row is entered or left out.
void toggle_row(App& app, ImportJob& job, TablePreview& grid, int row) {
    BankMatch& m = job.match.matches[static_cast<std::size_t>(row)];
    m.include = !m.include;
    // Entering the row again clears the remark, including one that was set before the grid opened,
    // because fill_rows shows the remark in the ledger column of left-out rows.
    m.remark = m.include ? std::string() : std::string("left out");
    // The rows are rebuilt before the cursor moves, as move_down takes its limit from the rows
    // then in the grid.
    fill_rows(app, grid, job);
    move_down(grid);
}

// Alt+L: the ledger named after the row's party, made when missing.
void ledger_by_name(App& app, ImportJob& job, TablePreview& grid, int row) {
    // The right is asked for before anything is touched; a refusal thrown here reaches the user
    // through the catch in entries_key.
    app.require_right("manage_masters");
    // The change goes into the job's match, not into the grid, so the grid shows it only after
    // fill_rows has run.
    const std::int64_t id = party_from_name(app.books, job.match, static_cast<std::size_t>(row), "");
    fill_rows(app, grid, job);
    const Ledger* l = app.books.ledger_by_id(id);
    app.show_message("Ledger " + (l ? l->name : std::string()) + " - its rows go to it");
}

// Alt+N: party ledgers from the UPI ids (or names) of the unmatched rows.
void ledgers_from_upi(App& app, ImportJob& job, TablePreview& grid) {
    const int made = make_missing_parties(app.books, job.match);
    fill_rows(app, grid, job);
    if (made > 0) {
        app.show_message(int_text(made) + " party ledger(s) made from the UPI ids (names as the bank wrote them)");
    } else {
        app.show_message("Every row with a UPI id has a ledger already", true);
    }
}

// Alt+U: every UPI row without a ledger of its own to the common UPI ledger.
// Rows remembered, chosen by hand, found by their own UPI id or by a phone
// number keep their ledgers.
void all_upi_to_one(App& app, ImportJob& job, TablePreview& grid) {
    app.require_right("manage_masters");
    // The common ledger is settled before the loop, so a missing group stops the key with no row
    // changed.
    const std::int64_t common = upi_common_ledger(app.books);
    if (common == 0) throw std::runtime_error("Group Sundry Debtors is missing");
    int moved = 0;
    for (std::size_t i = 0; i < job.match.matches.size(); ++i) {
        const BankMatch& m = job.match.matches[i];
        const std::string& basis = m.basis;
        // Rows already on the common ledger pass this test, so pressing the key again can assign
        // and count them a second time.
        if (basis.rfind("UPI ", 0) == 0 && basis != kBasisUpiCommon) continue;
        if (basis.rfind("phone ", 0) == 0) continue;
        if (row_kind(m.row) != "upi") continue;
        if (basis == kBasisRemembered || basis == kBasisChosen) continue;
        // The last argument is the one choose_ledger fills from its "same party" answer; false
        // keeps the change to this row, and the loop decides about each of the others by itself.
        assign_ledger(app.books, job.match, i, common, false);
        // Written after the assignment, so the row ends with the common basis whatever
        // assign_ledger has put there. The skip tests above rely on this mark at the next press.
        job.match.matches[i].basis = kBasisUpiCommon;
        ++moved;
    }
    fill_rows(app, grid, job);
    app.show_message(int_text(moved) + " UPI row(s) to UPI Transaction");
}

}  // namespace

// Counts the rows that would be saved although they carry a note; save_bank_entries asks for
// confirmation when this is not zero. Leaving such a row out takes it off the count.
int disagreeing_rows(const BankMatchResult& match) {
    int n = 0;
    for (const BankMatch& m : match.matches) n += m.include && !m.row.note.empty();
    return n;
}

// Rebuilds the whole grid from the job. Rows are added in the order of the matches with none
// skipped, so a grid row number is also the index into job.match.matches; the keys and forms
// depend on that, and sorting or hiding rows here would make them change the wrong entry.
void fill_rows(App& app, TablePreview& grid, const ImportJob& job) {
    const Books& books = app.books;
    grid.rows.clear();
    for (const BankMatch& m : job.match.matches) {
        const BankTxn& t = m.row;
        TablePreview::Row r;
        std::string narration = t.narration;
        // The note of the statement row comes first and the reason of the match second, each in
        // its own brackets, so a row with both shows two.
        if (!t.note.empty()) narration += "   [" + t.note + "]";
        if (!m.reason.empty()) narration += "   [" + m.reason + "]";
        std::string ledger, type;
        if (m.include) {
            const Ledger* l = books.ledger_by_id(m.ledger);
            // A question mark shows that the ledger id of an entered row is not found in the
            // books.
            ledger = l ? l->name : std::string("?");
            // Any voucher type other than Receipt or Payment is shown as Contra.
            type = m.vtype == "Receipt" ? "Rcpt" : m.vtype == "Payment" ? "Pymt" : "Contra";
        } else {
            ledger = m.remark;
        }
        // The cells must keep the order of the columns set in open_entries. The sign picks the
        // column: -25000 shows 250 rupees under Withdrawal and leaves Deposit blank, while a zero
        // amount leaves both blank.
        r.cells = {date_text(t.date),
                   narration,
                   t.amount < 0 ? format_paise(-t.amount) : std::string(),
                   t.amount >= 1 ? format_paise(t.amount) : std::string(),
                   t.has_balance ? bank_side_text(t.balance) : std::string(),
                   ledger,
                   type};
        // The order of the tests is the priority: a left-out row is muted even when it has a note,
        // and a note outranks a missing ledger.
        if (!m.include) r.tone = TablePreview::kMuted;
        else if (!t.note.empty()) r.tone = TablePreview::kError;
        else if (m.basis.empty()) r.tone = TablePreview::kWarning;
        else r.tone = TablePreview::kNormal;
        grid.rows.push_back(std::move(r));
    }
    // Done on every refill, so the tiles, the note and the accept caption follow each change of
    // the rows without a call of their own.
    fill_summary(grid, job.match);
}

void open_entries(App& app, const JobPtr& job) {
    auto screen = std::make_unique<TablePreview>();
    TablePreview& grid = *screen;
    grid.title_text = "Bank Statement - Entries";
    const Ledger* bank = app.books.ledger_by_id(job->match.bank_ledger);
    grid.subtitle = (bank ? bank->name : std::string()) + "   " + date_text(job->match.from) + " to " +
                    date_text(job->match.to) + "   " + job->file_name;
    grid.columns = {{"Date", 90, false},    {"Narration", 0, false}, {"Withdrawal", 105, true},
                    {"Deposit", 105, true}, {"Balance", 125, true},  {"Ledger", 200, false},
                    {"Type", 58, false}};
    grid.discard_question = "Discard the statement? Nothing will be saved";
    // Enter reaches the grid through on_enter, the other five keys through entries_key; a button
    // added here does nothing until a case is added there.
    grid.extra_keys = {key_button("Enter", "Change ledger", plat::VK_RETURN),
                       key_button("Space", "Enter / leave out", plat::VK_SPACE),
                       key_button("Alt+C", "New party ledger", 'C', false, true),
                       key_button("Alt+L", "Ledger by the name", 'L', false, true),
                       key_button("Alt+N", "Ledgers for all UPI ids", 'N', false, true),
                       key_button("Alt+U", "All UPI to one ledger", 'U', false, true)};
    fill_rows(app, grid, *job);
    // The plain pointer stays good after the move below, because moving the unique_ptr hands over
    // the owner and not the object. The callbacks live in that same grid, and each holds its own
    // share of the job.
    TablePreview* g = &grid;
    grid.on_enter = [&app, job, g](int row) { choose_ledger(app, job, *g, row); };
    grid.on_key = [&app, job, g](const Key& k, int row) { return entries_key(app, job, *g, k, row); };
    grid.on_accept = [&app, job, g] { save_bank_entries(app, job, *g); };
    app.push(std::move(screen));
}

bool entries_key(App& app, const JobPtr& job, TablePreview& grid, const Key& k, int row) {
    // Space comes from the window as a typed character; from a key button or
    // a script as the key itself. Letters typed never act on rows.
    const bool space = !k.ctrl && !k.alt && ((k.ch == 0 && k.vk == plat::VK_SPACE) || k.ch == u' ');
    const bool alt_key = k.ch == 0 && k.alt && !k.ctrl;
    // False tells the grid that the key was not used here.
    if (!space && !alt_key) return false;
    // Tested once for all keys, but Alt+N and Alt+U work on the whole statement and ignore it.
    const bool inside = row_inside(*job, row);
    // Whatever the actions throw, such as a missing right, becomes a message, and the key still
    // counts as used.
    try {
        if (space) {
            if (!inside) return false;
            toggle_row(app, *job, grid, row);
            return true;
        }
        switch (k.vk) {
        case 'C':
            if (!inside) return false;
            // Takes the shared job, not a reference as the other actions do, because its form
            // stays open after this call returns.
            new_party(app, job, grid, row);
            return true;
        case 'L':
            if (!inside) return false;
            ledger_by_name(app, *job, grid, row);
            return true;
        case 'N': ledgers_from_upi(app, *job, grid); return true;
        case 'U': all_upi_to_one(app, *job, grid); return true;
        default: return false;
        }
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
        return true;
    }
}

void choose_ledger(App& app, const JobPtr& job, TablePreview& grid, int row) {
    // Tested here as well, since Enter arrives through on_enter and does not pass the test in
    // entries_key.
    if (!row_inside(*job, row)) return;
    const BankMatch& m = job->match.matches[static_cast<std::size_t>(row)];
    const std::string key = party_key(m.row.narration);
    int same = 0;
    // An empty key means that no party was recognised; without this test all such rows would count
    // as one party.
    if (!key.empty()) {
        for (std::size_t i = 0; i < job->match.matches.size(); ++i)
            if (static_cast<int>(i) != row && party_key(job->match.matches[i].row.narration) == key) ++same;
    }
    auto form = popup_form("Ledger for this row", 760, 220);
    FormEditor& f = *form;
    const std::int64_t a = m.row.amount;
    f.values["row"] = date_text(m.row.date) + "   " + (a > 0 ? "In " : "Out ") + format_paise(magnitude(a), true);
    f.values["narr"] = m.row.narration;
    const Ledger* current = app.books.ledger_by_id(m.ledger);
    f.values["ledger"] = current ? current->name : std::string();
    // Preset to Yes when other rows share the party. With none the field is not shown, and the
    // stored No keeps the accept to this one row.
    f.values["same"] = same > 0 ? "Yes" : "No";
    f.values["use"] = m.include ? "Yes" : "No";
    f.fields.push_back(make_field("row", "Row", classic::kReadOnly));
    f.fields.push_back(make_field("narr", "Narration", classic::kReadOnly, 480));
    FormField ledger = make_field("ledger", "Ledger", classic::kList, 340);
    ledger.list = [&app] { return classic::master_list(app, "ledger"); };
    ledger.list_title = "List of Ledgers";
    ledger.master = "ledger";
    f.fields.push_back(ledger);
    if (same > 0)
        f.fields.push_back(make_field("same", "Same party: " + int_text(same) + " more row(s)", classic::kYesNo));
    f.fields.push_back(make_field("use", "Enter this row", classic::kYesNo));
    TablePreview* g = &grid;
    // Captures the row number and not the reference m, so the entry is looked up again in the
    // match as it is when the form is accepted.
    f.on_accept = [&app, job, g, row](FormEditor& form_) {
        Books& books = app.books;
        const Ledger* l = books.ledger_by_name(form_.values["ledger"]);
        // Both checks throw before the match is changed, so a refused ledger leaves the row as it
        // was.
        if (!l) throw std::runtime_error("Select a ledger (Alt+C creates one)");
        // The voucher would otherwise have the bank ledger on both of its sides.
        if (l->id == job->match.bank_ledger) throw std::runtime_error("That is the bank ledger itself");
        assign_ledger(books, job->match, static_cast<std::size_t>(row), l->id, form_.is_yes("same"));
        BankMatch& target = job->match.matches[static_cast<std::size_t>(row)];
        // Set after assign_ledger so that the answer in the form has the last word for this row.
        // An existing remark is kept when the row stays out, and only an empty one becomes "left
        // out".
        target.include = form_.is_yes("use");
        if (target.include) target.remark.clear();
        else if (target.remark.empty()) target.remark = "left out";
        app.pop();
        fill_rows(app, *g, *job);
        move_down(*g);
    };
    app.push(std::move(form));
}

void new_party(App& app, const JobPtr& job, TablePreview& grid, int row) {
    if (!row_inside(*job, row)) return;
    const BankMatch& m = job->match.matches[static_cast<std::size_t>(row)];
    const std::string& narration = m.row.narration;
    std::string upi = narration_upi_id(narration);
    if (upi.empty()) {
        const std::string key = party_key(narration);
        // Without a UPI id the party key stands in for one if it has no space and more than three
        // characters: "ravi.k" is taken, "abc" and "ravi kumar" are not.
        if (key.size() > 3 && key.find(' ') == std::string::npos) upi = key;
    }
    std::string name = narration_party_name(narration);
    if (name.empty()) name = upi;
    // Without an @ the find gives npos and substr keeps the whole text. "9800000000@upi" leaves
    // ten digits, which are offered as the phone; "ravi@upi" offers none.
    const std::string before_at = upi.substr(0, upi.find('@'));
    const bool ten_digits =
        before_at.size() == 10 && before_at.find_first_not_of("0123456789") == std::string::npos;

    auto form = popup_form("New party ledger", 760, 200);
    FormEditor& f = *form;
    f.values["narr"] = narration;
    f.values["name"] = name;
    f.values["under"] = m.row.amount > 0 ? "Sundry Debtors" : "Sundry Creditors";
    f.values["upi"] = upi;
    f.values["phone"] = ten_digits ? before_at : std::string();
    f.fields.push_back(make_field("narr", "Narration", classic::kReadOnly, 500));
    f.fields.push_back(make_field("name", "Name", classic::kText));
    FormField under = make_field("under", "Under", classic::kList);
    under.list = [&app] { return classic::master_list(app, "group"); };
    under.list_title = "List of Groups";
    f.fields.push_back(under);
    f.fields.push_back(make_field("upi", "UPI ID", classic::kText));
    f.fields.push_back(make_field("phone", "Phone", classic::kText));
    TablePreview* g = &grid;
    f.on_accept = [&app, job, g, row](FormEditor& form_) {
        // Asked for at accept and not on opening, so the form can be looked at without the right.
        app.require_right("manage_masters");
        Books& books = app.books;
        const std::string typed = trim(form_.values["name"]);
        if (typed.empty()) throw std::runtime_error("Type the name");
        std::int64_t id = 0;
        // A name already in the books uses that ledger as it stands; the group, UPI id and phone
        // typed in the form are then ignored.
        if (const Ledger* found = books.ledger_by_name(typed)) {
            id = found->id;
        } else {
            const Group* group = books.group_by_name(form_.values["under"]);
            if (!group) throw std::runtime_error("Select the group");
            Ledger l;
            l.name = typed;
            l.grp = group->id;
            l.state = books.company.state;
            // Spaces are dropped and letters lowered, so "Ravi @UPI" is stored as "ravi@upi".
            std::string upi_id;
            for (char c : form_.values["upi"])
                if (c != ' ') upi_id += c;
            l.upi = lower(upi_id);
            // The registration type follows from the UPI id alone: with one the party is a
            // Consumer, without one Unregistered.
            l.reg_type = l.upi.empty() ? "Unregistered" : "Consumer";
            l.phone = clean_phones(form_.values["phone"]);
            id = books.save_ledger(l);
        }
        // True gives the ledger to the other rows of the same party too, without asking as
        // choose_ledger does.
        assign_ledger(books, job->match, static_cast<std::size_t>(row), id, true);
        app.pop();
        fill_rows(app, *g, *job);
        app.show_message("Ledger " + typed + " - its rows go to it");
    };
    app.push(std::move(form));
    // The focus is moved to the name past the read-only narration, and only after the push, when
    // the form is the top screen.
    if (auto* top = dynamic_cast<FormEditor*>(app.top_screen())) top->focus("name");
}

}  // namespace bank
