// Creating and altering voucher types, units, stock categories and groups,
// godowns, stock items with their opening stock and cost centres, and making
// the standard sales, purchase, tax and invoice extra ledgers.
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "books/books.h"
#include "books/master_batch.h"
#include "books/master_steps.h"
#include "books/text_util.h"
#include "books/vbase.h"
#include "foundation/numbers.h"

namespace {

// The prefix brings the kind and the opening quote: "Unit '" with "Nos" gives "Unit 'Nos' already
// exists".
std::string already_exists(const char* prefix, const std::string& name) {
    return prefix + name + "' already exists";
}

}  // namespace

// The caller's record is changed in place: its name is trimmed and a new type receives its id. The
// checks all come before the first write, and the lists are read again only after the savepoint
// has been committed.
std::int64_t Books::save_vtype(VoucherType& t) {
    bk::check_right_and_name(*this, t.name);
    const auto& bases = voucher_base_types();
    // The base has to equal one of the known types exactly; unlike the name check below, letter
    // case counts here.
    require(std::find(bases.begin(), bases.end(), t.base) != bases.end(), "Select a valid type of voucher");
    require(!bk::name_taken(vtypes, t.id, t.name), already_exists("Voucher type '", t.name));
    // Noted before the write, because write_row puts the new id into the record and t.id == 0
    // would no longer tell a creation from an alteration.
    const bool creating = t.id == 0;
    if (!creating) {
        const VoucherType* held = vtype_by_id(t.id);
        // The stored type is compared with the one handed in, so an id missing from the list is
        // refused here as well.
        require(held && held->base == t.base, "Type of voucher cannot be changed after creation");
    }
    bk::save_as_one(*this, t.id, [&] {
        {
            db::Statement st(db, creating
                                     ? "INSERT INTO vtypes(name,base,abbr,numbering,prefix,suffix,width,start,prevent_dup,"
                                       "active,effective_date,common_narr,narr_each,print_after,single_entry,inv_mode,"
                                       "tax_igst,tax_cgst,tax_sgst,tax_round) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
                                     : "UPDATE vtypes SET name=?,base=?,abbr=?,numbering=?,prefix=?,suffix=?,width=?,"
                                       "start=?,prevent_dup=?,active=?,effective_date=?,common_narr=?,narr_each=?,"
                                       "print_after=?,single_entry=?,inv_mode=?,tax_igst=?,tax_cgst=?,tax_sgst=?,"
                                       "tax_round=? WHERE id=?");
            // The binds follow the column order shared by the INSERT and the UPDATE, 20 values in
            // all. A new column must go into the same place in both texts and in this chain, or
            // later values land in the wrong columns. The UPDATE's last parameter, the id, is left
            // for write_row.
            st.bind_text(t.name).bind_text(t.base).bind_text(t.abbr).bind_text(t.numbering).bind_text(t.prefix);
            st.bind_text(t.suffix).bind_int(t.width).bind_int(t.start).bind_int(t.prevent_dup).bind_int(t.active);
            st.bind_int(t.effective_date).bind_int(t.common_narr).bind_int(t.narr_each).bind_int(t.print_after);
            st.bind_int(t.single_entry).bind_text(t.inv_mode).bind_text(t.tax_igst).bind_text(t.tax_cgst);
            st.bind_text(t.tax_sgst).bind_text(t.tax_round);
            bk::write_row(*this, st, t.id, "Voucher type not found");
        }
        log_history("Voucher Type", creating ? "Created" : "Altered", t.name, "");
    });
    load_masters();
    return t.id;
}

// A unit is known by its symbol, which takes the place of the name in the blank and duplicate
// checks. The save ends in after_save and not in a plain reload, so many units can be saved in one
// batch.
std::int64_t Books::save_unit(Unit& u) {
    bk::check_right_and_name(*this, u.symbol, "Symbol cannot be blank");
    // Units are compared by symbol, so name_taken gets its own accessor; returning a reference
    // avoids copying a string for each unit looked at.
    require(!bk::name_taken(units, u.id, u.symbol, [](const Unit& x) -> const std::string& { return x.symbol; }),
            already_exists("Unit '", u.symbol));
    require(u.decimals >= 0 && u.decimals <= 4, "Decimal places must be 0 to 4");
    // The choice "Not Applicable" is kept as an empty code, and the caller's record is changed to
    // match what is stored.
    if (u.uqc == "Not Applicable") u.uqc.clear();
    const bool creating = u.id == 0;
    bk::save_as_one(*this, u.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO units(symbol,formal,decimals,uqc) VALUES(?,?,?,?)"
                                          : "UPDATE units SET symbol=?,formal=?,decimals=?,uqc=? WHERE id=?");
            st.bind_text(u.symbol).bind_text(u.formal).bind_int(u.decimals).bind_text(u.uqc);
            bk::write_row(*this, st, u.id, "Unit not found");
        }
    });
    bk::after_save(*this, u);
    return u.id;
}

std::int64_t Books::save_stock_category(StockCategory& c) {
    bk::check_right_and_name(*this, c.name);
    require(!bk::name_taken(stock_cats, c.id, c.name), already_exists("Stock category '", c.name));
    // A category under itself or under one of its own sub-categories would
    // leave the tree without a top.
    require(!bk::would_cycle(c.id, c.parent,
                             [this](std::int64_t id) {
                                 // The walk goes up from the wanted parent through the list in
                                 // memory. With category 2 under category 1, putting 1 under 2
                                 // visits 2, then its parent 1, which is the record itself, and is
                                 // refused. A missing record gives 0, which ends the walk.
                                 const StockCategory* x = stock_category_by_id(id);
                                 return x ? x->parent : 0;
                             }),
            "A category cannot be under itself");

    const StockCategory* held = c.id != 0 ? stock_category_by_id(c.id) : nullptr;
    // Taken from the list in memory, which still has the name from before this save; it is empty
    // for a new category.
    const std::string old_name = held ? held->name : std::string();
    const bool creating = c.id == 0;
    bk::save_as_one(*this, c.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO stock_cats(name,parent) VALUES(?,?)"
                                          : "UPDATE stock_cats SET name=?,parent=? WHERE id=?");
            st.bind_text(c.name).bind_int(c.parent);
            bk::write_row(*this, st, c.id, "Stock category not found");
        }
        // Items name their category by text, in any letter case.
        if (!old_name.empty() && old_name != c.name) {
            // The test above is exact, so a change of letter case alone, "spices" to "Spices",
            // rewrites the items too. It runs in the same savepoint as the new name, so items are
            // not left naming a category that no longer exists.
            db::Statement st(db, "UPDATE items SET category=? WHERE category=? COLLATE NOCASE");
            st.bind_text(c.name).bind_text(old_name);
            st.run();
        }
        log_history("Stock Category", old_name.empty() ? "Created" : "Altered", c.name, "");
    });
    load_masters();
    return c.id;
}

// A stock group goes through the same trim, duplicate and cycle checks as a category. It ends in
// after_save, so during a batch the saved group goes into the lists in memory, and a later group
// in that batch can be checked against it.
std::int64_t Books::save_stock_group(StockGroup& g) {
    bk::check_right_and_name(*this, g.name);
    require(!bk::name_taken(stock_groups, g.id, g.name), already_exists("Stock group '", g.name));
    require(!bk::would_cycle(g.id, g.parent,
                             [this](std::int64_t id) {
                                 // Putting group 5 under group 7, when 7 is already under 5, walks
                                 // 7 then 5 and is refused. A new group has id 0 and cannot be an
                                 // ancestor yet, so the walk is skipped for it.
                                 const StockGroup* x = stock_group_by_id(id);
                                 return x ? x->parent : 0;
                             }),
            "A group cannot be under itself");
    const bool creating = g.id == 0;
    bk::save_as_one(*this, g.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO stock_groups(name,parent,addable) VALUES(?,?,?)"
                                          : "UPDATE stock_groups SET name=?,parent=?,addable=? WHERE id=?");
            st.bind_text(g.name).bind_int(g.parent).bind_int(g.addable);
            bk::write_row(*this, st, g.id, "Stock group not found");
        }
    });
    bk::after_save(*this, g);
    return g.id;
}

// The godown's row takes its parent, branch and tender as ids. after_save has no form for godowns,
// so the lists are read again after each save, even while a batch is open.
std::int64_t Books::save_godown(Godown& g) {
    bk::check_right_and_name(*this, g.name);
    require(!bk::name_taken(godowns, g.id, g.name), already_exists("Godown '", g.name));
    require(!bk::would_cycle(g.id, g.parent,
                             [this](std::int64_t id) {
                                 const Godown* x = godown_by_id(id);
                                 return x ? x->parent : 0;
                             }),
            "A godown cannot be under itself");
    const bool creating = g.id == 0;
    bk::save_as_one(*this, g.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO godowns(name,parent,address,branch,tender) VALUES(?,?,?,?,?)"
                                          : "UPDATE godowns SET name=?,parent=?,address=?,branch=?,tender=? WHERE id=?");
            st.bind_text(g.name).bind_int(g.parent).bind_text(g.address);
            // A negative branch or tender is stored as 0, so -1 becomes 0 in the row while the
            // caller's record keeps -1. The type is spelled out because std::max needs both
            // arguments to be of one type.
            st.bind_int(std::max<std::int64_t>(g.branch, 0)).bind_int(std::max<std::int64_t>(g.tender, 0));
            bk::write_row(*this, st, g.id, "Godown not found");
        }
    });
    load_masters();
    return g.id;
}

// Without openings the stored opening stock is left as it is, while an empty list clears it. The
// item's row, its history row and its openings share one savepoint.
std::int64_t Books::save_item(StockItem& item, const std::optional<std::vector<ItemOpening>>& openings) {
    bk::check_right_and_name(*this, item.name);
    require(!bk::name_taken(items, item.id, item.name), already_exists("Stock item '", item.name));
    // Trimmed before the alias checks, which expect a trimmed alias, and stored in that form.
    item.alias = std::string(bk::trim_ws(item.alias));
    bk::check_aliases(items, item.id, item.name, item.alias, "stock item");
    // An item may have no unit, marked by 0; any other id must be in the list.
    require(item.unit == 0 || unit_by_id(item.unit) != nullptr, "Unit not found");

    const StockItem* held = item.id != 0 ? item_by_id(item.id) : nullptr;
    // Kept for the hook at the end, since the lists are brought up to date before it runs. It
    // stays empty for a new item.
    const std::string old_name = held ? held->name : std::string();
    const bool creating = item.id == 0;
    bk::save_as_one(*this, item.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO items(name,alias,grp,unit,hsn,valuation,part_no,gst_rate,"
                                            "std_rate,reorder,batches,expiry,gst_hist,kind,category,cess_rate,"
                                            "cess_qty,gst_app) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
                                          : "UPDATE items SET name=?,alias=?,grp=?,unit=?,hsn=?,valuation=?,"
                                            "part_no=?,gst_rate=?,std_rate=?,reorder=?,batches=?,expiry=?,"
                                            "gst_hist=?,kind=?,category=?,cess_rate=?,cess_qty=?,gst_app=? "
                                            "WHERE id=?");
            st.bind_text(item.name).bind_text(item.alias).bind_int(item.grp).bind_int(item.unit);
            st.bind_text(item.hsn).bind_text(item.valuation).bind_text(item.part_no).bind_double(item.gst_rate);
            st.bind_double(item.std_rate).bind_double(item.reorder).bind_int(item.batches).bind_int(item.expiry);
            // An empty kind is stored as "Goods". Only the bound value changes, not the caller's
            // record.
            st.bind_text(item.gst_hist).bind_text(item.kind.empty() ? std::string("Goods") : item.kind);
            // Items are tied to their category by its text, so a stray space here would stop the
            // category's rename and in-use queries from matching this item.
            st.bind_text(bk::trim_ws(item.category)).bind_double(item.cess_rate).bind_double(item.cess_qty);
            st.bind_int(item.gst_app);
            bk::write_row(*this, st, item.id, "Stock item not found");
        }
        log_history("Stock Item", creating ? "Created" : "Altered", item.name, "");
        // This has to follow write_row, because a new item has its id only from there on and the
        // opening rows need it.
        if (openings) {
            {
                // The openings are replaced as a whole: the old rows go first, so a row dropped
                // from the list does not linger. For a new item this finds nothing.
                db::Statement st(db, "DELETE FROM item_openings WHERE item=?");
                st.bind_int(item.id);
                st.run();
            }
            db::Statement st(db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,?,?)");
            for (const ItemOpening& o : *openings) {
                // A row with zero quantity is not stored, even if it carries an amount. Negative
                // quantities pass.
                if (o.qty == 0) continue;
                st.bind_int(item.id).bind_int(o.godown).bind_text(o.batch).bind_double(o.qty).bind_double(o.rate);
                // An amount given by the caller wins over the product of quantity and rate. With
                // quantity 10, rate 12.5 and amount 0, the value 125 goes to to_paise; with amount
                // 12000, that is stored unchanged.
                st.bind_int(o.amount != 0 ? o.amount : to_paise(o.qty * o.rate));
                st.run();
            }
        }
    });
    bk::after_save(*this, item);
    // Called after the commit and after the lists are up to date, so an exception from the hook
    // does not undo the saved item. The old name lets the hook tell a rename from other changes.
    if (item_saved && !hooks_off) item_saved(item.id, old_name);
    return item.id;
}

// Employees are saved here too, with their personal and bank details in the same row as the
// centre's name and parent. The lists are reloaded after each save, batch or not.
std::int64_t Books::save_cost_centre(CostCentre& c) {
    bk::check_right_and_name(*this, c.name);
    // Cost centres and employees share one name space.
    require(!bk::name_taken(cost_centres, c.id, c.name), already_exists("'", c.name));
    const bool creating = c.id == 0;
    bk::save_as_one(*this, c.id, [&] {
        {
            db::Statement st(db, creating ? "INSERT INTO cost_centres(name,parent,employee,joining,dob,designation,emp_no,"
                                            "gender,pan,aadhaar,uan,pf,esi,bank,phone,email,address) "
                                            "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
                                          : "UPDATE cost_centres SET name=?,parent=?,employee=?,joining=?,dob=?,"
                                            "designation=?,emp_no=?,gender=?,pan=?,aadhaar=?,uan=?,pf=?,esi=?,bank=?,"
                                            "phone=?,email=?,address=? WHERE id=?");
            // These 17 values follow the column order of both statements above; the id for the
            // UPDATE comes after them, from write_row.
            st.bind_text(c.name).bind_int(c.parent).bind_int(c.employee).bind_int(c.joining).bind_int(c.dob);
            st.bind_text(c.designation).bind_text(c.emp_no).bind_text(c.gender).bind_text(c.pan).bind_text(c.aadhaar);
            st.bind_text(c.uan).bind_text(c.pf).bind_text(c.esi).bind_text(c.bank).bind_text(c.phone);
            st.bind_text(c.email).bind_text(c.address);
            bk::write_row(*this, st, c.id, "Cost centre not found");
        }
    });
    load_masters();
    return c.id;
}

namespace {

// Whether a ledger lies in the group or anywhere below it: the groups under
// it gathered first (they are few), then one look at each ledger.
bool any_ledger_under(const Books& b, std::int64_t group) {
    // The group itself is the first entry, so a ledger directly in it counts as well.
    std::vector<std::int64_t> under{group};
    auto has = [&](std::int64_t id) { return std::find(under.begin(), under.end(), id) != under.end(); };
    // A child may stand before its parent in the list, so the passes repeat until one adds
    // nothing. For group 10 with 30 (under 20) listed before 20 (under 10), the first pass adds
    // 20, the second 30, and the third ends the loop. Groups already held are not added again, so
    // a cycle in the data cannot keep it running.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Group& g : b.groups)
            if (has(g.parent) && !has(g.id)) {
                under.push_back(g.id);
                grew = true;
            }
    }
    return std::any_of(b.ledgers.begin(), b.ledgers.end(), [&](const Ledger& l) { return has(l.grp); });
}

// One standard ledger of an invoice extra line.
struct ExtraLedger {
    // Compared with InvoiceExtra::key, so it must be spelled as in the table of extra lines in
    // meta.cpp.
    const char* key;
    const char* name;
    const char* group;
    const char* duty_head;  // empty: not a tax ledger
    const char* cess_type;
    bool roundoff;
};

// The entries must satisfy the tests in meta.cpp that look for each line's ledger. A tax ledger is
// found by its duty head, and a discount, labour or freight ledger by a word in its name together
// with its group. If "Labour Charges" lost the word "labour", the ledger would be made but its
// invoice line would still find none.
constexpr ExtraLedger kExtraLedgers[] = {
    {"discount", "Discount", "Indirect Expenses", "", "", false},
    {"labour", "Labour Charges", "Indirect Incomes", "", "", false},
    {"freight", "Freight Charges", "Indirect Expenses", "", "", false},
    {"cgst", "CGST", "Duties & Taxes", "CGST", "", false},
    {"sgst", "SGST", "Duties & Taxes", "SGST/UTGST", "", false},
    {"igst", "IGST", "Duties & Taxes", "IGST", "", false},
    {"cess", "Cess", "Duties & Taxes", "Cess", "On Value", false},
    {"roundoff", "Round Off", "Indirect Expenses", "", "", true},
};

}  // namespace

// Safe to repeat in effect: a ledger that exists by name is not made again. First come the sales
// and purchase ledgers, then one for each enabled invoice line that has found no ledger.
void Books::ensure_tax_ledgers() {
    // Makes the ledger when its group exists and no ledger bears its name.
    auto make = [this](const char* name, const char* group, auto fill) {
        const Group* g = group_by_name(group);
        // Without its group the ledger is passed over silently. A ledger of the same name in
        // another group also stops it, since ledger names must be unique.
        if (!g || ledger_by_name(name)) return;
        Ledger l;
        l.name = name;
        // The id is copied before save_ledger, so nothing depends on g once the save may have
        // replaced the lists.
        l.grp = g->id;
        fill(l);
        save_ledger(l);
    };

    for (const auto& [name, group] : {std::pair{"Sales", "Sales Accounts"}, std::pair{"Purchase", "Purchase Accounts"}}) {
        const Group* g = group_by_name(group);
        // A ledger anywhere below the group is enough. Books that have "Export Sales" in a
        // subgroup of "Sales Accounts" get no extra "Sales" ledger.
        if (!g || any_ledger_under(*this, g->id)) continue;
        make(name, group, [](Ledger& l) { l.inventory = true; });
    }

    // This is a list of its own, so saving ledgers inside the loop does not disturb the walk. The
    // ledger ids in it are those found before the loop began.
    const std::vector<InvoiceExtra> extras = invoice_extras(true);
    for (const InvoiceExtra& e : extras) {
        // Lines that are switched off also come back with ledger 0, because none was looked up for
        // them, so both tests are needed.
        if (!e.enabled || e.ledger != 0) continue;
        const ExtraLedger* def = nullptr;
        for (const ExtraLedger& d : kExtraLedgers)
            if (e.key == d.key) def = &d;
        if (!def) continue;
        // The cess ledger is made only once some stock item carries a cess rate or a cess
        // quantity; otherwise it waits for a later call.
        if (e.key == "cess" &&
            std::none_of(items.begin(), items.end(),
                         [](const StockItem& it) { return it.cess_rate > 0 || it.cess_qty > 0; }))
            continue;
        make(def->name, def->group, [def](Ledger& l) {
            // An empty duty head starts with the terminating zero, so plain charge ledgers skip
            // the tax fields.
            if (*def->duty_head) {
                l.tax_type = "GST";
                l.duty_head = def->duty_head;
                l.cess_type = def->cess_type;
            }
            l.roundoff = def->roundoff;
        });
    }
}
