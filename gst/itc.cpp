// The ITC register: the period's purchases and inward debit notes read in one
// ordered pass, their tax sorted by head from the ledgers, the user's ITC
// marks, the match against the imported GSTR-2B rows, and the report.
#include "gst/itc.h"

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "gst/figures.h"
#include "gst/gstr2b.h"
#include "gst/month_cells.h"
#include "reports/report.h"

namespace gst {

namespace {

// Builds the register of input tax credit for a period and stores the user's mark on a voucher.
// itc_rows walks the vouchers and their entries side by side inside one read transaction, sorts
// each amount by its ledger's head, adds the stored mark and has match_lines compare the result
// with itc_2b. itc_register turns those lines into a table with totals, and uses their GSTIN and
// invoice keys to find the itc_2b rows that no line accounts for. Marks live in meta, so a newly
// saved one shows when the register is built again.
constexpr const char* kMarkPrefix = "itc.";

// Where an entry's amount goes, by its ledger.
enum class Head { none, taxable, igst, cgst, sgst, cess };

// Tells which column a ledger's amounts belong to. Under Duties & Taxes a ledger counts only when
// its tax type is GST or its name is exactly one of the four duty names. Any other ledger is
// taxable value unless it is a round-off ledger; an unknown id gives none.
Head ledger_head(const Books& books, std::int64_t ledger_id) {
    const Ledger* l = books.ledger_by_id(ledger_id);
    if (!l) return Head::none;
    const std::string name = lower(l->name);
    if (books.ledger_is_under(ledger_id, "Duties & Taxes")) {
        const bool gst = lower(l->tax_type) == "gst" || name == "cgst" || name == "sgst" || name == "igst" ||
                         name == "cess";
        if (!gst) return Head::none;
        const std::string duty = lower(l->duty_head);
        auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
        // The order decides when name and duty head disagree: IGST is tested first, then CGST,
        // then SGST together with UTGST. A GST ledger that none of the three tests recognises
        // falls through to cess.
        if (has(name, "igst") || has(duty, "integrated")) return Head::igst;
        if (has(name, "cgst") || has(duty, "central")) return Head::cgst;
        if (has(name, "sgst") || has(name, "utgst") || has(duty, "state")) return Head::sgst;
        return Head::cess;
    }
    return l->roundoff ? Head::none : Head::taxable;
}

// The period text of a month as the GSTR-2B files write it: MMYYYY.
std::string period_of(int month) {
    char buf[16];
    // 202504 becomes "042025": the remainder 4 is padded to two digits and the quotient is 2025.
    // The text is compared with itc_2b.period, so the padding matters.
    std::snprintf(buf, sizeof buf, "%02d%04d", month % 100, month / 100);
    return buf;
}

ItcMark parse_mark(const std::string& value) {
    ItcMark m;
    if (value.empty()) return m;
    // Without a bar, find gives npos and substr takes the whole text. "Reversed|202505" splits
    // into Reversed and 202505; atoi gives 0 when no number follows the bar.
    const std::size_t bar = value.find('|');
    m.status = value.substr(0, bar);
    if (bar != std::string::npos) m.month = std::atoi(value.c_str() + bar + 1);
    return m;
}

// Every stored ITC mark by voucher id, read in one range of meta's key.
std::map<std::int64_t, std::string> all_marks(Books& books) {
    std::map<std::int64_t, std::string> out;
    // '/' comes right after '.' in ASCII, so this half-open range holds just the keys that begin
    // with "itc.".
    db::Statement st(books.db, "SELECT k,v FROM meta WHERE k>='itc.' AND k<'itc/'");
    while (st.step()) {
        const std::string key = db::column_text(st, 0);
        const std::string digits = key.substr(4);
        // A key whose rest is not all digits names no voucher and must not reach parse_int64.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        out[parse_int64(digits)] = db::column_text(st, 1);
    }
    return out;
}

std::int64_t line_tax(const ItcLine& l) { return l.igst + l.cgst + l.sgst + l.cess; }

// Matches the lines against itc_2b; debit notes (negative lines) are left
// alone, GSTR-2B holds invoices.
void match_lines(Books& books, std::vector<ItcLine>& lines, const std::vector<bool>& notes) {
    std::set<std::string> periods;
    {
        db::Statement st(books.db, "SELECT DISTINCT period FROM itc_2b");
        while (st.step()) periods.insert(db::column_text(st, 0));
    }
    // With nothing imported there is nothing to compare with, so matches stay empty instead of
    // reading "Not in 2B".
    if (periods.empty()) return;
    db::Statement find(books.db, "SELECT period, igst+cgst+sgst+cess FROM itc_2b WHERE gstin=? AND inv_norm=? ORDER BY id");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ItcLine& l = lines[i];
        // notes runs parallel to lines: index i has to mean the same voucher in both.
        if (notes[i]) continue;
        const std::string claimed = period_of(l.claim_month), own = period_of(l.date / 100);
        // One of the two months being imported is enough to go on, and the search then takes in
        // rows of all periods.
        if (!periods.count(claimed) && !periods.count(own)) continue;
        find.bind_text(l.gstin).bind_text(normalize_invoice_no(l.invoice));
        // The claim month's statement wins, then the voucher month's, then the first.
        int best_rank = 3;
        std::int64_t tax = 0;
        while (find.step()) {
            const std::string period = db::column_text(find, 0);
            // For a voucher of 202504 claimed in 202505, a row of period 052025 ranks 0, one of
            // 042025 ranks 1 and others 2. The strict comparison keeps the lowest id among rows of
            // equal rank; a best_rank still at 3 means no row was found.
            const int rank = period == claimed ? 0 : period == own ? 1 : 2;
            if (rank < best_rank) {
                best_rank = rank;
                tax = sqlite3_column_int64(find, 1);
            }
        }
        find.run();  // reset for the next line
        // Amounts are paise, so a difference of up to one rupee still matches: against 180000 in
        // the books, 180100 is Matched and 180101 differs.
        if (best_rank == 3)
            l.match = "Not in 2B";
        else if (std::llabs(tax - line_tax(l)) > 100)
            l.match = "Amount differs (2B " + format_paise(tax) + ")";
        else
            l.match = "Matched";
    }
}

// Adds to the section the GSTR-2B rows of every period dated from..to whose
// GSTIN and invoice are not among the books' keys, by date (then as
// imported), read in the order of the date index: nothing is sorted, and
// the rows the books have are dropped before anything is copied.
void add_rows_not_in_books(Books& books, int from, int to, const std::unordered_set<std::string>& keys,
                           reports::RSection& section) {
    db::Statement st(books.db,
                     "SELECT gstin, inv_norm, date, name, inv_no, taxable, igst+cgst+sgst+cess FROM itc_2b "
                     "WHERE date>=? AND date<=? ORDER BY date, id");
    st.bind_int(from).bind_int(to);
    std::string key;
    while (st.step()) {
        // Has to be put together exactly as itc_register builds its keys (GSTIN, bar, normalised
        // invoice number), or booked invoices would be listed as missing.
        key = db::column_text(st, 0);
        key += '|';
        key += db::column_text(st, 1);
        if (keys.count(key)) continue;
        reports::RRow r({date_text(sqlite3_column_int(st, 2)), db::column_text(st, 3), db::column_text(st, 0),
                         db::column_text(st, 4), money_cell(sqlite3_column_int64(st, 5)),
                         money_cell(sqlite3_column_int64(st, 6))});
        r.colours = "     r";
        section.rows.push_back(std::move(r));
    }
}

}  // namespace

// save_itc_mark accepts only these texts, and itc_status_choices pairs its descriptions with them
// by position, so a change here needs one there too.
const std::vector<std::string>& itc_statuses() {
    static const std::vector<std::string> statuses = {"Eligible", "Ineligible", "Blocked", "Reversed"};
    return statuses;
}

// Looks up a single mark for the form; the register takes them all at once through all_marks.
ItcMark itc_mark(Books& books, std::int64_t voucher) {
    return parse_mark(books.get_meta(kMarkPrefix + std::to_string(voucher)));
}

// The write comes last, so an unknown status leaves the old mark in place. The month is stored as
// given: Blocked with 0 becomes "Blocked|0".
void save_itc_mark(Books& books, std::int64_t voucher, const std::string& status, int claim_month) {
    if (books.rights_check) books.rights_check("alter_vouchers");
    bool known = false;
    for (const std::string& s : itc_statuses()) known = known || s == status;
    if (!known) throw std::runtime_error("ITC status: Eligible, Ineligible, Blocked or Reversed");
    books.set_meta(kMarkPrefix + std::to_string(voucher), status + "|" + std::to_string(claim_month));
}

std::vector<ItcLine> itc_rows(Books& books, int from, int to) {
    // match_lines selects from itc_2b even when nothing was imported, so the table is seen to
    // before the reading starts.
    ensure_itc_2b(books);
    // One read transaction for the thousands of look-ups below, not a lock
    // taken and given back for each.
    db::Transaction read(books.db);
    // Both statements share this filter and order; entries only adds the sequence within a
    // voucher. Changing one alone would make the merge below lose its place and leave amounts off
    // the lines.
    const std::string where = " WHERE t.base IN ('Purchase','Debit Note') AND v.date>=? AND v.date<=? AND " +
                              books.posting_filter("v") + " ORDER BY v.date, v.id";
    db::Statement head(books.db,
                       "SELECT v.id, v.date, COALESCE(v.number,''), COALESCE(v.ref_no,''), COALESCE(v.party,0), "
                       "t.base FROM vouchers v JOIN vtypes t ON t.id=v.vtype" + where);
    db::Statement entries(books.db,
                          "SELECT e.voucher, e.ledger, e.amount FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                          "JOIN entries e ON e.voucher=v.id" + where + ", e.seq, e.id");
    for (db::Statement* st : {&head, &entries}) st->bind_int(from).bind_int(to);
    const std::map<std::int64_t, std::string> marks = all_marks(books);
    std::map<std::int64_t, Head> heads;  // by ledger id, worked out once

    std::vector<ItcLine> lines;
    std::vector<bool> notes;
    // entries stands on the first row not yet used, and entry_row tells whether there is one.
    bool entry_row = entries.step();
    while (head.step()) {
        ItcLine l;
        l.voucher = sqlite3_column_int64(head, 0);
        l.date = sqlite3_column_int(head, 1);
        const std::string number = db::column_text(head, 2), ref = db::column_text(head, 3);
        const std::int64_t party = sqlite3_column_int64(head, 4);
        const bool note = db::column_text(head, 5) == "Debit Note";
        const int sign = note ? -1 : 1;
        // The entries run in the same order, so this voucher's come next.
        for (; entry_row && sqlite3_column_int64(entries, 0) == l.voucher; entry_row = entries.step()) {
            const std::int64_t ledger = sqlite3_column_int64(entries, 1), amount = sqlite3_column_int64(entries, 2);
            // The party's entry is the other side of the bill, neither value nor tax.
            if (ledger == party) continue;
            auto at = heads.find(ledger);
            if (at == heads.end()) at = heads.emplace(ledger, ledger_head(books, ledger)).first;
            switch (at->second) {
                case Head::igst: l.igst += amount; break;
                case Head::cgst: l.cgst += amount; break;
                case Head::sgst: l.sgst += amount; break;
                case Head::cess: l.cess += amount; break;
                case Head::taxable:
                    // Only amounts running the voucher's way count as value: on a purchase 50000
                    // is added and -200 left out, on a debit note the reverse. The tax heads above
                    // take both signs.
                    if (sign * amount > 0) l.taxable += amount;
                    break;
                case Head::none: break;
            }
        }
        // Has to stand after the entry loop: a voucher's entries must be used up before any
        // continue, or the following vouchers would not find theirs. A voucher whose tax adds up
        // to zero, or that has no entries, gives no line.
        if (line_tax(l) == 0) continue;
        // A debit note raised on a buyer belongs to the sales side.
        if (note && debit_note_outward(books, books.load_voucher(l.voucher))) continue;
        if (const Ledger* p = books.ledger_by_id(party)) {
            l.supplier = p->name;
            l.gstin = p->gstin;
        }
        l.invoice = ref.empty() ? number : ref;
        const auto mark = marks.find(l.voucher);
        // Empty text parses to Eligible with month 0, which the claim month below replaces by the
        // voucher's own: 20250417 / 100 is 202504.
        const ItcMark m = parse_mark(mark == marks.end() ? std::string() : mark->second);
        l.status = m.status;
        l.claim_month = m.month != 0 ? m.month : l.date / 100;
        lines.push_back(std::move(l));
        notes.push_back(note);
    }
    match_lines(books, lines, notes);
    read.commit();
    return lines;
}

reports::RTable itc_register(Books& books, int from, int to) {
    using reports::RRow;
    reports::RTable t;
    t.title = "ITC Register";
    t.subtitle = books.company.name + "  " + date_text(from) + " to " + date_text(to);
    const std::vector<ItcLine> lines = itc_rows(books, from, to);

    reports::RSection s({"Date", "Supplier", "GSTIN", "Invoice", "Taxable", "IGST", "CGST", "SGST", "Cess",
                         "ITC status", "Claimed in", "GSTR-2B"},
                        {2, 4, 4, 2, 3, 2, 2, 2, 2, 2, 2, 3}, "llllrrrrrlll");
    // Serves only as the accumulator of the column totals. Debit notes carry negative amounts, so
    // they lower these and the two credit sums.
    ItcLine sum;
    std::int64_t eligible = 0, other = 0;
    int unmatched = 0;
    std::unordered_set<std::string> keys;
    for (const ItcLine& l : lines) {
        RRow r({date_text(l.date), l.supplier, l.gstin.empty() ? "(unregistered)" : l.gstin, l.invoice,
                money_cell(l.taxable), money_cell(l.igst), money_cell(l.cgst), money_cell(l.sgst), money_cell(l.cess),
                l.status, month_label(l.claim_month), l.match},
               0, false, "itcmark:" + std::to_string(l.voucher));
        // One character for each of the twelve columns: nine blanks up to Cess, then the status, a
        // blank for the month, and the match.
        r.colours = std::string(9, ' ') + (l.status == "Eligible" ? ' ' : 'r') + ' ' +
                    (l.match == "Matched" ? 'g' : l.match.empty() ? ' ' : 'r');
        s.rows.push_back(std::move(r));
        sum.taxable += l.taxable;
        sum.igst += l.igst;
        sum.cgst += l.cgst;
        sum.sgst += l.sgst;
        sum.cess += l.cess;
        (l.status == "Eligible" ? eligible : other) += line_tax(l);
        // An empty match means the line was not compared, so it does not count as a mismatch.
        if (!l.match.empty() && l.match != "Matched") ++unmatched;
        keys.insert(l.gstin + "|" + normalize_invoice_no(l.invoice));
    }
    s.set_total({"Total", "", "", "", money_cell(sum.taxable), money_cell(sum.igst), money_cell(sum.cgst),
                 money_cell(sum.sgst), money_cell(sum.cess), "", "", ""});
    t.sections.push_back(std::move(s));

    std::string note = "Eligible ITC: " + format_paise(eligible) +
                       "    Not claimable (ineligible / blocked / reversed): " + format_paise(other);
    if (unmatched > 0) note += "    Not matching GSTR-2B: " + std::to_string(unmatched);
    t.notes.push_back(note);
    t.notes.push_back(
        "Enter on a line: its ITC status and the month it is claimed in. Import GSTR-2B (JSON from the portal) to "
        "match.");

    reports::RSection missing({"Date", "Supplier", "GSTIN", "Invoice", "Taxable", "Tax"}, {2, 4, 4, 2, 3, 3},
                              "llllrr");
    missing.caption = "In GSTR-2B but not in the books";
    add_rows_not_in_books(books, from, to, keys, missing);
    // The section appears only when it has rows.
    if (!missing.rows.empty()) t.sections.push_back(std::move(missing));
    return t;
}

reports::RTable itc_register_report(Books& books, const reports::RQuery& query) {
    return itc_register(books, query.from, query.to);
}

}  // namespace gst
