// The voucher list of the day book and registers, read in one pass over the
// entries, against the same list read with a subquery per figure per voucher
// (the way it was read before), over awkward vouchers and every filter.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "voucher_fixture.h"

namespace {

// The voucher list as it was read before: four subqueries per voucher (the
// first entry's ledger and amount, the own item lines' total, the party's
// entries' total), folded the same way.
std::vector<VoucherRow> register_by_subqueries(Books& books, int from, int to, const std::string& base,
                                               std::int64_t ledger_id, std::int64_t vtype_id) {
    std::string sql =
        "SELECT v.id,v.date,t.name,t.base,COALESCE(v.number,''),v.party,v.optional,v.postdated,v.cancelled, (SELECT "
        "ledger FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1), (SELECT amount FROM entries WHERE "
        "voucher=v.id ORDER BY seq, id LIMIT 1), (SELECT COALESCE(SUM(amount),0) FROM inv WHERE voucher=v.id AND entry "
        "IS NULL), (SELECT SUM(amount) FROM entries WHERE voucher=v.id AND ledger=v.party) FROM vouchers v JOIN "
        "vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ?" +
        books.place_condition("v");
    if (!base.empty()) sql += " AND t.base=?";
    if (vtype_id != 0) sql += " AND v.vtype=?";
    if (ledger_id != 0) sql += " AND (v.party=? OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?))";
    sql += " ORDER BY v.date, v.id";
    db::Statement st(books.db, sql);
    st.bind_int(from).bind_int(to);
    if (!base.empty()) st.bind_text(base);
    if (vtype_id != 0) st.bind_int(vtype_id);
    if (ledger_id != 0) st.bind_int(ledger_id).bind_int(ledger_id);
    std::vector<VoucherRow> out;
    while (st.step()) {
        VoucherRow r;
        r.id = sqlite3_column_int64(st, 0);
        r.date = sqlite3_column_int(st, 1);
        r.type_name = db::column_text(st, 2);
        r.base = db::column_text(st, 3);
        r.number = db::column_text(st, 4);
        const std::int64_t party = sqlite3_column_int64(st, 5);
        r.optional = sqlite3_column_int64(st, 6) != 0;
        r.postdated = sqlite3_column_int64(st, 7) != 0;
        r.cancelled = sqlite3_column_int64(st, 8) != 0;
        r.party_text = books.ledger_name(party != 0 ? party : sqlite3_column_int64(st, 9));
        if (r.cancelled) r.party_text += " (cancelled)";
        if (is_inventory_base(r.base)) {
            bool debit = stock_direction(r.base) == 1;
            if (r.base == "Sales Order") debit = false;
            if (r.base == "Purchase Order") debit = true;
            (debit ? r.debit : r.credit) = sqlite3_column_int64(st, 11);
        } else {
            std::int64_t amount = sqlite3_column_int64(st, 10);
            if (party != 0 && sqlite3_column_type(st, 12) != SQLITE_NULL) amount = sqlite3_column_int64(st, 12);
            if (amount < 0)
                r.credit = -amount;
            else
                r.debit = amount;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string register_text(const std::vector<VoucherRow>& rows) {
    std::string out;
    for (const VoucherRow& r : rows)
        out += std::to_string(r.id) + "|" + std::to_string(r.date) + "|" + r.type_name + "|" + r.base + "|" +
               r.number + "|" + r.party_text + "|" + std::to_string(r.debit) + "|" + std::to_string(r.credit) + "|" +
               (r.optional ? "o" : "") + (r.postdated ? "p" : "") + (r.cancelled ? "c" : "") + "\n";
    return out;
}

class VoucherRegisterOnePass : public vt::Company {
public:
    std::int64_t widget = 0;

    void SetUp() override {
        vt::Company::SetUp();
        widget = item("Widget");
    }

    // A voucher row written as it is stored (party 0 = none, -1 = NULL),
    // with its entries (seq -1 = NULL) and item lines (entry_seq -1 = the
    // voucher's own line, else the entry of that seq).
    struct StoredEntry {
        int seq;
        std::int64_t ledger, amount;
    };
    struct StoredLine {
        int entry_seq;
        std::int64_t amount;
    };
    std::int64_t stored(const std::string& type, int date, const std::string& number, std::int64_t party,
                        std::vector<StoredEntry> entries, std::vector<StoredLine> lines = {}, int optional = 0,
                        int postdated = 0, int cancelled = 0, std::int64_t branch = 0, std::int64_t tender = 0) {
        db::Statement vs(b.db,
                         "INSERT INTO vouchers(vtype,number,date,party,optional,postdated,cancelled,branch,tender) "
                         "VALUES(?,?,?,?,?,?,?,?,?)");
        vs.bind_int(type_id(type)).bind_text(number).bind_int(date);
        if (party < 0)
            vs.bind_null();
        else
            vs.bind_int(party);
        vs.bind_int(optional).bind_int(postdated).bind_int(cancelled).bind_int(branch).bind_int(tender);
        vs.run();
        const std::int64_t vid = sqlite3_last_insert_rowid(b.db.handle());
        std::vector<std::pair<int, std::int64_t>> entry_ids;
        for (const StoredEntry& e : entries) {
            db::Statement es(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
            es.bind_int(vid);
            if (e.seq < 0)
                es.bind_null();
            else
                es.bind_int(e.seq);
            es.bind_int(e.ledger).bind_int(e.amount);
            es.run();
            entry_ids.emplace_back(e.seq, sqlite3_last_insert_rowid(b.db.handle()));
        }
        int seq = 0;
        for (const StoredLine& l : lines) {
            db::Statement is(b.db, "INSERT INTO inv(voucher,entry,seq,item,qty,rate,amount) VALUES(?,?,?,?,1,0,?)");
            is.bind_int(vid);
            std::int64_t entry = 0;
            for (const auto& [s, id] : entry_ids)
                if (s == l.entry_seq) entry = id;
            if (l.entry_seq < 0 || entry == 0)
                is.bind_null();
            else
                is.bind_int(entry);
            is.bind_int(seq++).bind_int(widget).bind_int(l.amount);
            is.run();
        }
        return vid;
    }
};

TEST_F(VoucherRegisterOnePass, EqualsTheListReadWithSubqueriesUnderEveryFilter) {
    const std::int64_t head_branch = dim("Branch", "Pune");
    const std::int64_t site = dim("Tender", "Site 4");
    // Plain entries, no party: the first entry gives name and amount.
    stored("Journal", 20260501, "J1", 0, {{0, expense, 2500}, {1, cash, -2500}});
    // The party's entries split in two equal halves: their sum is the amount.
    stored("Sales", 20260502, "S1", debtor, {{0, debtor, 1000}, {1, debtor, 1000}, {2, sales, -2000}});
    // The party's entries cancelling out: the amount is 0, not the first entry.
    stored("Journal", 20260502, "J2", debtor, {{0, debtor, 700}, {1, debtor, -700}, {2, cash, 0}});
    // A credit to the party.
    stored("Receipt", 20260503, "R1", debtor, {{0, cash, 4000}, {1, debtor, -4000}});
    // A party with no entry of its own: the first entry's amount.
    stored("Payment", 20260503, "P1", creditor, {{0, cash, -500}, {1, expense, 500}});
    // No entries at all, with and without a party, and with a NULL party.
    stored("Journal", 20260504, "J3", 0, {});
    stored("Journal", 20260504, "J4", debtor, {});
    stored("Journal", 20260504, "J5", -1, {{0, cash, 300}, {1, expense, -300}});
    // Entries out of order: a NULL seq comes first, equal seqs by entry id.
    stored("Journal", 20260505, "J6", 0, {{1, sales, -300}, {-1, tax, -54}, {1, debtor, 354}});
    stored("Journal", 20260505, "J7", 0, {{2, sales, -300}, {1, tax, 54}, {1, debtor, 246}});
    // Equal amounts on several entries of different ledgers.
    stored("Contra", 20260505, "C1", 0, {{0, bank, 900}, {1, cash, 900}, {2, expense, -1800}});
    // Cancelled, optional and post-dated vouchers.
    stored("Sales", 20260506, "S2", debtor, {{0, debtor, 1180}, {1, sales, -1180}}, {}, 0, 0, 1);
    stored("Sales", 20260506, "S3", debtor, {{0, debtor, 590}, {1, sales, -590}}, {}, 1);
    stored("Receipt", 20260507, "R2", debtor, {{0, cash, 50}, {1, debtor, -50}}, {}, 0, 1);
    // Inventory types: their own item lines are the amount, lines of an entry
    // are not, entries of their own are not.
    stored("Receipt Note", 20260508, "RN1", creditor, {}, {{-1, 200000}, {-1, 500}});
    stored("Delivery Note", 20260508, "DN1", debtor, {{0, expense, 800}, {1, cash, -800}},
           {{-1, 1200}, {0, 999}, {-1, 300}});
    stored("Sales Order", 20260509, "SO1", debtor, {}, {{-1, 9900}});
    stored("Purchase Order", 20260509, "PO1", creditor, {}, {{-1, 4400}});
    stored("Stock Journal", 20260509, "SJ1", 0, {}, {{-1, 700}, {-1, 700}});
    stored("Physical Stock", 20260509, "PS1", 0, {}, {});
    // An item invoice: its lines belong to an entry, the party's entry counts.
    stored("Sales", 20260510, "S4", debtor, {{0, debtor, 11800}, {1, sales, -10000}, {2, tax, -1800}},
           {{1, 6000}, {1, 4000}});
    // Branch and tender places.
    stored("Sales", 20260511, "S5", debtor, {{0, debtor, 100}, {1, sales, -100}}, {}, 0, 0, 0, head_branch);
    stored("Payment", 20260511, "P2", 0, {{0, expense, 60}, {1, cash, -60}}, {}, 0, 0, 0, 0, site);
    stored("Receipt", 20260511, "R3", debtor, {{0, bank, 40}, {1, debtor, -40}}, {}, 0, 0, 0, head_branch, site);
    // A later voucher id on an earlier date, and a voucher outside the year.
    stored("Payment", 20260501, "P3", creditor, {{0, creditor, 250}, {1, cash, -250}});
    stored("Payment", 20270501, "P4", creditor, {{0, creditor, 10}, {1, cash, -10}});
    // Vouchers through the save path, one cancelled after saving.
    save(voucher("Journal", 20260512, {{expense, 1500}, {cash, -1500}}));
    Voucher s = voucher("Sales", 20260512, {{debtor, 118000}, {sales, -118000}}, debtor);
    b.cancel_voucher(save(s));

    struct Case {
        const char* name;
        int from, to;
        std::string base;
        std::int64_t ledger, vtype, branch, tender;
        std::size_t rows;  // how many vouchers the filter keeps
    };
    const Case cases[] = {
        {"the whole year", 20260401, 20270331, "", 0, 0, 0, 0, 27},
        {"some days", 20260504, 20260506, "", 0, 0, 0, 0, 8},
        {"one day", 20260509, 20260509, "", 0, 0, 0, 0, 4},
        {"an empty period", 20260601, 20260630, "", 0, 0, 0, 0, 0},
        {"sales only", 20260401, 20270331, "Sales", 0, 0, 0, 0, 6},
        {"receipt notes only", 20260401, 20270331, "Receipt Note", 0, 0, 0, 0, 1},
        {"journal type", 20260401, 20270331, "", 0, type_id("Journal"), 0, 0, 8},
        {"the cash ledger", 20260401, 20270331, "", cash, 0, 0, 0, 11},
        {"the party ledger", 20260401, 20270331, "", debtor, 0, 0, 0, 15},
        {"the party ledger's sales", 20260401, 20270331, "Sales", debtor, 0, 0, 0, 6},
        {"the branch", 20260401, 20270331, "", 0, 0, head_branch, 0, 2},
        {"the head office", 20260401, 20270331, "", 0, 0, -1, 0, 25},
        {"the tender", 20260401, 20270331, "", 0, 0, 0, site, 2},
        {"no tender", 20260401, 20270331, "", 0, 0, 0, -1, 25},
        {"branch and tender", 20260401, 20270331, "", 0, 0, head_branch, site, 1},
        {"branch and receipts", 20260401, 20270331, "Receipt", 0, 0, head_branch, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_branch = c.branch;
        b.working_tender = c.tender;
        const std::vector<VoucherRow> got = b.voucher_register(c.from, c.to, c.base, c.ledger, c.vtype);
        EXPECT_EQ(got.size(), c.rows);
        EXPECT_EQ(register_text(got), register_text(register_by_subqueries(b, c.from, c.to, c.base, c.ledger, c.vtype)));
    }
    b.working_branch = b.working_tender = 0;
}

TEST_F(VoucherRegisterOnePass, ShowsTheFiguresOfAwkwardVouchers) {
    stored("Sales", 20260502, "S1", debtor, {{0, debtor, 1000}, {1, debtor, 1000}, {2, sales, -2000}});
    stored("Journal", 20260502, "J2", debtor, {{0, debtor, 700}, {1, debtor, -700}, {2, cash, 0}});
    stored("Payment", 20260503, "P1", creditor, {{0, cash, -500}, {1, expense, 500}});
    stored("Journal", 20260504, "J3", 0, {});
    stored("Journal", 20260505, "J6", 0, {{1, sales, -300}, {-1, tax, -54}, {1, debtor, 354}});
    stored("Delivery Note", 20260508, "DN1", debtor, {{0, expense, 800}, {1, cash, -800}},
           {{-1, 1200}, {0, 999}, {-1, 300}});
    stored("Sales", 20260509, "S2", debtor, {{0, debtor, 1180}, {1, sales, -1180}}, {}, 0, 0, 1);
    std::string text;
    for (const VoucherRow& r : b.voucher_register(20260401, 20270331, "", 0, 0))
        text += r.number + "|" + r.party_text + "|" + std::to_string(r.debit) + "|" + std::to_string(r.credit) + "\n";
    EXPECT_EQ(text,
              "S1|Ravi Stores|2000|0\n"
              "J2|Ravi Stores|0|0\n"
              "P1|Mohan Suppliers|0|500\n"
              "J3||0|0\n"
              "J6|Output GST|0|54\n"
              "DN1|Ravi Stores|0|1500\n"
              "S2|Ravi Stores (cancelled)|1180|0\n");
}

// The list names its parties through the flat table of ledger names, and
// through the id index for an id beyond it; a rename shows after the reload.
TEST_F(VoucherRegisterOnePass, NamesPartiesAtEveryKindOfLedgerId) {
    exec_sql(b.db, "INSERT INTO ledgers(id,name,grp) VALUES(1000000000,'Far Traders',(SELECT grp FROM ledgers "
                   "WHERE id=" + std::to_string(debtor) + "))");
    b.load_masters();
    const std::int64_t far = 1000000000;
    ASSERT_NE(b.ledger_by_id(far), nullptr);
    stored("Sales", 20260502, "S1", far, {{0, far, 500}, {1, sales, -500}});
    stored("Journal", 20260503, "J1", 0, {{0, far, -200}, {1, cash, 200}});
    stored("Sales", 20260504, "S2", debtor, {{0, debtor, 300}, {1, sales, -300}});
    auto names = [&] {
        std::string text;
        b.each_voucher_row(20260401, 20270331, "", 0, 0,
                           [&](const VoucherRow& r) { text += r.number + "|" + r.party_text + "\n"; });
        return text;
    };
    EXPECT_EQ(names(), "S1|Far Traders\nJ1|Far Traders\nS2|Ravi Stores\n");
    exec_sql(b.db, "UPDATE ledgers SET name='Ravi Stores North' WHERE id=" + std::to_string(debtor));
    b.load_masters();
    EXPECT_EQ(names(), "S1|Far Traders\nJ1|Far Traders\nS2|Ravi Stores North\n");
    EXPECT_EQ(register_text(b.voucher_register(20260401, 20270331, "", 0, 0)),
              register_text(register_by_subqueries(b, 20260401, 20270331, "", 0, 0)));
}

}  // namespace
