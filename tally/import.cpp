// The Tally XML import: the run with its savepoint and progress texts, the
// master phases (parents first) and the voucher phase.
#include "tally/import.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "books/books.h"
#include "books/master_batch.h"
#include "books/states.h"
#include "books/vbase.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/disk_fault.h"
#include "foundation/text.h"
#include "tally/xml_read.h"

namespace tally {

namespace {

using Nodes = std::vector<const XNode*>;

std::string text_of(const XNode& n, const char* tag) { return n.child_text(tag); }
// The first child's text as written, untrimmed (Tally's duty head texts are
// matched so); empty when there is no such child.
std::string raw_text_of(const XNode& n, const char* tag) {
    for (const auto& c : n.nodes)
        if (c->tag == tag) return c->text;
    return {};
}
bool has_child(const XNode& n, const char* tag) {
    for (const auto& c : n.nodes)
        if (c->tag == tag) return true;
    return false;
}

// The lines of the first ADDRESS.LIST child, joined with ", ".
std::string address_of(const XNode& n) {
    std::string out;
    for (const XNode* list : n.children("ADDRESS.LIST")) {
        for (const XNode* a : list->children("ADDRESS")) {
            const std::string line = trim(a->text);
            if (!out.empty()) out += ", ";
            out += line;
        }
        break;
    }
    return out;
}

// What the run keeps of a VOUCHER element until the voucher phase: what
// the books beginning needs. The element itself is read again then.
struct VoucherHead {
    // As yyyymmdd; 0 counts as no date and does not move the books beginning.
    int date = 0;
    std::string type;  // VOUCHERTYPENAME, else the VCHTYPE attribute
    bool deleted = false;
};

// The content of a TALLYMESSAGE that holds vouchers: text[from, to).
struct MessageSpan {
    // Offsets into the run's text, from just after the opening tag's '>' to the '<' of the closing
    // tag. They hold only while that text is unchanged, so it must be kept until the voucher phase
    // is over.
    std::size_t from = 0, to = 0;
};

// While a run writes, the connection's page cache is widened: a big run
// dirties more pages than the usual cache holds, and pages spilled to the
// write-ahead log in mid-run are written there again and again. The usual
// size comes back when the run ends, however it ends.
class WideCache {
public:
    // The old size is read in the initialiser list, before the body changes it; the other way
    // round the wide size would be restored as the usual one.
    explicit WideCache(db::Database& db) : db_(db), before_(db::query_int(db, "PRAGMA cache_size")) {
        exec_sql(db_, "PRAGMA cache_size=-262144");  // KiB: 256 MiB at most, taken only as pages are used
    }
    // Nothing may leave a destructor: an exception thrown here while another is unwinding would
    // end the program.
    ~WideCache() {
        try {
            exec_sql(db_, "PRAGMA cache_size=" + std::to_string(before_));
        } catch (...) {
        }
    }
    WideCache(const WideCache&) = delete;
    WideCache& operator=(const WideCache&) = delete;

private:
    db::Database& db_;
    // SQLite gives the size as pages when positive and as KiB when negative; it is put back in
    // whichever form it was read.
    std::int64_t before_;
};

// Turns the element trees into records, saves them through Books and counts the results in the
// TallyImport. It holds references only, so the books, the result and the progress callback must
// outlive it. References between records are found by name among what is already saved, so the
// phases depend on the order in which import_tally_text calls them.
class Importer {
public:
    Importer(Books& books, TallyImport& r, const ImportProgress& progress) : b_(books), r_(r), progress_(progress) {}

    void report(const std::string& text) const {
        if (progress_) progress_(text);
    }

    // Master issues are all kept. Voucher issues share the list but stop once it holds
    // kMaxVoucherIssues entries, master ones included; the failed and skipped counters still go
    // on.
    void master_issue(std::string text) { r_.issues.push_back(std::move(text)); }
    void voucher_issue(std::string text) {
        if (r_.issues.size() < kMaxVoucherIssues) r_.issues.push_back(std::move(text));
    }

    // Masters of a parented kind, parents first; what is left has a parent
    // that never appears.
    template <class Exists, class ParentId, class Create>
    Nodes parents_first(const Nodes& all, Exists exists, ParentId parent_id, Create create) {
        // Each pass creates what it can and carries the rest over. With C under B, B under A, and
        // the order C, B, A: the first pass creates A, the second B, the third C.
        Nodes pending = all;
        while (!pending.empty()) {
            Nodes later;
            bool moved = false;
            for (const XNode* e : pending) {
                const std::string name = e->name();
                if (name.empty()) continue;
                // Already in the books, or a second element of the same name: it is left as it is,
                // but counts as progress because it leaves the pending list.
                if (exists(name)) {
                    moved = true;
                    continue;
                }
                const std::string parent = read_tally_optional(text_of(*e, "PARENT"));
                std::int64_t pid = 0;
                // An id of 0 means both "no parent" and "not found", so the lookup is tried only
                // when a parent is named. An element without a parent is created at the top level.
                if (!parent.empty() && (pid = parent_id(parent)) == 0) {
                    later.push_back(e);
                    continue;
                }
                // Set even when create then fails to save; create reports that itself. Children of
                // such an element never find their parent and end up in the returned list.
                moved = true;
                create(*e, name, pid);
            }
            // A pass that moves nothing would repeat forever, as with a missing parent or two
            // elements naming each other. Every further pass starts with fewer elements, so the
            // loop ends.
            if (!moved || later.empty()) return later;
            pending = std::move(later);
        }
        return {};
    }

    // A group already in the books is kept unchanged. The new ones are created with their nature
    // worked out from two flags.
    void groups(const Nodes& all) {
        const Nodes left = parents_first(
            all, [&](const std::string& n) { return b_.group_by_name(n) != nullptr; },
            [&](const std::string& p) {
                const Group* g = b_.group_by_name(p);
                return g ? g->id : std::int64_t{0};
            },
            [&](const XNode& e, const std::string& name, std::int64_t parent) {
                Group g;
                g.name = name;
                g.parent = parent;
                const bool revenue = read_tally_yes(text_of(e, "ISREVENUE"));
                const bool positive = read_tally_yes(text_of(e, "ISDEEMEDPOSITIVE"));
                // Both flags set gives 'E', revenue alone 'I', deemed positive alone 'A' and
                // neither 'L'.
                g.nature = revenue && positive ? 'E' : revenue ? 'I' : positive ? 'A' : 'L';
                g.gross = read_tally_yes(text_of(e, "AFFECTSGROSSPROFIT"));
                g.subledger = read_tally_yes(text_of(e, "ISSUBLEDGER"));
                try {
                    // The counter goes up only after the save returns, so a refused group is not
                    // counted. Handlers are tried in order: DiskFault has to stand before
                    // std::exception, or a disk failure could be taken for one bad row.
                    b_.save_group(g);
                    ++r_.groups;
                } catch (const db::DiskFault&) {
                    throw;  // the disk, not the row: the whole import stops
                } catch (const std::exception& ex) {
                    master_issue("Group " + name + ": " + ex.what());
                }
            });
        // Reached for a parent that is nowhere in the document or the books, for a parent that
        // could not be saved, and for groups that are each other's parents.
        for (const XNode* e : left) master_issue("Group " + e->name() + ": parent not found");
    }

    void units(const Nodes& all) {
        for (const XNode* e : all) {
            const std::string name = e->name();
            // A unit already known by this symbol is kept, and so is the first of two with the
            // same name.
            if (name.empty() || b_.unit_by_symbol(name)) continue;
            Unit u;
            u.symbol = name;
            u.formal = text_of(*e, "ORIGINALNAME");
            // strtol gives 0 for a blank or non-numeric text. The value is bounded before the cast
            // to int: 6 becomes 4, and -5000 becomes -1000.
            const long d = std::strtol(text_of(*e, "DECIMALPLACES").c_str(), nullptr, 10);
            u.decimals = d > 4 ? 4 : d < -1000 ? -1000 : static_cast<int>(d);
            try {
                b_.save_unit(u);
                ++r_.units;
            } catch (const db::DiskFault&) {
                throw;  // the disk, not the row: the whole import stops
            } catch (const std::exception& ex) {
                master_issue("Unit " + name + ": " + ex.what());
            }
        }
    }

    // The run shared by stock groups, godowns and cost centres. find must return a pointer to a
    // record with an id, or null; fill sets the fields special to the kind after name and parent;
    // count refers to the kind's counter in the result and rises only after a successful save.
    template <class Rec, class Find, class Save, class Fill>
    void simple_tree(const Nodes& all, const char* tag, int& count, Find find, Save save, Fill fill) {
        parents_first(
            all, [&](const std::string& n) { return find(n) != nullptr; },
            [&](const std::string& p) {
                const auto* m = find(p);
                return m ? m->id : std::int64_t{0};
            },
            [&](const XNode& e, const std::string& name, std::int64_t parent) {
                Rec m;
                m.name = name;
                m.parent = parent;
                fill(e, m);
                try {
                    save(m);
                    ++count;
                } catch (const db::DiskFault&) {
                    throw;  // the disk, not the row: the whole import stops
                } catch (const std::exception& ex) {
                    master_issue(std::string(tag) + " " + name + ": " + ex.what());
                }
            });
    }

    void stock_groups(const Nodes& all) {
        // Only the exact text "No" clears addable, so a stock group without ISADDABLE is addable.
        simple_tree<StockGroup>(
            all, "STOCKGROUP", r_.stock_groups, [&](const std::string& n) { return b_.stock_group_by_name(n); },
            [&](StockGroup& g) { b_.save_stock_group(g); },
            [](const XNode& e, StockGroup& g) { g.addable = text_of(e, "ISADDABLE") != "No"; });
    }

    void godowns(const Nodes& all) {
        simple_tree<Godown>(
            all, "GODOWN", r_.godowns, [&](const std::string& n) { return b_.godown_by_name(n); },
            [&](Godown& g) { b_.save_godown(g); }, [](const XNode&, Godown&) {});
    }

    void cost_centres(const Nodes& all) {
        simple_tree<CostCentre>(
            all, "COSTCENTRE", r_.cost_centres, [&](const std::string& n) { return b_.cost_centre_by_name(n); },
            [&](CostCentre& c) { b_.save_cost_centre(c); },
            [](const XNode& e, CostCentre& c) {
                c.joining = read_tally_date(text_of(e, "DATEOFJOIN"));
                c.designation = text_of(e, "DESIGNATION");
                c.pan = text_of(e, "PANNUMBER");
                // A joining date or a designation marks an employee; a PAN alone does not.
                c.employee = c.joining != 0 || !c.designation.empty();
            });
    }

    void voucher_types(const Nodes& all) {
        std::map<std::string, std::string> parents;
        // The whole map is built before any type is looked at, so a type may stand ahead of its
        // parent in the document.
        for (const XNode* e : all) parents[e->name()] = text_of(*e, "PARENT");
        for (const XNode* e : all) {
            const std::string name = e->name();
            if (name.empty() || b_.vtype_by_name(name)) continue;
            const std::string base = tally_base_type(name, parents);
            // No supported base was reached through the parents. Vouchers of this type will later
            // find no type and be skipped.
            if (base.empty()) {
                master_issue("Voucher type " + name + ": unsupported type, skipped");
                continue;
            }
            VoucherType t;
            t.name = name;
            t.base = base;
            t.abbr = text_of(*e, "ABBR");
            const std::string numbering = text_of(*e, "NUMBERINGMETHOD");
            // The four listed methods are kept word for word; any other text, or none, becomes
            // "Automatic".
            t.numbering = numbering == "Manual" || numbering == "None" || numbering == "Automatic (Manual Override)" ||
                                  numbering == "Multi-user Auto"
                              ? numbering
                              : "Automatic";
            t.width = 0;
            t.start = 1;
            t.prevent_dup = read_tally_yes(text_of(*e, "PREVENTDUPLICATES"));
            t.active = text_of(*e, "ISACTIVE") != "No";
            t.effective_date = false;
            t.common_narr = true;
            t.narr_each = false;
            t.print_after = false;
            // Only these three bases use single entry; the test is on the base, so a type derived
            // from Payment gets it too.
            t.single_entry = base == "Payment" || base == "Receipt" || base == "Contra";
            try {
                b_.save_vtype(t);
                ++r_.voucher_types;
            } catch (const db::DiskFault&) {
                throw;  // the disk, not the row: the whole import stops
            } catch (const std::exception& ex) {
                master_issue("Voucher type " + name + ": " + ex.what());
            }
        }
    }

    // Creates new ledgers under their groups, so the groups must be saved first. For an existing
    // ledger only the opening balance may change.
    void ledgers(const Nodes& all) {
        for (const XNode* e : all) {
            const std::string name = e->name();
            if (name.empty()) continue;
            if (const Ledger* old = b_.ledger_by_name(name)) {
                // An existing ledger keeps everything but the opening the
                // document gives; without an OPENINGBALANCE it stays as it is.
                if ((old->reserved && old->name != "Profit & Loss A/c") || !has_child(*e, "OPENINGBALANCE")) continue;
                // The change is made on a copy because the lookup gives a const record belonging
                // to the books.
                Ledger copy = *old;
                // The sign is turned round on the way in: an opening read as -250000 paise is
                // stored as 250000. Bill, entry and cost centre amounts are negated in the same
                // way, so they can be compared and summed.
                copy.opening = -read_tally_paise(text_of(*e, "OPENINGBALANCE"));
                try {
                    b_.save_ledger(copy);
                } catch (const std::exception&) {
                }
                continue;
            }
            Ledger l;
            l.name = name;
            const std::string parent = text_of(*e, "PARENT");
            if (const Group* g = b_.group_by_name(parent)) {
                l.grp = g->id;
            } else {
                // An unknown group does not lose the ledger; it goes under Suspense A/c with an
                // issue. If that group is missing too, the group id is 0.
                const Group* s = b_.group_by_name("Suspense A/c");
                l.grp = s ? s->id : 0;
                master_issue("Ledger " + name + ": group '" + parent + "' not found, put under Suspense A/c");
            }
            l.opening = -read_tally_paise(text_of(*e, "OPENINGBALANCE"));
            l.billwise = read_tally_yes(text_of(*e, "ISBILLWISEON"));
            const double days = read_tally_number(text_of(*e, "BILLCREDITPERIOD"));
            // The range is checked before the cast, since a double too large for int has no
            // defined result. 45.9 days becomes 45; zero, negative or huge values become 0.
            l.credit_days = days > 0 && days < 1e6 ? static_cast<int>(days) : 0;
            l.cost_centres = read_tally_yes(text_of(*e, "ISCOSTCENTRESON"));
            l.interest = read_tally_yes(text_of(*e, "ISINTERESTON"));
            l.inventory = read_tally_yes(text_of(*e, "AFFECTSSTOCK"));
            l.address = address_of(*e);
            l.state = text_of(*e, "LEDSTATENAME");
            // The fallbacks here, for the phone and in the detail lists below fill a field only
            // while it is blank, so the first source with a value wins.
            if (l.state.empty()) l.state = text_of(*e, "STATENAME");
            l.gstin = text_of(*e, "PARTYGSTIN");
            l.reg_type = text_of(*e, "GSTREGISTRATIONTYPE");
            l.pan = text_of(*e, "INCOMETAXNUMBER");
            l.phone = text_of(*e, "LEDGERPHONE");
            if (l.phone.empty()) l.phone = text_of(*e, "LEDGERMOBILE");
            l.email = text_of(*e, "EMAIL");
            l.tax_type = text_of(*e, "TAXTYPE");
            l.duty_head = tally_duty_head(raw_text_of(*e, "GSTDUTYHEAD"));
            l.duty_rate = read_tally_number(text_of(*e, "RATEOFTAXCALCULATION"));
            const std::string applicable = lower(text_of(*e, "GSTAPPLICABLE"));
            // "not applicable" also contains "applicable", so "not" has to be ruled out. A blank
            // text counts as not applicable.
            l.gst_applicable = applicable.find("applicable") != std::string::npos && applicable.find("not") == std::string::npos;
            const std::string type_of = lower(text_of(*e, "TYPEOFLEDGER"));
            const std::string rounding = text_of(*e, "ROUNDINGMETHOD");
            // Either sign is enough: a ledger type containing "round", or a rounding method that
            // is given and does not contain "not". So "Normal Rounding" sets it and "Not
            // Applicable" does not.
            l.roundoff = type_of.find("round") != std::string::npos ||
                         (!rounding.empty() && lower(rounding).find("not") == std::string::npos);
            l.bank_acno = text_of(*e, "BANKDETAILS");
            l.ifsc = text_of(*e, "IFSCODE");
            for (const XNode* d : e->children("LEDGSTREGDETAILS.LIST")) {
                if (l.gstin.empty()) l.gstin = text_of(*d, "GSTIN");
                if (l.reg_type.empty()) l.reg_type = text_of(*d, "GSTREGISTRATIONTYPE");
            }
            for (const XNode* d : e->children("LEDMAILINGDETAILS.LIST")) {
                if (l.state.empty()) l.state = text_of(*d, "STATE");
                if (l.address.empty()) l.address = address_of(*d);
            }
            // A GSTIN that fails its check is cleared here, so that it does not cost the ledger
            // its other details. This has to follow the detail lists, which may have supplied the
            // number.
            if (!l.gstin.empty()) {
                try {
                    check_gstin(l.gstin);
                } catch (const std::exception&) {
                    master_issue("Ledger " + name + ": GSTIN " + l.gstin + " fails check digit, kept blank");
                    l.gstin.clear();
                }
            }
            // A ledger under Duties & Taxes with a known duty head but no tax type is taken as a
            // GST ledger.
            if (b_.group_is_under(l.grp, "Duties & Taxes") && l.tax_type.empty() && !l.duty_head.empty())
                l.tax_type = "GST";
            std::vector<BillAlloc> bills;
            std::int64_t sum = 0;
            for (const XNode* a : e->children("BILLALLOCATIONS.LIST")) {
                const std::int64_t p = read_tally_paise(text_of(*a, "OPENINGBALANCE"));
                // Rows without an amount add nothing to the opening and are left out.
                if (p == 0) continue;
                BillAlloc bill;
                bill.kind = "New Ref";
                bill.name = text_of(*a, "NAME");
                bill.due = read_tally_date(text_of(*a, "BILLDATE"));
                bill.amount = -p;
                sum += bill.amount;
                bills.push_back(bill);
            }
            // The bills of a bill-wise ledger must add up to its opening. With an opening of
            // 100000 and bills of 60000, a bill named "Opening Balance" takes the other 40000;
            // with no bills at all it takes the whole opening.
            if (l.billwise && sum != l.opening) {
                BillAlloc rest;
                rest.kind = "New Ref";
                rest.name = "Opening Balance";
                rest.amount = l.opening - sum;
                bills.push_back(rest);
            }
            try {
                // Bills read for a ledger that is not bill-wise are dropped here.
                if (l.billwise)
                    b_.save_ledger(l, bills);
                else
                    b_.save_ledger(l);
                ++r_.ledgers;
            } catch (const db::DiskFault&) {
                throw;  // the disk, not the row: the whole import stops
            } catch (const std::exception& ex) {
                master_issue("Ledger " + name + ": " + ex.what());
            }
        }
    }

    std::int64_t first_godown() const { return b_.godowns.empty() ? 0 : b_.godowns.front().id; }

    // Needs the stock groups, units and godowns saved before it. An item already in the books is
    // skipped whole, its openings included.
    void items(const Nodes& all) {
        for (const XNode* e : all) {
            const std::string name = e->name();
            if (name.empty() || b_.item_by_name(name)) continue;
            StockItem it;
            it.name = name;
            const StockGroup* sg = b_.stock_group_by_name(read_tally_optional(text_of(*e, "PARENT")));
            // An unknown stock group or unit is stored as 0 and raises no issue here.
            it.grp = sg ? sg->id : 0;
            const Unit* u = b_.unit_by_symbol(text_of(*e, "BASEUNITS"));
            it.unit = u ? u->id : 0;
            it.batches = read_tally_yes(text_of(*e, "ISBATCHWISEON"));
            it.expiry = read_tally_yes(text_of(*e, "ISPERISHABLEON"));
            const std::string costing = text_of(*e, "COSTINGMETHOD");
            // Matched by part of the text, in this order and with case; a blank or unrecognised
            // method becomes "Avg. Cost".
            it.valuation = costing.find("FIFO") != std::string::npos            ? "FIFO"
                           : costing.find("Last Purchase") != std::string::npos ? "Last Purchase Cost"
                           : costing.find("Std") != std::string::npos           ? "Std. Cost"
                                                                                : "Avg. Cost";
            it.kind = "Goods";
            it.gst_app = true;
            // The latest date applied so far. Starting at -1 lets a list with date 0 in.
            long long last = -1;
            for (const XNode* g : e->children("GSTDETAILS.LIST")) {
                const int from = read_tally_date(text_of(*g, "APPLICABLEFROM"));
                // The newest details win whatever their order: with dates 20170701, 20220718 and
                // 20190401 the third list is passed over. Of two lists with the same date, the
                // later one in the document wins.
                if (from < last) continue;
                last = from;
                // A blank code does not wipe out one from an older list.
                if (const std::string hsn = text_of(*g, "HSNCODE"); !hsn.empty()) it.hsn = hsn;
                for (const XNode* s : g->children("STATEWISEDETAILS.LIST"))
                    for (const XNode* rd : s->children("RATEDETAILS.LIST")) {
                        // Only the IGST rate is taken as the item's rate; rates under other duty
                        // heads are passed over. If several states give one, the last is kept.
                        if (tally_duty_head(raw_text_of(*rd, "GSTRATEDUTYHEAD")) == "IGST") it.gst_rate = read_tally_number(text_of(*rd, "GSTRATE"));
                    }
            }
            // These codes replace any found in GSTDETAILS. Dates are not compared here: the last
            // non-blank code stands.
            for (const XNode* h : e->children("HSNDETAILS.LIST"))
                if (const std::string hsn = text_of(*h, "HSNCODE"); !hsn.empty()) it.hsn = hsn;
            std::vector<ItemOpening> rows;
            for (const XNode* a : e->children("BATCHALLOCATIONS.LIST")) {
                const double q = read_tally_qty(text_of(*a, "OPENINGBALANCE"));
                if (q == 0) continue;
                ItemOpening row;
                const Godown* g = b_.godown_by_name(read_tally_optional(text_of(*a, "GODOWNNAME")));
                row.godown = g ? g->id : first_godown();
                row.batch = read_tally_optional(text_of(*a, "BATCHNAME"));
                row.qty = q;
                row.rate = read_tally_rate(text_of(*a, "OPENINGRATE"));
                // The value loses its sign, so -50000 is stored as 50000, while the quantity keeps
                // its own.
                row.amount = std::llabs(read_tally_paise(text_of(*a, "OPENINGVALUE")));
                rows.push_back(row);
            }
            // The item's own opening is used only when no batch row was kept; taking both would
            // count the stock twice.
            if (rows.empty()) {
                const double q = read_tally_qty(text_of(*e, "OPENINGBALANCE"));
                if (q != 0) {
                    ItemOpening row;
                    row.godown = first_godown();
                    row.qty = q;
                    row.rate = read_tally_rate(text_of(*e, "OPENINGRATE"));
                    row.amount = std::llabs(read_tally_paise(text_of(*e, "OPENINGVALUE")));
                    rows.push_back(row);
                }
            }
            // "Primary Batch" is Tally's name for no batch: a batch-wise item
            // keeps it, any other item has none (as its voucher lines).
            for (ItemOpening& row : rows) {
                if (it.batches && row.batch.empty()) row.batch = "Primary Batch";
                if (!it.batches && lower(row.batch) == "primary batch") row.batch.clear();
            }
            try {
                b_.save_item(it, rows);
                ++r_.items;
            } catch (const db::DiskFault&) {
                throw;  // the disk, not the row: the whole import stops
            } catch (const std::exception& ex) {
                master_issue("Item " + name + ": " + ex.what());
            }
        }
    }

    // The financial year start and books beginning move back to the year of
    // the earliest voucher that will be imported.
    void books_beginning(const std::vector<VoucherHead>& all) {
        // Stays 0 until a voucher with a date is found, which is why 0 is tested apart from the
        // comparison.
        int earliest = 0;
        for (const VoucherHead& h : all) {
            // Deleted vouchers and those of unknown type will not be imported, so they must not
            // move the year. The lookup needs the voucher types to be saved already.
            if (h.deleted || !b_.vtype_by_name(h.type)) continue;
            if (h.date != 0 && (earliest == 0 || h.date < earliest)) earliest = h.date;
        }
        // The beginning only moves back; with no dated voucher, or none before the present
        // beginning, the company is left alone.
        if (earliest == 0 || earliest >= b_.company.books_from) return;
        // The year runs from 1 April, so January to March belong to the year before: 20230215
        // gives month 2, year 2022 and a start of 20220401, while 20230415 gives 20230401.
        const int month = earliest / 100 % 100;
        const int year = earliest / 10000 - (month <= 3 ? 1 : 0);
        CompanyInfo info = b_.company;
        info.fy_from = info.books_from = year * 10000 + 401;
        b_.save_company(info);
    }

    // Public and static because import_tally_text needs it for the voucher heads, and one_voucher
    // reads the type again in the same way.
    static std::string type_text(const XNode& e) {
        std::string t = text_of(e, "VOUCHERTYPENAME");
        if (t.empty()) {
            const auto it = e.attrs.find("VCHTYPE");
            if (it != e.attrs.end()) t = it->second;
        }
        return t;
    }

    // Every VOUCHER of the messages, in document order, each message read
    // again from the text: only one message's trees live at a time.
    void vouchers(std::string_view text, const std::vector<MessageSpan>& messages, std::size_t n) {
        // Counts deleted and skipped vouchers as well, as the total n does, so the progress text
        // ends at the right figure.
        std::size_t i = 0;
        for (const MessageSpan& m : messages) {
            XNode root;
            // parse_xml moves pos forward, and the loop goes on to the end of the message. The
            // tree dies with this turn of the loop, so nothing may keep a pointer into it.
            for (std::size_t pos = m.from; pos < m.to;) parse_xml(text, pos, m.to, root, 1);
            for (const auto& x : root.nodes) {
                // Masters standing in the same message are parsed again here but were imported
                // earlier.
                if (x->tag != "VOUCHER") continue;
                if (++i % 500 == 0) report("Vouchers: " + std::to_string(i) + " / " + std::to_string(n));
                one_voucher(*x);
            }
        }
    }

private:
    Books& b_;
    TallyImport& r_;
    const ImportProgress& progress_;

    // One voucher being built.
    struct Building {
        Voucher v;
        // Ledger id to index in v.entries. An index stays right when the vector grows, where a
        // pointer would not.
        std::map<std::int64_t, std::size_t> entry_of;
        // Set by a lookup that fails while the lines are read; a later one replaces it. Reading
        // goes on, and one_voucher tests it before saving.
        std::string problem;
        // True for an inventory base: such a voucher gets no ledger entries, and its stock lines
        // hang on the voucher itself.
        bool stock_doc = false;
        std::string base;
        // Gives the one entry of a ledger, adding it on first use, so several lines of the same
        // ledger gather in it. The reference is good only until the next call, which may grow the
        // vector.
        Entry& entry_for(std::int64_t ledger) {
            const auto it = entry_of.find(ledger);
            if (it != entry_of.end()) return v.entries[it->second];
            entry_of[ledger] = v.entries.size();
            Entry e;
            e.ledger = ledger;
            v.entries.push_back(e);
            return v.entries.back();
        }
    };

    void cost_allocations(const XNode& from, Entry& entry) {
        // Lines naming an unknown cost centre are passed over without failing the voucher.
        for (const XNode* cat : from.children("CATEGORYALLOCATIONS.LIST"))
            for (const XNode* c : cat->children("COSTCENTREALLOCATIONS.LIST"))
                if (const CostCentre* cc = b_.cost_centre_by_name(text_of(*c, "NAME")))
                    entry.cc.push_back(CcAlloc{cc->id, -read_tally_paise(text_of(*c, "AMOUNT"))});
    }

    void ledger_entry(Building& w, const XNode& c) {
        const std::string lname = text_of(c, "LEDGERNAME");
        const Ledger* l = b_.ledger_by_name(lname);
        if (!l) {
            w.problem = "Ledger '" + lname + "' not found";
            return;
        }
        // A stock voucher still fails on an unknown ledger, because this test comes after the
        // lookup, but it takes no entry from a known one.
        if (w.stock_doc) return;
        Entry& e = w.entry_for(l->id);
        // Added, not assigned: a ledger on two lines, or also in a stock line's allocations, ends
        // with the sum.
        e.amount += -read_tally_paise(text_of(c, "AMOUNT"));
        for (const XNode* a : c.children("BILLALLOCATIONS.LIST")) {
            const std::int64_t p = read_tally_paise(text_of(*a, "AMOUNT"));
            const std::string type = text_of(*a, "BILLTYPE");
            // Dropped only when both amount and type are missing; a row with a type and no amount
            // is kept.
            if (p == 0 && type.empty()) continue;
            BillAlloc bill;
            bill.kind = type.empty() ? "New Ref" : type;
            bill.name = text_of(*a, "NAME");
            bill.amount = -p;
            const double days = read_tally_number(text_of(*a, "BILLCREDITPERIOD"));
            const int whole = days > -1e6 && days < 1e6 ? static_cast<int>(days) : 0;
            // The due date is counted from the voucher's date, so it stays unset when that date is
            // 0 or the period is under one day.
            if (whole != 0 && w.v.date != 0) bill.due = add_days(w.v.date, whole);
            e.bills.push_back(bill);
        }
        cost_allocations(c, e);
    }

    // Builds the stock lines of one element and puts them on the voucher, or on the entry of its
    // first allocated ledger. role is 0 from the plain lists, 1 from the OUT list and 2 from the
    // IN list.
    void inventory_entry(Building& w, const XNode& e, int role) {
        const std::string iname = text_of(e, "STOCKITEMNAME");
        if (iname.empty()) return;
        const StockItem* item = b_.item_by_name(iname);
        if (!item) {
            w.problem = "Stock item '" + iname + "' not found";
            return;
        }
        const double rate = read_tally_rate(text_of(e, "RATE"));
        const double disc = read_tally_number(text_of(e, "DISCOUNT"));
        const auto qty_of = [](const XNode& x) {
            const std::string actual = text_of(x, "ACTUALQTY");
            // The actual quantity goes before the billed one. The sign is dropped.
            return std::abs(read_tally_qty(actual.empty() ? text_of(x, "BILLEDQTY") : actual));
        };
        std::vector<InvLine> lines;
        const auto base_line = [&] {
            InvLine l;
            l.item = item->id;
            l.rate = rate;
            l.disc = disc;
            l.role = role;
            return l;
        };
        // One line for each batch, each with its own godown, quantity and amount but the element's
        // rate and discount.
        for (const XNode* a : e.children("BATCHALLOCATIONS.LIST")) {
            InvLine l = base_line();
            const Godown* g = b_.godown_by_name(read_tally_optional(text_of(*a, "GODOWNNAME")));
            l.godown = g ? g->id : first_godown();
            l.batch = read_tally_optional(text_of(*a, "BATCHNAME"));
            if (!item->batches && lower(l.batch) == "primary batch") l.batch.clear();
            l.qty = qty_of(*a);
            l.amount = std::llabs(read_tally_paise(text_of(*a, "AMOUNT")));
            l.order_no = read_tally_optional(text_of(*a, "ORDERNO"));
            l.tracking_no = read_tally_optional(text_of(*a, "TRACKINGNUMBER"));
            l.due = read_tally_date(text_of(*a, "ORDERDUEDATE"));
            lines.push_back(l);
        }
        // Without batch rows, the element's own quantity and amount make a single line.
        if (lines.empty()) {
            InvLine l = base_line();
            l.godown = first_godown();
            l.qty = qty_of(e);
            l.amount = std::llabs(read_tally_paise(text_of(e, "AMOUNT")));
            lines.push_back(l);
        }
        for (InvLine& l : lines) {
            if (item->batches && l.batch.empty()) l.batch = "Primary Batch";
            // On an order the line refers to the order itself, so the voucher's number replaces
            // any ORDERNO read above. Other vouchers keep what they read.
            if (w.base == "Sales Order" || w.base == "Purchase Order") l.order_no = w.v.number;
        }
        const Nodes allocations = e.children("ACCOUNTINGALLOCATIONS.LIST");
        // Without an accounting ledger there is no entry to hold the lines, so they go directly on
        // the voucher.
        if (w.stock_doc || allocations.empty()) {
            w.v.inv.insert(w.v.inv.end(), lines.begin(), lines.end());
            return;
        }
        // The first allocation's ledger carries all the stock lines, so it is looked up before any
        // entry is touched.
        const std::string first_name = text_of(*allocations[0], "LEDGERNAME");
        const Ledger* first = b_.ledger_by_name(first_name);
        if (!first) {
            w.problem = "Ledger '" + first_name + "' not found";
            return;
        }
        for (const XNode* a : allocations) {
            const std::string lname = text_of(*a, "LEDGERNAME");
            const Ledger* l = b_.ledger_by_name(lname);
            if (!l) {
                w.problem = "Ledger '" + lname + "' not found";
                // The remaining allocations are still read, but the problem now set keeps the
                // voucher from being saved.
                continue;
            }
            Entry& en = w.entry_for(l->id);
            en.amount += -read_tally_paise(text_of(*a, "AMOUNT"));
            cost_allocations(*a, en);
        }
        // Asked for again, not kept from the loop, because adding other ledgers may have moved the
        // entries.
        Entry& target = w.entry_for(first->id);
        target.inv.insert(target.inv.end(), lines.begin(), lines.end());
    }

    // Builds one voucher from its element, balances its stock lines and bills against the entries,
    // and saves it. Each voucher ends in just one of the counters vouchers, skipped or failed,
    // unless a disk failure stops the run.
    void one_voucher(const XNode& x) {
        if (read_tally_yes(text_of(x, "ISDELETED"))) {
            ++r_.skipped;
            return;
        }
        const std::string type = type_text(x);
        const VoucherType* vt = b_.vtype_by_name(type);
        if (!vt) {
            ++r_.skipped;
            voucher_issue("Voucher type '" + type + "' not supported, voucher skipped");
            return;
        }
        Building w;
        w.base = vt->base;
        w.stock_doc = is_inventory_base(vt->base);
        Voucher& v = w.v;
        v.vtype = vt->id;
        v.date = read_tally_date(text_of(x, "DATE"));
        v.number = text_of(x, "VOUCHERNUMBER");
        v.ref_no = text_of(x, "REFERENCE");
        v.ref_date = read_tally_date(text_of(x, "REFERENCEDATE"));
        v.narration = text_of(x, "NARRATION");
        v.optional = read_tally_yes(text_of(x, "ISOPTIONAL"));
        v.cancelled = read_tally_yes(text_of(x, "ISCANCELLED"));
        v.postdated = read_tally_yes(text_of(x, "ISPOSTDATED"));
        // An unknown party leaves the field unset and does not fail the voucher; an unknown ledger
        // in an entry does.
        if (const Ledger* p = b_.ledger_by_name(text_of(x, "PARTYLEDGERNAME"))) v.party = p->id;
        // Both list names are read in the same way. Ledger lines come before stock lines, whose
        // allocations then add to the same entries.
        for (const char* tag : {"ALLLEDGERENTRIES.LIST", "LEDGERENTRIES.LIST"})
            for (const XNode* c : x.children(tag)) ledger_entry(w, *c);
        for (const auto& [tag, role] : {std::pair{"ALLINVENTORYENTRIES.LIST", 0}, std::pair{"INVENTORYENTRIES.LIST", 0},
                                        std::pair{"INVENTORYENTRIESOUT.LIST", 1}, std::pair{"INVENTORYENTRIESIN.LIST", 2}})
            for (const XNode* c : x.children(tag)) inventory_entry(w, *c, role);
        // In these journals a line from a plain list has no direction, so it is taken as coming
        // in, like those of the IN list.
        if (w.base == "Stock Journal" || w.base == "Manufacturing Journal")
            for (InvLine& l : v.inv)
                if (l.role == 0) l.role = 2;
        // Makes the stock lines of an entry total its absolute amount by changing the last one:
        // three lines of 3333 under an entry of -10000 sum to 9999, so the last becomes 3334.
        for (Entry& e : v.entries) {
            if (e.inv.empty()) continue;
            std::int64_t sum = 0;
            for (const InvLine& l : e.inv) sum += l.amount;
            const std::int64_t want = e.amount < 0 ? -e.amount : e.amount;
            e.inv.back().amount += want - sum;
        }
        std::vector<Entry> kept;
        // An entry with no amount, stock lines or bills is dropped; cost centre rows alone do not
        // keep it. From here on the indexes in entry_of no longer hold, so entry_for must not be
        // called again.
        for (Entry& e : v.entries)
            if (e.amount != 0 || !e.inv.empty() || !e.bills.empty()) kept.push_back(std::move(e));
        v.entries = std::move(kept);
        for (Entry& e : v.entries) {
            // An entry without bills stays without them; only a partly billed one is filled up.
            if (e.bills.empty()) continue;
            std::int64_t sum = 0;
            for (const BillAlloc& bill : e.bills) sum += bill.amount;
            // What the bills leave over goes on account: an entry of 50000 with a bill of 30000
            // gets an "On Account" row of 20000. The row is negative if the bills come to more.
            if (sum != e.amount) {
                BillAlloc rest;
                rest.kind = "On Account";
                rest.amount = e.amount - sum;
                e.bills.push_back(rest);
            }
        }
        const std::string caption = date_text(v.date) + " " + type + " " + v.number + ": ";
        // Tested before the cancelled flag, so even a cancelled voucher fails when it names an
        // unknown ledger or item.
        if (!w.problem.empty()) {
            ++r_.failed;
            voucher_issue(caption + w.problem);
            return;
        }
        // A cancelled voucher is still saved with its number and date, but with nothing that moves
        // balances or stock.
        if (v.cancelled) {
            v.entries.clear();
            v.inv.clear();
        }
        try {
            b_.save_voucher(v);
            ++r_.vouchers;
        } catch (const db::DiskFault&) {
            throw;  // the disk, not the row: the whole import stops
        } catch (const std::exception& ex) {
            // Only this voucher is lost; the run goes on with the next.
            ++r_.failed;
            voucher_issue(caption + ex.what());
        }
    }
};

}  // namespace

// Compares in lower case and in a fixed order, first match wins: "Integrated Tax" gives IGST,
// "Central Tax" CGST and "State Tax" SGST/UTGST. "ut" counts only at the start, so that words
// merely containing it do not match. An unknown text gives an empty string.
std::string tally_duty_head(const std::string& text) {
    const std::string t = lower(text);
    const auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
    if (has("integrated") || t == "igst") return "IGST";
    if (has("central") || t == "cgst") return "CGST";
    if (has("state") || t.rfind("ut", 0) == 0 || has("sgst")) return "SGST/UTGST";
    if (has("cess")) return "Cess";
    return {};
}

// Climbs from the type through its parents until a name is a supported base: "Petty Payment" under
// "Payment" gives "Payment". Bases are compared without regard to case and returned in their own
// spelling, but the parents map is searched by the exact name.
std::string tally_base_type(const std::string& name, const std::map<std::string, std::string>& parents) {
    std::string at = name;
    // The limit of ten names ends the climb when types are each other's parents; a type that is
    // its own parent is caught below.
    for (int step = 0; step < 10; ++step) {
        for (const std::string& base : voucher_base_types())
            if (lower(base) == lower(at)) return base;
        const auto it = parents.find(at);
        if (it == parents.end() || it->second.empty() || it->second == at) return {};
        at = it->second;
    }
    return {};
}

// Runs in two passes over the text: the first makes trees of the masters and notes where the
// vouchers stand, the second reads the vouchers again message by message. All saving lies inside
// one savepoint, so a bad row only adds an issue, while an exception that escapes undoes the whole
// run. The text is taken by value so that its memory can be given back as soon as it is no longer
// needed.
TallyImport import_tally_text(Books& books, std::string text, const ImportProgress& progress, bool summary_row) {
    TallyImport r;
    Importer im(books, r, progress);
    im.report("Parsing XML...");
    // Comes before the first parse, as both passes read this same text.
    refuse_declarations(text);
    // Only what TALLYMESSAGE elements hold becomes trees. A voucher's tree is
    // dropped at once (what the books beginning needs is kept) and made again
    // from the text in the voucher phase: a year of vouchers as trees takes
    // several times the memory of its text.
    std::vector<std::unique_ptr<XNode>> roots;
    std::vector<MessageSpan> voucher_messages;
    std::vector<VoucherHead> heads;
    for (std::size_t at = text.find("<TALLYMESSAGE"); at != std::string::npos;) {
        const std::size_t close = text.find("</TALLYMESSAGE>", at);
        // A message without its closing tag ends the scan; the messages before it are still
        // imported.
        if (close == std::string::npos) break;
        const std::size_t gt = text.find('>', at);
        auto root = std::make_unique<XNode>();
        // The opening tag must end before the closing one starts, or there is no content to parse.
        if (gt != std::string::npos && gt < close) {
            std::size_t pos = gt + 1;
            while (pos < close) parse_xml(text, pos, close, *root, 1);
        }
        // Takes over the nodes that are not vouchers; the rest of the message's tree is freed at
        // the end of this turn.
        auto kept = std::make_unique<XNode>();
        bool vouchers = false;
        for (auto& n : root->nodes) {
            if (n->tag != "VOUCHER") {
                kept->nodes.push_back(std::move(n));
                continue;
            }
            heads.push_back({read_tally_date(text_of(*n, "DATE")), Importer::type_text(*n),
                             read_tally_yes(text_of(*n, "ISDELETED"))});
            vouchers = true;
        }
        // A voucher was parsed, so gt is known to be a real position here.
        if (vouchers) voucher_messages.push_back({gt + 1, close});
        roots.push_back(std::move(kept));
        at = text.find("<TALLYMESSAGE", close);
    }
    // Swapping with an empty string frees the memory, where clear() could keep it. With no voucher
    // message the second pass has nothing to read.
    if (voucher_messages.empty()) std::string().swap(text);
    std::map<std::string, Nodes> by_tag;
    // Each list keeps document order and points into the trees in roots, which must live until the
    // last phase. A tag that never occurs later gives an empty list.
    for (const auto& root : roots)
        for (const auto& n : root->nodes) by_tag[n->tag].push_back(n.get());

    // A rollback restores the database but not the copy in memory, which books_beginning may have
    // changed.
    const CompanyInfo settings_before = books.company;
    // Ledgers, items, units and stock groups saved in the run go into the
    // lists in memory rather than every list being read again after each
    // save; the batch reads them once as it ends, after the savepoint.
    std::optional<MasterBatch> batch(std::in_place, books);
    const WideCache cache(books.db);
    books.importing = true;
    try {
        // Stands in its own try: if the savepoint cannot be opened there is nothing to roll back,
        // but the importing flag must still be cleared.
        db::Statement(books.db, "SAVEPOINT tx").run();
    } catch (...) {
        books.importing = false;
        throw;
    }
    try {
        // The order is needed because references are looked up as each record is made: groups
        // before ledgers, then units, stock groups and godowns before items, voucher types before
        // the books beginning, and all masters before the vouchers.
        im.groups(by_tag["GROUP"]);
        im.report("Masters: units, stock groups, godowns...");
        im.units(by_tag["UNIT"]);
        im.stock_groups(by_tag["STOCKGROUP"]);
        im.godowns(by_tag["GODOWN"]);
        im.cost_centres(by_tag["COSTCENTRE"]);
        im.voucher_types(by_tag["VOUCHERTYPE"]);
        im.report("Masters: ledgers...");
        im.ledgers(by_tag["LEDGER"]);
        im.report("Masters: stock items...");
        im.items(by_tag["STOCKITEM"]);
        im.books_beginning(heads);
        im.vouchers(text, voucher_messages, heads.size());
        std::string().swap(text);
        // Inside the try, so that a failure to release also leads to the rollback.
        db::Statement(books.db, "RELEASE tx").run();
    } catch (...) {
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it. An error in either is swallowed so that the one that stopped the run is the one
            // reported.
            db::Statement(books.db, "ROLLBACK TO tx").run();
            db::Statement(books.db, "RELEASE tx").run();
        } catch (...) {
        }
        books.importing = false;
        // Masters and settings saved in the run were rolled back: memory
        // must not keep them (the batch reads the lists again as it ends).
        books.company = settings_before;
        try {
            // Throws the current exception again to sort it by type: a DiskFault goes through
            // rethrow_told with its message, anything else passes on unchanged.
            throw;
        } catch (const db::DiskFault& fault) {
            db::rethrow_told(fault, "The Tally data was not imported", "this company", "import it again");
        }
    }
    // Ends the batch after the savepoint is released and while importing is still set. When an
    // exception leaves the function, the optional's destructor ends it instead.
    batch.reset();
    books.importing = false;
    if (summary_row) books.log_history("Import", "Tally XML", "", tally_import_summary(r));
    // Taken over all vouchers in the books, not just this run's. With none the result is 0, and
    // the working date stays as it was.
    const std::int64_t latest = db::query_int(books.db, "SELECT COALESCE(MAX(date),0) FROM vouchers");
    if (latest != 0) {
        books.working_date = static_cast<int>(latest);
        books.set_meta("today", std::to_string(latest));
    }
    im.report("Import finished");
    return r;
}

TallyImport import_tally_file(Books& books, const std::string& path, const ImportProgress& progress) {
    if (progress) progress("Reading " + path);
    // The file is read in full before import_tally_text touches the books.
    return import_tally_text(books, read_tally_file(path), progress);
}

void TallyImport::add(const TallyImport& other) {
    groups += other.groups;
    ledgers += other.ledgers;
    units += other.units;
    stock_groups += other.stock_groups;
    godowns += other.godowns;
    items += other.items;
    voucher_types += other.voucher_types;
    cost_centres += other.cost_centres;
    vouchers += other.vouchers;
    skipped += other.skipped;
    failed += other.failed;
    // The issues are appended in order; the voucher limit applies within a run, not to this sum.
    issues.insert(issues.end(), other.issues.begin(), other.issues.end());
}

std::string tally_import_summary(const TallyImport& r) {
    // Large enough for the fixed words and eleven counters of any int value; snprintf would cut a
    // longer text, not overrun the buffer.
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "Groups %d, Ledgers %d, Units %d, Stock groups %d, Godowns %d, Items %d, Voucher types %d, "
                  "Cost centres %d, Vouchers %d (skipped %d, failed %d)",
                  r.groups, r.ledgers, r.units, r.stock_groups, r.godowns, r.items, r.voucher_types, r.cost_centres,
                  r.vouchers, r.skipped, r.failed);
    return buf;
}

}  // namespace tally
