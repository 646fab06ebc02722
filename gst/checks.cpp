// GST correction checks over the sales, credit note, purchase and debit note
// vouchers of a period, the per-code summary of the GST reports and their
// note on a period split between Regular and Composition registration.
#include "gst/checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <new>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "books/books.h"
#include "books/hsn_list.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "gst/figures.h"
#include "gst/period_vouchers.h"
#include "gst/steps.h"
#include "reports/report.h"

namespace gst {

namespace {

// The problem codes with the short text of the reports' summary, in summary order.
const std::vector<std::pair<std::string, std::string>>& short_texts() {
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"nohsn", "HSN/SAC missing or wrong"},
        {"noparty", "no party"},
        {"gstin_dates", "GSTIN not in force"},
        {"regular_nogstin", "registered party without GSTIN"},
        {"bad_gstin", "invalid GSTIN"},
        {"rcm_nogstin", "reverse charge without GSTIN"},
        {"nostate", "party state missing"},
        {"nono", "voucher no. missing"},
        {"dupno", "duplicate voucher no."},
        {"igst_local", "IGST in own state"},
        {"cgst_inter", "CGST/SGST to other state"},
        {"comp_tax", "GST under Composition"},
        {"notax", "no GST charged"},
        {"itc_unreg", "ITC from unregistered"},
        {"cess_by_value", "cess on no cess item"},
    };
    return texts;
}

// A GSTIN's check character is right, small letters read as capitals.
bool gstin_ok(std::string gstin) {
    for (char& c : gstin)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return gstin_check_ok(gstin);
}

// The hash of a voucher number key, for looking one up without making it.
struct NumberHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// The memory of the numbers' store: blocks the store gives back are kept
// until free_one hands them to the system one at a time, since a year's
// numbers handed back at once cost this much memory's pages in one go.
class HeldBlocks : public std::pmr::memory_resource {
public:
    HeldBlocks() { loose_.reserve(64); }
    ~HeldBlocks() override {
        while (free_one()) {
        }
    }
    HeldBlocks(const HeldBlocks&) = delete;
    HeldBlocks& operator=(const HeldBlocks&) = delete;
    // Frees the last block given back; false once none is left.
    bool free_one() {
        if (loose_.empty()) return false;
        const Block b = loose_.back();
        loose_.pop_back();
        ::operator delete(b.p, std::align_val_t(b.align));
        return !loose_.empty();
    }

private:
    struct Block {
        void* p;
        std::size_t align;
    };
    std::vector<Block> loose_;

    void* do_allocate(std::size_t bytes, std::size_t align) override {
        return ::operator new(bytes, std::align_val_t(align));
    }
    void do_deallocate(void* p, std::size_t /*bytes*/, std::size_t align) override {
        // The store gives back a block or two a growth step: room for them
        // was made, and one beyond it is freed at once.
        if (loose_.size() < loose_.capacity())
            loose_.push_back(Block{p, align});
        else
            ::operator delete(p, std::align_val_t(align));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// What the walk remembers from voucher to voucher.
struct Walk {
    explicit Walk(Books& b) : books(b) {}
    ~Walk() { drop_numbers(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    Books& books;
    std::vector<GstProblem> out;
    std::set<std::int64_t> items_reported;       // stock items already found wanting an HSN/SAC
    // Type name + "|" + number -> vouchers seen: a year's numbers, kept in
    // large blocks so that the walk lets go of them a block at a time. The
    // map itself lives in those blocks too and is never destroyed: all it
    // holds is memory of the blocks, and its destructor would visit every
    // one of half a million numbers (70 ms at a million vouchers) to free
    // nothing.
    using NumberMap = std::pmr::unordered_map<std::pmr::string, int, NumberHash, std::equal_to<>>;
    std::unique_ptr<HeldBlocks> held = std::make_unique<HeldBlocks>();
    std::unique_ptr<std::pmr::monotonic_buffer_resource> number_store =
        std::make_unique<std::pmr::monotonic_buffer_resource>(held.get());
    NumberMap* numbers = new_numbers();
    std::string number_key;  // the key looked up, made in place
    // Room for a year's numbers made ahead a part at a time (see make_room).
    void* room = nullptr;
    std::size_t room_bytes = 0, room_written = 0;

    // The store before the room it was made in, both given back to the
    // held blocks (none is handed to the system yet).
    void drop_numbers() {
        number_store.reset();
        numbers = nullptr;
        if (room) held->deallocate(room, room_bytes, alignof(std::max_align_t));
        room = nullptr;
    }
    NumberMap* new_numbers() {
        return new (number_store->allocate(sizeof(NumberMap), alignof(NumberMap))) NumberMap(number_store.get());
    }
    // The numbers start afresh in the room made (none has been seen yet),
    // with buckets for n of them.
    void numbers_in_room(std::size_t n) {
        number_store = std::make_unique<std::pmr::monotonic_buffer_resource>(room, room_bytes, held.get());
        numbers = new_numbers();
        numbers->reserve(n);
    }
    // What does not change from voucher to voucher, worked out once a walk.
    std::unordered_set<std::int64_t> items_sound;          // items without dated history whose HSN/SAC is right
    std::unordered_map<std::int64_t, bool> party_ledgers;  // ledger -> under Sundry Debtors or Creditors
    std::unordered_map<std::int64_t, bool> interstate;     // party ledger -> party_interstate
    int reg_date = 0;                                      // the date of reg_type
    std::string reg_type;                                  // the company's registration type then

    void check(const Voucher& v, const std::string& base);

    // How many vouchers of the type have had the number, this one included.
    int seen_number(const std::string& type, const std::string& number) {
        number_key.assign(type).append("|").append(number);
        auto at = numbers->find(std::string_view(number_key));
        if (at == numbers->end())
            at = numbers->emplace(std::pmr::string(number_key, numbers->get_allocator()), 0).first;
        return ++at->second;
    }
};

void Walk::check(const Voucher& v, const std::string& base) {
    const VoucherType* type = books.vtype_by_id(v.vtype);
    const Ledger* party = books.ledger_by_id(v.party);
    auto add = [&](const std::string& code, const std::string& text, const std::string& hint,
                   std::int64_t extra = 0) {
        GstProblem p;
        p.voucher = v.id;
        p.party = party ? party->id : 0;
        p.extra = extra;
        p.date = v.date;
        p.vtype = type ? type->name : base;
        p.number = v.number;
        p.party_name = party ? party->name : std::string();
        p.text = text;
        p.hint = hint;
        p.code = code;
        out.push_back(std::move(p));
    };

    // HSN/SAC of the goods, each item once per walk.
    for (const Entry& e : v.entries)
        for (const InvLine& line : e.inv) {
            const StockItem* item = books.item_by_id(line.item);
            if (!item || items_reported.count(item->id) || items_sound.count(item->id) || !item->gst_app) continue;
            const std::string code = trim(books.item_hsn(*item, v.date));
            const std::string message = hsn::check_hsn(code, item->kind == "Services");
            if (message.empty()) {
                if (item->gst_hist.empty()) items_sound.insert(item->id);
                continue;
            }
            items_reported.insert(item->id);
            if (code.empty())
                add("nohsn", "HSN/SAC not given for item " + item->name, "Enter: alter the stock item and give HSN/SAC",
                    item->id);
            else
                add("nohsn", "Item " + item->name + ": " + message,
                    "Enter: alter the stock item and correct the HSN/SAC", item->id);
        }

    if (!party) {
        add("noparty", "No party ledger", "Open the voucher and choose the party");
        return;
    }
    auto known = party_ledgers.find(party->id);
    if (known == party_ledgers.end())
        known = party_ledgers
                    .emplace(party->id, books.ledger_is_under(party->id, "Sundry Debtors") ||
                                            books.ledger_is_under(party->id, "Sundry Creditors"))
                    .first;
    if (!known->second) return;

    // Debit notes raised on buyers are outward supplies like sales.
    const bool sales_side =
        base == "Sales" || base == "Credit Note" || (base == "Debit Note" && debit_note_outward(books, v));
    if (reg_date != v.date || reg_type.empty()) {
        reg_date = v.date;
        reg_type = books.company_reg_type(v.date);
    }
    const bool composition = reg_type == "Composition";

    const std::string gstin = books.party_gstin(*party, v.date);
    const std::string reg = books.party_reg_type(*party, v.date);
    const bool registered = reg == "Regular" || reg == "Composition";
    if (!gstin.empty()) {
        if (!gstin_ok(gstin))
            add("bad_gstin", "Invalid GSTIN " + gstin + " (check digit)", "Enter: correct the GSTIN in the ledger");
    } else if (!trim(party->gstin).empty() && party->reg_type != "Unregistered" && party->reg_type != "Consumer") {
        add("gstin_dates", "The party's GSTIN (" + party->gstin + ") is not in force on this date",
            "Enter: apply the GSTIN to all dates");
    } else if (registered) {
        add("regular_nogstin", "Party is " + reg + " but has no GSTIN",
            "Enter: add the GSTIN in the ledger (or make it Unregistered / Consumer)");
    }

    if (v.rcm && gstin.empty() && sales_side)
        add("rcm_nogstin", "Reverse charge on a sale to a party without GSTIN",
            "Enter: add the party's GSTIN, or set Reverse Charge = No and charge GST");

    if (trim(party->state).empty() && reg != "Consumer")
        add("nostate", "Party's state not given (place of supply)", "Enter: give the state in the ledger");

    if (trim(v.number).empty()) {
        add("nono", "Voucher number not given", "Enter: open the voucher and give a number");
    } else if (seen_number(type ? type->name : base, v.number) == 2) {
        add("dupno", "Duplicate voucher number " + v.number, "Enter: open the voucher and change the number");
    }

    // Tax heads and goods of the voucher, the party's entries aside.
    std::int64_t igst = 0, cgst = 0, cess = 0, goods = 0, exempt = 0;
    for (const Entry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l || l->id == party->id) continue;
        if (l->duty_head == "IGST") igst += std::llabs(e.amount);
        if (l->duty_head == "Cess") cess += std::llabs(e.amount);
        if (l->duty_head == "CGST" || l->duty_head == "SGST/UTGST" || l->duty_head == "SGST") cgst += std::llabs(e.amount);
        for (const InvLine& line : e.inv) {
            goods += line.amount;
            const StockItem* item = books.item_by_id(line.item);
            if (item && (!item->gst_app || books.item_gst_rate(*item, v.date) == 0)) exempt += line.amount;
        }
    }
    auto across = interstate.find(party->id);
    if (across == interstate.end()) across = interstate.emplace(party->id, party_interstate(books, party->id)).first;
    const bool inter = across->second;
    if (igst != 0 && !inter)
        add("igst_local", "IGST charged to a party in your own state",
            "Enter: open the voucher (or correct the party's state) - use CGST + SGST");
    else if (cgst != 0 && inter)
        add("cgst_inter", "CGST / SGST charged to a party in another state",
            "Enter: open the voucher (or correct the party's state) - use IGST");

    const bool taxed = igst != 0 || cgst != 0;
    if (sales_side && composition) {
        if (taxed)
            add("comp_tax", "GST charged while the company is under Composition",
                "Enter: open the voucher and remove the tax lines");
    } else if (sales_side) {
        if (!v.rcm && goods != 0 && goods != exempt && !taxed)
            add("notax", "No GST charged on this sale",
                "Enter: check the items' GST rate / tax ledgers (or mark exempt)");
    } else if (!registered && taxed && !v.rcm) {
        add("itc_unreg", "Tax claimed on a purchase from an unregistered supplier",
            "Enter: set Reverse Charge = Yes, or remove the tax lines");
    }

    // The returns put cess on the goods that carry a cess rate; without one
    // it can only be spread over the goods by value.
    if (cess != 0 && gst_voucher(books, v, base).cess_by_value)
        add("cess_by_value", "Cess charged but no item or ledger of the voucher carries a cess rate",
            "Enter: open the voucher - give the items their cess rate, or remove the cess");
}

}  // namespace

struct GstCheckWalk::State {
    Walk walk;
    BasesWalk vouchers;
};

GstCheckWalk::GstCheckWalk(Books& books, int from, int to)
    : s_(new State{Walk(books),
                   BasesWalk(books, {{from, to}}, {"Sales", "Credit Note", "Purchase", "Debit Note"})}) {}

GstCheckWalk::~GstCheckWalk() = default;

bool GstCheckWalk::step(std::size_t vouchers) {
    for (std::size_t n = 0; n < vouchers; ++n) {
        if (!s_->vouchers.next(v_)) return false;
        s_->walk.check(v_, s_->vouchers.base());
    }
    return true;
}

void GstCheckWalk::add(const Voucher& v, const std::string& base) {
    if (s_->vouchers.covers(v.date, base)) s_->walk.check(v, base);
}

std::int64_t GstCheckWalk::read() const { return s_->vouchers.read(); }

bool GstCheckWalk::make_room(std::int64_t vouchers) {
    // A voucher has a problem or two at most, as a rule: room for a quarter
    // more. A number a voucher at most: the numbers' table never grows all
    // at once in the middle of the walk. Its buckets are new memory the
    // table writes all at once as it makes them (4 MB for half a million
    // numbers), so that memory is written here first, a megabyte a call.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    Walk& w = s_->walk;
    if (vouchers <= 0 || !w.numbers || w.numbers->size() != 0) return false;
    const auto n = static_cast<std::size_t>(vouchers);
    if (!w.room) {
        // The buckets (a prime number of them, up to a tenth more than
        // asked for) and the map, with some to spare.
        w.room_bytes = (n + n / 4 + 64) * sizeof(void*) + sizeof(Walk::NumberMap) + 256;
        w.room = w.held->allocate(w.room_bytes, alignof(std::max_align_t));
        w.room_written = 0;
        w.out.reserve(n + n / 4);
        return true;
    }
    if (w.room_written < w.room_bytes) {
        const std::size_t part = std::min(kPart, w.room_bytes - w.room_written);
        std::memset(static_cast<char*>(w.room) + w.room_written, 0, part);
        w.room_written += part;
        return true;
    }
    w.numbers_in_room(n);
    return false;
}

bool GstCheckWalk::let_go_a_part() {
    Walk& w = s_->walk;
    if (w.number_store) {
        w.drop_numbers();
        return true;
    }
    return w.held->free_one();
}

std::vector<GstProblem> GstCheckWalk::take() { return std::move(s_->walk.out); }

std::vector<GstProblem> gst_check_voucher(Books& books, int from, int to) {
    if (const std::vector<GstProblem>* kept = remembered_problems(books, from, to)) return *kept;
    GstCheckWalk walk(books, from, to);
    while (walk.step(1000)) {
    }
    return walk.take();
}

std::size_t gst_problem_count(Books& books, int from, int to) { return gst_check_voucher(books, from, to).size(); }

void gst_problems(Books& books, int from, int to, reports::RTable& table) {
    const GstReportData data(books, from, to, false, false, true);
    gst_problem_summary(*data.problems, table);
}

void gst_problem_summary(const std::vector<GstProblem>& problems, reports::RTable& table) {
    table.problem_count = static_cast<int>(problems.size());
    std::vector<std::pair<std::string, int>> counts;  // code, count; in order of first finding
    for (const GstProblem& p : problems) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == p.code; });
        if (it == counts.end())
            counts.emplace_back(p.code, 1);
        else
            ++it->second;
    }
    for (const auto& [code, count] : counts) {
        std::string text = code;
        for (const auto& [c, t] : short_texts())
            if (c == code) text = t;
        if (!table.problems.empty()) table.problems += ",  ";
        table.problems += text + " " + std::to_string(count);
    }
}

namespace {

// The parts of from..to under the registration type, as "1-Apr-26 to 30-Sep-26, ...".
std::string regime_ranges(const Books& books, int from, int to, const std::string& reg_type) {
    std::string out;
    for (const auto& [first, last] : books.reg_type_periods(from, to, reg_type))
        out += (out.empty() ? "" : ", ") + date_text(first) + " to " + date_text(last);
    return out;
}

}  // namespace

void add_regime_note(const Books& books, const reports::RQuery& query, reports::RTable& table,
                     const std::string& reg_type) {
    const bool regular = reg_type == "Regular";
    const std::string other = regular ? "Composition" : "Regular";
    const std::string own = regime_ranges(books, query.from, query.to, reg_type);
    if (own.empty()) {
        table.notes.push_back("The company was not " + reg_type + " in this period - see " +
                              (regular ? "CMP-08 (Composition)" : "GSTR-1 / GSTR-3B (Regular)"));
        return;
    }
    // Only dates really under the other type send the reader to its return.
    const std::string others = regime_ranges(books, query.from, query.to, other);
    if (others.empty()) return;
    table.notes.push_back(reg_type + " dates in this period: " + own + "   (the other dates, " + others +
                          ", are in the " + other + " return)");
}

}  // namespace gst
