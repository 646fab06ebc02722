// The one path by which a voucher reaches the database, and loading it back.
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "books/books.h"
#include "books/text_util.h"
#include "foundation/util.h"

namespace {

bool automatic_numbering(const std::string& numbering) {
    return numbering == "Automatic" || numbering == "Automatic (Manual Override)" || numbering == "Multi-user Auto";
}

// A place is named by its tender, else by its branch, else "Head Office".
std::string place_name(const Books& b, std::int64_t branch, std::int64_t tender) {
    // An id that no longer resolves falls through to the next choice instead of failing.
    if (tender > 0)
        if (const Dim* d = b.dim_by_id(tender)) return d->name;
    if (branch > 0)
        if (const Dim* d = b.dim_by_id(branch)) return d->name;
    return "Head Office";
}

void bind_bool(db::Statement& st, bool v) { st.bind_int(v ? 1 : 0); }

// A new voucher whose rows are rolled back gets id 0 again, so that the
// caller can put it right and save it once more as a new voucher.
class NewIdReset {
public:
    // Holds a reference to the caller's id, so the voucher must outlive this object. It is armed
    // only for a new voucher; an altered one keeps its id when the save fails.
    NewIdReset(std::int64_t& id, bool armed) : id_(id), armed_(armed) {}
    ~NewIdReset() {
        if (armed_) id_ = 0;
    }
    // A copy would stay armed after the original was released and would set the id of a stored
    // voucher to 0.
    NewIdReset(const NewIdReset&) = delete;
    NewIdReset& operator=(const NewIdReset&) = delete;
    void release() { armed_ = false; }

private:
    std::int64_t& id_;
    bool armed_;
};

}  // namespace

// Leaves a line alone when its godown belongs to exactly this branch and tender, otherwise moves
// it to the place's godown or throws. The line is changed in place, so the caller's voucher shows
// the new godown.
void Books::fit_line_godown(InvLine& line, std::int64_t branch, std::int64_t tender, std::int64_t place_godown_id) {
    const Godown* g = line.godown != 0 ? godown_by_id(line.godown) : nullptr;
    if (g && g->branch == branch && g->tender == tender) return;
    // A line may move when its godown is missing or unknown, is the main location, has no place of
    // its own, or is the branch's own godown while the entry is of a tender. For branch 3 and
    // tender 7, a godown of branch 3 without tender moves, but one of branch 3 and tender 8 is
    // refused.
    const bool moves = !g || bk::lookup_key(g->name) == "main location" || (g->branch == 0 && g->tender == 0) ||
                       (tender > 0 && g->branch == branch && g->tender == 0);
    if (moves && place_godown_id != 0) {
        line.godown = place_godown_id;
        return;
    }
    // Also reached by a line that could move when the place has no godown to offer, so g may be
    // null here.
    const std::string name = g ? g->name : std::string();
    const std::string from = g ? place_name(*this, g->branch, g->tender) : std::string("Head Office");
    throw std::runtime_error("Godown '" + name + "' belongs to " + from + "; this entry is of " +
                             place_name(*this, branch, tender) + " - use Goods Transfer to move stock between them");
}

// Callers pass entry_id 0 for a line that belongs to the voucher itself. It must run inside the
// save's savepoint, after the voucher and entry rows exist, since it stores their ids.
void Books::insert_inv_line(std::int64_t voucher_id, const InvLine& l, std::int64_t entry_id, int seq) {
    db::Statement st(db,
                     "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,disc,amount,role,order_no,"
                     "tracking_no,due,mfg,expiry,descr) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    st.bind_int(voucher_id);
    // A voucher-level line is stored with a NULL entry; load_voucher reads that back as 0, finds
    // no such entry and puts the line into the voucher's own list.
    if (entry_id != 0)
        st.bind_int(entry_id);
    else
        st.bind_null();
    st.bind_int(seq).bind_int(l.item).bind_int(l.godown).bind_text(l.batch).bind_double(l.qty).bind_double(l.rate);
    st.bind_double(l.disc).bind_int(l.amount).bind_int(l.role).bind_text(l.order_no).bind_text(l.tracking_no);
    st.bind_int(l.due).bind_int(l.mfg).bind_int(l.expiry).bind_text(l.descr);
    st.run();
}

// Fills in, checks and writes a voucher, and returns its id. The caller's voucher is changed on
// the way (number, place, line godowns), and those changes remain if a later step throws; only a
// new voucher's id is put back to 0. All failures are reported by exception, with the row writes
// undone.
std::int64_t Books::save_voucher(Voucher& v) {
    // 1. The voucher type.
    const VoucherType* type = vtype_by_id(v.vtype);
    if (!type) throw std::runtime_error("Select a voucher type");
    const VoucherType t = *type;  // a copy: nothing below may reload the masters, but be safe
    const std::string& base = t.base;
    // Must be read before the insert gives v.id its value, since the right, the history and the
    // number cache depend on it later.
    const bool is_new = v.id == 0;

    // 2. Automatic number for a new voucher.
    if (is_new && trim(v.number).empty() && automatic_numbering(t.numbering)) v.number = next_voucher_number(t.id);

    // 3. Where the connection's change count stands before this save writes.
    const std::int64_t touches_before = numbering_stamp(t.id);

    // 4. An altered voucher with its number cleared keeps the stored one
    //    (except under Manual numbering).
    if (!is_new && trim(v.number).empty() && t.numbering != "Manual") {
        db::Statement st(db, "SELECT COALESCE(number,'') FROM vouchers WHERE id=?");
        st.bind_int(v.id);
        if (st.step()) v.number = db::column_text(st, 0);
    }

    // 5. Orders and notes carry their own number on their lines.
    for (InvLine& l : v.inv) {
        // Runs after both numbering steps because it copies the final number. Whatever the line
        // held before is overwritten, so order or note lines cannot carry a number different from
        // their voucher's.
        if (base == "Delivery Note" || base == "Receipt Note")
            l.tracking_no = v.number;
        else if (base == "Sales Order" || base == "Purchase Order")
            l.order_no = v.number;
    }

    // 6. Branch and tender.
    if ((v.branch < 0 || v.tender < 0) && !is_new) {
        // A negative branch or tender means "not given", while 0 is a real choice, the head
        // office. An altered voucher takes the missing part from its stored row, so a caller that
        // does not know the place does not move the voucher.
        std::int64_t sb = 0, st_t = 0;
        db::Statement st(db, "SELECT COALESCE(branch,0),COALESCE(tender,0) FROM vouchers WHERE id=?");
        st.bind_int(v.id);
        if (st.step()) {
            sb = sqlite3_column_int64(st, 0);
            st_t = sqlite3_column_int64(st, 1);
        }
        if (v.branch < 0) v.branch = sb;
        if (v.tender < 0) v.tender = st_t;
    }
    // What is still negative takes the working place, and a negative working place counts as 0.
    if (v.branch < 0) v.branch = std::max<std::int64_t>(working_branch, 0);
    if (v.tender < 0) v.tender = std::max<std::int64_t>(working_tender, 0);
    // A branch or tender that no longer exists is dropped to 0 rather than stored as a dangling
    // id.
    if (v.branch > 0 && !dim_by_id(v.branch)) v.branch = 0;
    if (v.tender > 0) {
        const Dim* d = dim_by_id(v.tender);
        // A tender brings its own branch along only where none was chosen: a tender of branch 3
        // with branch 0 is saved under branch 3, while a branch already given stays.
        if (!d)
            v.tender = 0;
        else if (d->branch != 0 && v.branch == 0)
            v.branch = d->branch;
    }
    if (v.branch < 0) v.branch = 0;
    if (v.tender < 0) v.tender = 0;
    // A blank branch is refused only if the company has at least one branch and the head office
    // setting is not "1". Imports skip this, as there is no user to ask.
    if (!importing && v.branch <= 0) {
        bool has_branch = false;
        for (const Dim& d : dims) has_branch = has_branch || d.dkind == "Branch";
        if (has_branch && get_meta("mb_head_office", "1") != "1")
            throw std::runtime_error("Select the branch of this entry (Ctrl+B: working branch)");
    }

    // 7. Item lines move onto the godown of the voucher's place.
    if (!importing && (v.branch > 0 || v.tender > 0) && base != "Stock Journal" && base != "Manufacturing Journal") {
        // Looked up once for all lines. This comes before validation, so a line with an unknown
        // godown can still be moved to the place's godown instead of being refused. Journals are
        // left out because their lines name the godowns that stock moves between.
        const std::int64_t pg = place_godown(v.branch, v.tender);
        for (Entry& e : v.entries)
            for (InvLine& l : e.inv) fit_line_godown(l, v.branch, v.tender, pg);
        for (InvLine& l : v.inv) fit_line_godown(l, v.branch, v.tender, pg);
    }

    // 8. Validation.
    if (std::string msg = check_voucher(v); !msg.empty()) throw std::runtime_error(msg);

    // 9. Right.
    if (rights_check) rights_check(is_new ? "enter_vouchers" : "alter_vouchers");

    // 10. One savepoint for every row of the voucher.
    db::Transaction tx(db);
    // Declared after tx, so when an exception unwinds, the id is reset first and the savepoint is
    // undone next.
    NewIdReset id_reset(v.id, is_new);
    const int posting = is_posting_base(base) ? 1 : 0;

    // 11. The vouchers row.
    auto bind_header = [&](db::Statement& st) {
        // Binds 17 values in the column order that the INSERT and the UPDATE below share. A new
        // column has to be added to both statements and here at the same position, or later values
        // land in the wrong columns.
        st.bind_int(v.vtype).bind_text(v.number).bind_int(v.date).bind_text(v.ref_no).bind_int(v.ref_date);
        st.bind_int(v.party).bind_text(v.narration).bind_int(posting);
        bind_bool(st, v.optional);
        bind_bool(st, v.postdated);
        bind_bool(st, v.cancelled);
        st.bind_double(v.addl_pct).bind_text(v.ship_name).bind_text(v.ship_addr).bind_text(v.ship_state);
        st.bind_text(v.ship_gstin);
        bind_bool(st, v.rcm);
    };
    if (is_new) {
        db::Statement st(db,
                         "INSERT INTO vouchers(vtype,number,date,ref_no,ref_date,party,narration,posting,optional,"
                         "postdated,cancelled,addl_pct,ship_name,ship_addr,ship_state,ship_gstin,rcm) "
                         "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        bind_header(st);
        st.run();
        // Read straight after the insert, because the entry inserts below replace the connection's
        // last row id.
        v.id = sqlite3_last_insert_rowid(db.handle());
    } else {
        db::Statement st(db,
                         "UPDATE vouchers SET vtype=?,number=?,date=?,ref_no=?,ref_date=?,party=?,narration=?,"
                         "posting=?,optional=?,postdated=?,cancelled=?,addl_pct=?,ship_name=?,ship_addr=?,"
                         "ship_state=?,ship_gstin=?,rcm=?,altered=datetime('now','localtime') WHERE id=?");
        bind_header(st);
        // The 18th value, for the WHERE clause, so it must follow the header.
        st.bind_int(v.id);
        st.run();
        // An altered voucher's rows are removed and written afresh rather than compared. Its
        // entries therefore get new ids, and ids from an earlier load are no longer valid. Lines
        // and bills go first because they refer to the entries.
        for (const char* sql : {"DELETE FROM inv WHERE voucher=?", "DELETE FROM bills WHERE voucher=?",
                                "DELETE FROM entries WHERE voucher=?"}) {
            db::Statement del(db, sql);
            del.bind_int(v.id);
            del.run();
        }
    }

    // 12. Place and e-commerce operator.
    {
        // Done for new and altered vouchers alike. It touches neither number nor type, so the
        // numbering triggers do not count it.
        db::Statement st(db, "UPDATE vouchers SET eco=?,branch=?,tender=? WHERE id=?");
        st.bind_text(trim(v.eco)).bind_int(v.branch).bind_int(v.tender).bind_int(v.id);
        st.run();
    }

    // 13. Entries with their bills, cost centres and item lines; 14. the
    //     voucher-level item lines. One item-line counter for the voucher.
    const bool on_account = base == "Receipt" || base == "Payment" || base == "Contra" || base == "Journal";
    // The counter runs on through all entries and then the voucher's own lines: two lines on the
    // first entry, one on the second and one on the voucher get 0, 1, 2 and 3. load_voucher sorts
    // by it to restore the order.
    int inv_seq = 0;
    int seq = 0;
    for (const Entry& e : v.entries) {
        std::int64_t entry_id = 0;
        {
            db::Statement st(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
            st.bind_int(v.id).bind_int(seq++).bind_int(e.ledger).bind_int(e.amount);
            st.run();
            entry_id = sqlite3_last_insert_rowid(db.handle());
        }
        // May be null: check_voucher does not look up the ledgers of an inventory voucher's
        // entries, hence the test below.
        const Ledger* led = ledger_by_id(e.ledger);
        auto write_bill = [&](const std::string& kind, const std::string& name, int due, std::int64_t amount) {
            db::Statement st(db,
                             "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) "
                             "VALUES(?,?,?,?,?,?,?,?)");
            st.bind_int(e.ledger).bind_int(v.id).bind_int(entry_id).bind_text(kind);
            // On-account money belongs to no bill, so any name given with it is dropped.
            st.bind_text(kind == "On Account" ? std::string() : name);
            st.bind_int(v.date).bind_int(due).bind_int(amount);
            st.run();
        };
        if (!e.bills.empty()) {
            for (const BillAlloc& b : e.bills) write_bill(b.kind, b.name, b.due, b.amount);
        } else if (led && led->billwise && e.amount != 0 && !importing) {
            // With 30 credit days the bill falls due 30 days after the voucher date; with none, 0
            // is stored for no due date.
            const int due = led->credit_days > 0 ? add_days(v.date, led->credit_days) : 0;
            // The default bill takes the entry's whole amount, so the allocations equal the entry
            // as check_voucher demands of given ones. It is named by the reference number, else by
            // the voucher number; renumber_vouchers renames only bills whose name equals the old
            // number.
            write_bill(on_account ? "On Account" : "New Ref", v.ref_no.empty() ? v.number : v.ref_no, due, e.amount);
        }
        for (const CcAlloc& c : e.cc) {
            db::Statement st(db, "INSERT INTO cc_allocs(entry,cc,amount) VALUES(?,?,?)");
            st.bind_int(entry_id).bind_int(c.cc).bind_int(c.amount);
            st.run();
        }
        for (const InvLine& l : e.inv) insert_inv_line(v.id, l, entry_id, inv_seq++);
    }
    for (const InvLine& l : v.inv) insert_inv_line(v.id, l, 0, inv_seq++);

    // 15. History.
    if (!no_history) {
        // Written inside the savepoint, so a save that is rolled back leaves no history row. A
        // batch action replaces only "Created"; an alteration is always passed on as "Altered".
        std::string info = date_text(v.date);
        if (v.party != 0) info += "  " + ledger_name(v.party);
        log_history("Voucher", is_new ? (batch_action.empty() ? std::string("Created") : batch_action) : "Altered",
                    t.name + " No. " + v.number, info);
    }

    // 16. Commit.
    tx.commit();
    // Only after the commit: if that throws, the rows are gone and the id must still return to 0.
    id_reset.release();

    // 17. A run of new vouchers of one type costs one scan, not one per voucher.
    if (is_new) {
        // The cache is carried forward only if it was current just before this save and nothing
        // was rolled back since. With 41 as the highest, saving number 42 makes it 42, and the
        // next voucher gets 43 without a scan. Otherwise the entry stays outdated, and
        // next_voucher_number scans again.
        auto it = vno_cache.find(t.id);
        if (it != vno_cache.end() && it->second.touches == touches_before &&
            it->second.rollbacks == db.rollbacks()) {
            // A number that does not fit the type's pattern counts as -1 and leaves the highest as
            // it was.
            it->second.highest = std::max(it->second.highest, number_part(v.number, t.prefix, t.suffix));
            it->second.touches = numbering_stamp(t.id);
            it->second.max_id = v.id;
        }
    }
    return v.id;
}

// Rebuilds the voucher from its rows: the header first, then the entries, then the bills, cost
// centres and item lines hung on them. Entries must come before the rest, since the others are
// matched by entry id. An unknown id throws.
Voucher Books::load_voucher(std::int64_t id) {
    Voucher v;
    {
        db::Statement st(db,
                         "SELECT id,vtype,COALESCE(number,''),date,COALESCE(ref_no,''),ref_date,party,"
                         "COALESCE(narration,''),optional,postdated,cancelled,addl_pct,COALESCE(created,''),"
                         "COALESCE(altered,''),COALESCE(ship_name,''),COALESCE(ship_addr,''),"
                         "COALESCE(ship_state,''),COALESCE(ship_gstin,'') FROM vouchers WHERE id=?");
        st.bind_int(id);
        if (!st.step()) throw std::runtime_error("Voucher not found");
        v.id = sqlite3_column_int64(st, 0);
        v.vtype = sqlite3_column_int64(st, 1);
        v.number = db::column_text(st, 2);
        v.date = sqlite3_column_int(st, 3);
        v.ref_no = db::column_text(st, 4);
        v.ref_date = sqlite3_column_int(st, 5);
        v.party = sqlite3_column_int64(st, 6);
        v.narration = db::column_text(st, 7);
        v.optional = sqlite3_column_int64(st, 8) != 0;
        v.postdated = sqlite3_column_int64(st, 9) != 0;
        v.cancelled = sqlite3_column_int64(st, 10) != 0;
        v.addl_pct = sqlite3_column_double(st, 11);
        v.created = db::column_text(st, 12);
        v.altered = db::column_text(st, 13);
        v.ship_name = db::column_text(st, 14);
        v.ship_addr = db::column_text(st, 15);
        v.ship_state = db::column_text(st, 16);
        v.ship_gstin = db::column_text(st, 17);
    }
    {
        // A NULL place is read as 0, not as a negative "not given", so saving a loaded voucher
        // again keeps it at the head office.
        db::Statement st(db,
                         "SELECT COALESCE(rcm,0),COALESCE(eco,''),COALESCE(branch,0),COALESCE(tender,0) FROM vouchers "
                         "WHERE id=?");
        st.bind_int(id);
        if (st.step()) {
            v.rcm = sqlite3_column_int64(st, 0) != 0;
            v.eco = db::column_text(st, 1);
            v.branch = sqlite3_column_int64(st, 2);
            v.tender = sqlite3_column_int64(st, 3);
        }
    }
    // Positions are kept rather than pointers, because v.entries may move its elements as it
    // grows.
    std::unordered_map<std::int64_t, std::size_t> at;  // entry id -> position
    {
        db::Statement st(db, "SELECT id,ledger,amount FROM entries WHERE voucher=? ORDER BY seq, id");
        st.bind_int(id);
        while (st.step()) {
            Entry e;
            e.id = sqlite3_column_int64(st, 0);
            e.ledger = sqlite3_column_int64(st, 1);
            e.amount = sqlite3_column_int64(st, 2);
            // Taken before the push, so the size is the index the entry is about to get: 0 for the
            // first.
            at[e.id] = v.entries.size();
            v.entries.push_back(std::move(e));
        }
    }
    {
        db::Statement st(db,
                         "SELECT entry,id,kind,COALESCE(name,''),due,amount FROM bills WHERE voucher=? ORDER BY id");
        st.bind_int(id);
        while (st.step()) {
            auto it = at.find(sqlite3_column_int64(st, 0));
            if (it == at.end()) continue;  // a row of another voucher's entry
            BillAlloc b;
            b.id = sqlite3_column_int64(st, 1);
            b.kind = db::column_text(st, 2);
            b.name = db::column_text(st, 3);
            b.due = sqlite3_column_int(st, 4);
            b.amount = sqlite3_column_int64(st, 5);
            v.entries[it->second].bills.push_back(std::move(b));
        }
    }
    {
        // Cost centre rows are stored with their entry only, so the voucher is found through the
        // join.
        db::Statement st(db,
                         "SELECT a.entry,a.cc,a.amount FROM cc_allocs a JOIN entries e ON e.id=a.entry WHERE "
                         "e.voucher=? ORDER BY a.id");
        st.bind_int(id);
        while (st.step()) {
            auto it = at.find(sqlite3_column_int64(st, 0));
            if (it == at.end()) continue;
            v.entries[it->second].cc.push_back(CcAlloc{sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)});
        }
    }
    {
        db::Statement st(db,
                         "SELECT COALESCE(entry,0),id,item,godown,COALESCE(batch,''),qty,rate,disc,amount,role,"
                         "COALESCE(order_no,''),COALESCE(tracking_no,''),due,mfg,expiry,COALESCE(descr,'') FROM inv "
                         "WHERE voucher=? ORDER BY seq, id");
        st.bind_int(id);
        while (st.step()) {
            InvLine l;
            l.id = sqlite3_column_int64(st, 1);
            l.item = sqlite3_column_int64(st, 2);
            l.godown = sqlite3_column_int64(st, 3);
            l.batch = db::column_text(st, 4);
            l.qty = sqlite3_column_double(st, 5);
            l.rate = sqlite3_column_double(st, 6);
            l.disc = sqlite3_column_double(st, 7);
            l.amount = sqlite3_column_int64(st, 8);
            l.role = sqlite3_column_int(st, 9);
            l.order_no = db::column_text(st, 10);
            l.tracking_no = db::column_text(st, 11);
            l.due = sqlite3_column_int(st, 12);
            l.mfg = sqlite3_column_int(st, 13);
            l.expiry = sqlite3_column_int(st, 14);
            l.descr = db::column_text(st, 15);
            auto it = at.find(sqlite3_column_int64(st, 0));
            // Unlike bills and cost centres, a line that matches no entry is kept, as one of the
            // voucher's own lines.
            if (it != at.end())
                v.entries[it->second].inv.push_back(std::move(l));
            else
                v.inv.push_back(std::move(l));
        }
    }
    return v;
}
