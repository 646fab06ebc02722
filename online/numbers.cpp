// Voucher numbers across copies: the clash of a received voucher's number
// with a provisional one of this copy, settled by renumbering this copy's.
#include "online/numbers.h"

#include <sqlite3.h>

#include <algorithm>

#include "books/next_number.h"
#include "foundation/dates.h"
#include "foundation/db.h"

namespace docsync {

namespace {

// A voucher row of this copy that shares type and number with a received one. The uid is empty
// when the row has none.
struct Clash {
    std::int64_t id = 0;
    std::string uid;
};

// A voucher number may arrive as a JSON string or as a JSON number; any other type counts as no
// number.
std::string text_of(const Json& v) { return v.type == Json::String || v.type == Json::Number ? v.text : ""; }

}  // namespace

// Must run before the batch is written: afterwards every received uid would have a row and the set
// would come out empty.
std::set<std::string> vouchers_new_in(db::Database& database, const std::vector<Doc>& docs) {
    std::set<std::string> out;
    for (const Doc& d : docs) {
        if (d.kind != "voucher" || d.deleted) continue;
        db::Statement st(database, "SELECT 1 FROM vouchers WHERE uid=?");
        st.bind_text(d.uid);
        if (!st.step()) out.insert(d.uid);
    }
    return out;
}

std::vector<std::string> renumber_provisional(db::Database& database, const std::vector<Doc>& docs,
                                              const std::set<std::string>& new_in_batch,
                                              const NumberContext& context) {
    std::vector<std::string> messages;
    // The server's revision of every voucher this pass saw.
    std::map<std::string, std::int64_t> revs = context.sent_revs;
    std::vector<const Doc*> received;
    for (const Doc& d : docs) {
        if (d.kind != "voucher" || d.deleted) continue;
        // A uid not seen before starts at 0, and the highest revision wins: 7 from sent_revs and 9
        // in the batch give 9.
        std::int64_t& r = revs[d.uid];
        r = std::max(r, d.rev);
        // A voucher without a number cannot clash, but its revision has already been recorded
        // above for the comparison below.
        if (!text_of(d.body.get("number")).empty()) received.push_back(&d);
    }
    if (received.empty()) return messages;
    // Received vouchers are handled in the order the server took them, so a clash is settled
    // against the earliest revision first.
    std::sort(received.begin(), received.end(), [](const Doc* a, const Doc* b) { return a->rev < b->rev; });

    // Vouchers with changes the server does not have yet. The set is read once, before the first
    // renumbering, so the updates below do not alter it.
    std::set<std::string> waiting;
    {
        db::Statement st(database, "SELECT uid FROM sync_outbox WHERE kind='voucher' AND deleted=0");
        while (st.step()) waiting.insert(db::column_text(st, 0));
    }
    // Keeps a voucher from being renumbered twice when several received ones clash with it.
    std::set<std::int64_t> done;
    for (const Doc* x : received) {
        // The other vouchers of the received one's type and number, where the type refuses duplicates.
        std::vector<Clash> found;
        {
            // The number is taken from the stored row, not from the document, so the batch must
            // already be applied. Types without prevent_dup and blank numbers give no rows. The
            // matches are collected first, so this query is finished before vouchers is updated.
            db::Statement st(database,
                             "SELECT v.id, COALESCE(v.uid,'') FROM vouchers x JOIN vtypes t ON t.id=x.vtype "
                             "AND t.prevent_dup<>0 JOIN vouchers v ON v.vtype=x.vtype AND v.number=x.number "
                             "AND v.id<>x.id WHERE x.uid=? AND TRIM(COALESCE(x.number,''))<>'' ORDER BY v.id");
            st.bind_text(x->uid);
            while (st.step()) found.push_back({sqlite3_column_int64(st, 0), db::column_text(st, 1)});
        }
        for (const Clash& y : found) {
            // A voucher that came with this batch is renumbered by the copy that numbered it.
            if (done.count(y.id) || new_in_batch.count(y.uid)) continue;
            const auto rev = revs.find(y.uid);
            // Against a received revision 12, a voucher at 15 is later and gives way, while one at
            // 9 keeps its number. Waiting in the outbox is enough by itself; a voucher with no
            // known revision that is not waiting is left alone.
            const bool later = waiting.count(y.uid) || (rev != revs.end() && rev->second > x->rev);
            if (!later) continue;
            std::int64_t vtype = 0;
            std::string old_number, type_name;
            int date = 0;
            {
                // The LEFT JOIN still returns the voucher when its type row is missing; the type
                // name is then empty.
                db::Statement st(database,
                                 "SELECT v.vtype, COALESCE(v.number,''), v.date, COALESCE(t.name,'') FROM vouchers v "
                                 "LEFT JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
                st.bind_int(y.id);
                if (!st.step()) continue;
                vtype = sqlite3_column_int64(st, 0);
                old_number = db::column_text(st, 1);
                date = sqlite3_column_int(st, 2);
                type_name = db::column_text(st, 3);
            }
            const std::string number = next_free_voucher_number(database, vtype);
            // Without a different number to give, the voucher stays as it is, and neither a
            // history row nor a message is written.
            if (number.empty() || number == old_number) continue;
            {
                // Written at once, so the clash query for the next received voucher already sees
                // the new number.
                db::Statement st(database, "UPDATE vouchers SET number=? WHERE id=?");
                st.bind_text(number).bind_int(y.id);
                st.run();
            }
            done.insert(y.id);
            {
                // The history row the voucher screens would write, for the voucher under its new number.
                db::Statement st(database, "INSERT INTO history(kind,action,name,info,user) VALUES(?,?,?,?,?)");
                st.bind_text("Voucher").bind_text("Renumbered").bind_text(type_name + " No. " + number + "  " +
                                                                          date_text(date));
                st.bind_text("No. " + old_number + " was given to another voucher online first; now No. " + number);
                st.bind_text(context.user);
                st.run();
            }
            messages.push_back(type_name + " No. " + old_number + " of " + date_text(date) + " is now No. " + number +
                               ": another copy's voucher had No. " + old_number + " online first");
        }
    }
    return messages;
}

}  // namespace docsync
