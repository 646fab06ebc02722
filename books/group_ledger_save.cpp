// Creating and altering account groups and ledgers, and repairing a party's
// dated GST history.
#include <sqlite3.h>

#include <stdexcept>

#include "books/books.h"
#include "books/master_batch.h"
#include "books/master_steps.h"
#include "books/states.h"
#include "books/text_util.h"
#include "foundation/numbers.h"

namespace {

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = text.find(sep, start);
        if (cut == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
}

}  // namespace

std::int64_t Books::save_group(Group& g) {
    bk::check_right_and_name(*this, g.name);
    // An alias with spaces around it could never be found by a look-up, so it
    // is kept trimmed like the name.
    g.alias = std::string(bk::trim_ws(g.alias));
    require(!name_in_use(g.name, -1, g.id), "Name '" + g.name + "' already exists");
    bk::check_aliases(groups, g.id, g.name, g.alias, "group");

    if (g.id != 0) {
        const Group* held = group_by_id(g.id);
        require(held && (!held->reserved || held->parent == g.parent), "Cannot change parent of a reserved group");
    }
    if (g.parent != 0) {
        const Group* parent = group_by_id(g.parent);
        require(parent != nullptr, "Parent group not found");
        require(!bk::would_cycle(g.id, g.parent,
                                 [this](std::int64_t id) {
                                     const Group* x = group_by_id(id);
                                     return x ? x->parent : 0;
                                 }),
                "A group cannot be under itself");
        g.nature = parent->nature;
        g.gross = parent->gross;
    }

    const std::string nature = g.nature ? std::string(1, g.nature) : std::string();
    const bool creating = g.id == 0;
    bk::save_as_one(*this, g.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO groups(name,alias,parent,nature,gross,subledger,sortkey) "
                                            "VALUES(?,?,?,?,?,?,1000)"
                                          : "UPDATE groups SET name=?,alias=?,parent=?,nature=?,gross=?,subledger=? "
                                            "WHERE id=?");
            st.bind_text(g.name).bind_text(g.alias).bind_int(g.parent).bind_text(nature);
            st.bind_int(g.gross ? 1 : 0).bind_int(g.subledger ? 1 : 0);
            bk::write_row(*this, st, g.id, "Group not found");
        }
        log_history("Group", "Saved", g.name, "");
    });
    load_masters();
    return g.id;
}

std::int64_t Books::save_ledger(Ledger& l, const std::optional<std::vector<BillAlloc>>& opening_bills) {
    bk::check_right_and_name(*this, l.name);
    l.alias = std::string(bk::trim_ws(l.alias));
    require(!name_in_use(l.name, l.id, -1), "Name '" + l.name + "' already exists");
    bk::check_aliases(ledgers, l.id, l.name, l.alias, "ledger");

    const Ledger* held = l.id != 0 ? ledger_by_id(l.id) : nullptr;
    if (l.grp != 0)
        require(group_by_id(l.grp) != nullptr, "Select a group (Under)");
    else
        require(held && held->reserved, "Select a group (Under)");

    if (l.reg_type == "Consumer" || l.reg_type == "Unregistered") l.gstin.clear();
    l.gstin = bk::ascii_upper(bk::trim_ws(l.gstin));
    if (!l.gstin.empty())
        require(gstin_check_ok(l.gstin), gstin_invalid_message(l.gstin));

    if (opening_bills && l.billwise) {
        // Added wider than paise, so huge amounts cannot wrap round to the balance.
        __int128 wide = 0;
        for (const BillAlloc& b : *opening_bills) wide += b.amount;
        const std::int64_t sum = wide > INT64_MAX ? INT64_MAX : wide < -INT64_MAX ? -INT64_MAX : static_cast<std::int64_t>(wide);
        require(wide == l.opening, "Opening bill-wise allocations (" + format_paise(sum) +
                                      ") must equal opening balance (" + format_paise(l.opening) + ")");
    }

    const bool creating = l.id == 0;
    const std::string old_name = held ? held->name : std::string();
    std::string info;
    bk::save_as_one(*this, l.id, [&] {
        {
            static const char* const kColumns =
                "name,alias,grp,opening,billwise,credit_days,cost_centres,interest,int_rate,inventory,roundoff,"
                "address,state,gstin,pan,reg_type,hsn,tax_type,duty_head,payhead_type,payhead_calc,bank_acno,ifsc,"
                "phone,email,gst_applicable,gst_rate,duty_rate,dep_on,dep_rate,dep_method,dep_half,gst_hist,"
                "eco_gstin,cess_type,cess_unit,upi";
            static const std::string kInsert = std::string("INSERT INTO ledgers(") + kColumns +
                                               ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                               "?,?,?,?,?,?)";
            static const std::string kUpdate =
                "UPDATE ledgers SET name=?,alias=?,grp=?,opening=?,billwise=?,credit_days=?,cost_centres=?,"
                "interest=?,int_rate=?,inventory=?,roundoff=?,address=?,state=?,gstin=?,pan=?,reg_type=?,hsn=?,"
                "tax_type=?,duty_head=?,payhead_type=?,payhead_calc=?,bank_acno=?,ifsc=?,phone=?,email=?,"
                "gst_applicable=?,gst_rate=?,duty_rate=?,dep_on=?,dep_rate=?,dep_method=?,dep_half=?,gst_hist=?,"
                "eco_gstin=?,cess_type=?,cess_unit=?,upi=? WHERE id=?";
            db::Statement st(db, creating ? kInsert : kUpdate);
            st.bind_text(l.name).bind_text(l.alias).bind_int(l.grp).bind_int(l.opening);
            st.bind_int(l.billwise).bind_int(l.credit_days).bind_int(l.cost_centres).bind_int(l.interest);
            st.bind_double(l.int_rate).bind_int(l.inventory).bind_int(l.roundoff);
            st.bind_text(l.address).bind_text(l.state).bind_text(l.gstin).bind_text(l.pan).bind_text(l.reg_type);
            st.bind_text(l.hsn).bind_text(l.tax_type).bind_text(l.duty_head).bind_text(l.payhead_type);
            st.bind_text(l.payhead_calc).bind_text(l.bank_acno).bind_text(l.ifsc).bind_text(l.phone);
            st.bind_text(l.email).bind_int(l.gst_applicable).bind_double(l.gst_rate).bind_double(l.duty_rate);
            st.bind_int(l.dep_on).bind_double(l.dep_rate).bind_text(l.dep_method).bind_int(l.dep_half);
            st.bind_text(l.gst_hist).bind_text(l.eco_gstin).bind_text(l.cess_type).bind_double(l.cess_unit);
            st.bind_text(l.upi);
            bk::write_row(*this, st, l.id, "Ledger not found");
        }

        // Voucher types name their tax and rounding ledgers by name.
        if (!old_name.empty() && old_name != l.name) {
            for (const char* column : {"tax_igst", "tax_cgst", "tax_sgst", "tax_round"}) {
                db::Statement st(db, std::string("UPDATE vtypes SET ") + column + "=? WHERE " + column +
                                         "=? COLLATE NOCASE");
                st.bind_text(l.name).bind_text(old_name);
                st.run();
            }
            info = "renamed from " + old_name;
        }
        log_history("Ledger", creating ? "Created" : "Altered", l.name, info);

        if (opening_bills) {
            {
                db::Statement st(db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL");
                st.bind_int(l.id);
                st.run();
            }
            db::Statement st(db, "INSERT INTO bills(ledger,kind,name,date,due,amount) VALUES(?,?,?,?,?,?)");
            for (const BillAlloc& b : *opening_bills) {
                st.bind_int(l.id).bind_text("New Ref").bind_text(b.name).bind_int(company.books_from);
                st.bind_int(b.due).bind_int(b.amount);
                st.run();
            }
        }
    });
    bk::after_save(*this, l);
    if (party_saved && !hooks_off) party_saved(l.id, old_name);
    return l.id;
}

void Books::fix_party_gst_history(std::int64_t ledger_id) {
    const Ledger* held = ledger_by_id(ledger_id);
    if (!held) return;
    const std::string gstin(bk::trim_ws(held->gstin));
    if (gstin.empty()) return;

    Ledger copy = *held;
    if (!copy.gst_hist.empty()) {
        std::vector<std::string> rows = split(copy.gst_hist, ';');
        for (std::string& row : rows) {
            // An empty row means nothing to the history; filling it would make
            // a new row in force from the beginning with no rate.
            if (row.empty()) continue;
            std::vector<std::string> fields = split(row, '|');
            if (fields.size() < 5) fields.resize(5);
            if (bk::trim_ws(fields[4]).empty()) fields[4] = gstin;
            if (fields[3].empty() || fields[3] == "Unregistered" || fields[3] == "Consumer")
                fields[3] = copy.reg_type.empty() ? std::string("Regular") : copy.reg_type;
            row = join(fields, '|');
        }
        copy.gst_hist = join(rows, ';');
    }
    save_ledger(copy);
}
