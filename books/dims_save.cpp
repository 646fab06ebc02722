// Saving branches and tenders with a godown of their own, and a ledger's
// opening balance split over the branches or over the tenders.
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "books/books.h"
#include "books/master_steps.h"
#include "books/text_util.h"
#include "foundation/numbers.h"

namespace {

bool is_dim_kind(const std::string& kind) { return kind == "Branch" || kind == "Tender"; }

// Shares are added wider than paise: amounts near the 64-bit limit must not
// wrap round into a total that fits the opening balance.
using Sum = __int128;

Sum magnitude(Sum x) { return x < 0 ? -x : x; }

// A sum as written in a message, held at the limit of paise.
std::string sum_text(Sum sum) {
    if (sum > INT64_MAX) sum = INT64_MAX;
    if (sum < -INT64_MAX) sum = -INT64_MAX;
    return format_paise(static_cast<std::int64_t>(sum), true);
}

}  // namespace

std::int64_t Books::save_dim(Dim& d) {
    if (rights_check) rights_check("manage_masters");
    d.name = std::string(bk::trim_ws(d.name));
    require(is_dim_kind(d.dkind), "A branch or a tender");
    require(!d.name.empty(), "Name cannot be blank");
    const std::string key = bk::ascii_lower(d.name);
    for (const Dim& other : dims)
        if (other.id != d.id && bk::ascii_lower(other.name) == key)
            throw std::runtime_error("'" + d.name + "' already exists (as a " + bk::ascii_lower(other.dkind) + ")");
    if (d.dkind == "Branch") d.branch = 0;

    const bool creating = d.id == 0;
    // The dim, its history row, its godown and the godowns switch are one
    // unit: a failed write never leaves a branch without the godown its
    // stock vouchers need.
    bk::save_as_one(*this, d.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO dims(dkind,name,code,address,state,phone,tender_no,client,site,"
                                            "status,notes,branch,value,deposit,start,end_d) "
                                            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
                                          : "UPDATE dims SET dkind=?,name=?,code=?,address=?,state=?,phone=?,tender_no=?,"
                                            "client=?,site=?,status=?,notes=?,branch=?,value=?,deposit=?,start=?,end_d=? "
                                            "WHERE id=?");
            st.bind_text(d.dkind).bind_text(d.name).bind_text(bk::trim_ws(d.code)).bind_text(bk::trim_ws(d.address));
            st.bind_text(bk::trim_ws(d.state)).bind_text(bk::trim_ws(d.phone)).bind_text(bk::trim_ws(d.tender_no));
            st.bind_text(bk::trim_ws(d.client)).bind_text(bk::trim_ws(d.site)).bind_text(d.status).bind_text(d.notes);
            st.bind_int(d.branch).bind_int(d.value).bind_int(d.deposit).bind_int(d.start).bind_int(d.end_d);
            bk::write_row(*this, st, d.id, "Not found");
        }
        log_history(d.dkind, creating ? "Created" : "Altered", d.name, "");
        load_masters();

        // The dim's own godown. A tender's godowns follow the tender into its
        // branch (one per save); the godown is made only when the place still
        // has none, so moving a tender to another branch moves its site instead
        // of making a second one.
        const bool tender = d.dkind == "Tender";
        const std::int64_t place_branch = tender ? std::max<std::int64_t>(d.branch, 0) : d.id;
        const std::int64_t place_tender = tender ? d.id : 0;
        if (tender) {
            for (const Godown& g : godowns)
                if (g.tender == d.id && g.branch != place_branch) {
                    Godown moved = g;
                    moved.branch = place_branch;
                    save_godown(moved);
                    break;
                }
        }
        const bool has_godown = std::any_of(godowns.begin(), godowns.end(), [&](const Godown& g) {
            return g.branch == place_branch && g.tender == place_tender;
        });
        if (!has_godown) {
            const std::string word = tender ? " Site" : " Godown";
            std::string name = d.name + word;
            for (int n = 2; godown_by_name(name); ++n) name = d.name + word + " " + std::to_string(n);
            Godown g;
            g.name = name;
            g.branch = place_branch;
            g.tender = place_tender;
            save_godown(g);
            set_meta("f_godowns", "1");
        }
    });
    return d.id;
}

void Books::save_dim_openings(std::int64_t ledger_id, const std::string& kind,
                              const std::vector<std::pair<std::int64_t, std::int64_t>>& rows) {
    if (rights_check) rights_check("manage_masters");
    const Ledger* ledger = ledger_by_id(ledger_id);
    require(ledger != nullptr, "Ledger not found");
    require(is_dim_kind(kind), "A branch or a tender");
    const std::string kind_word = bk::ascii_lower(kind);

    Sum total = 0;
    std::set<std::int64_t> seen;
    for (const auto& [dim_id, amount] : rows) {
        const Dim* d = dim_by_id(dim_id);
        require(d && d->dkind == kind, "Pick a " + kind_word);
        require(seen.insert(dim_id).second, d->name + " is given twice");
        total += amount;
    }
    const Sum opening = ledger->opening;
    const bool fits = magnitude(opening) >= magnitude(total) &&
                      (opening == 0 || total == 0 || (opening > 0) == (total > 0));
    require(fits, "The " + kind_word + " openings (" + sum_text(total) +
                      ") are more than the ledger's opening balance (" + format_paise(ledger->opening, true) + ")");

    {
        db::Transaction tx(db);
        {
            db::Statement st(db,
                             "DELETE FROM dim_openings WHERE ledger=? AND dim IN (SELECT id FROM dims WHERE dkind=?)");
            st.bind_int(ledger_id).bind_text(kind);
            st.run();
        }
        {
            db::Statement st(db, "INSERT INTO dim_openings(ledger,dim,amount) VALUES(?,?,?)");
            for (const auto& [dim_id, amount] : rows) {
                if (amount == 0) continue;
                st.bind_int(ledger_id).bind_int(dim_id).bind_int(amount);
                st.run();
            }
        }
        // The openings belong to the ledger's document: touch its row so the
        // change log records it.
        db::Statement st(db, "UPDATE ledgers SET opening=opening WHERE id=?");
        st.bind_int(ledger_id);
        st.run();
        tx.commit();
    }
    load_masters();
}
