// The opening batches / serial numbers card of the Modern item form: its
// rows, the running totals, the strict reading of every row on saving and
// the hook through which the item form opens it.
#include "ui/modern/batch_form.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/calculate.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/conventions.h"
#include "quick/records.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/hooks.h"
#include "ui/modern/item_form.h"
#include "ui/modern/look.h"
#include "ui/modern/screen.h"
#include "ui/modern/serial_form.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Takes an item's opening stock as rows, one for each batch or serial piece, and hands them back
// as quick::OpenBatch lines. The hook set at the end reads the mode from the start of the title,
// finds the opening quantity and pushes the form. A row is a group of kit fields whose keys are a
// letter and the row number, and drawing, totals and saving all find them by key. The total line
// reads the fields loosely at each paint, while save reads them strictly through read_rows. The
// first RowFault keeps the form open; otherwise it is popped and the callback gets the lines.
constexpr const char* kSerialTitle = "Opening stock - serial numbers: ";
constexpr const char* kBatchTitle = "Opening stock - batches: ";
constexpr const char* kWithGst = "With GST";
constexpr int kMostRows = 500;
constexpr int kRowBox = 34;
// The box height of 34 plus a gap of 8.
constexpr int kRowStep = 42;

// A refused row: the message and the field that gets the focus.
struct RowFault : std::runtime_error {
    RowFault(const std::string& message, std::string field) : std::runtime_error(message), key(std::move(field)) {}
    std::string key;
};

// A number field's value read whole, as its commit reads it (grouping
// commas dropped, a sum worked out); blank is 0, anything else refuses the
// save with "Not a number: ..." on that field.
double strict_number(const Field& f) {
    std::string sum;
    // Commas and spaces go before the sum is worked out, so "1,200 + 50" reaches calculate as
    // "1200+50".
    for (char c : trim(f.text))
        if (c != ',' && c != ' ') sum += c;
    if (sum.empty()) return 0;
    double v = 0;
    std::string why;
    // Refuses a text that does not calculate, a result that is infinite or not a number, and one
    // beyond kMaxFieldNumber on either side. The message shows the text as typed; the reason in
    // `why` is not used.
    if (!calculate(sum, v, why) || !std::isfinite(v) || std::fabs(v) > kMaxFieldNumber)
        throw RowFault("Not a number: " + trim(f.text), f.key);
    return v;
}

class OpenBatchForm : public MScreen {
public:
    OpenBatchForm(App& a, const std::string& item, bool serial_mode, double quantity, double gst, double cost,
                  bool expiry_dates, const std::vector<quick::OpenBatch>& lines,
                  std::function<void(std::vector<quick::OpenBatch>)> on_done)
        : serial(serial_mode), gst_rate(gst), expiry(expiry_dates), done(std::move(on_done)) {
        attach(a);
        popup = true;
        popup_w = 900;
        popup_h = 620;
        title_text = std::string(serial ? kSerialTitle : kBatchTitle) + item;

        Field incl;
        incl.key = "incl";
        incl.label = "Cost typed";
        incl.text = "Before GST";
        incl.kind = FK_LIST;
        incl.panel = false;
        incl.options = [] {
            return std::vector<Option>{{"Before GST", "", 0, ""},
                                       {kWithGst, "the GST is taken out for the stock value", 0, ""}};
        };
        incl.on_change = [this](Field&) { changed = true; };
        // This field must stay first: draw takes index 0 as the one field outside the rows, and
        // key takes the last field as the end of the last row.
        kit.fields.push_back(std::move(incl));

        // Serial mode makes a row for each piece, so a quantity of 3 gives three rows; batch mode
        // makes one for each line passed in. The quantity is held at 1e6 before rounding so that
        // the result fits an int. The clamp below leaves at least one row, which the focus on "b0"
        // relies on.
        int count = serial ? static_cast<int>(std::lround(std::min(quantity, 1e6)))
                           : static_cast<int>(std::min<std::size_t>(lines.size(), kMostRows));
        count = std::clamp(count, 1, kMostRows);
        for (int i = 0; i < count; ++i) {
            if (static_cast<std::size_t>(i) < lines.size()) {
                add_row(lines[static_cast<std::size_t>(i)]);
            } else {
                // A serial row without a line stands for one piece. In batch mode this is reached
                // only when no lines came in, so the single first row starts with the whole
                // opening quantity at the item's cost.
                add_row({"", serial ? 1.0 : (i == 0 ? quantity : 0.0), cost, 0});
            }
        }
        want_save([this] { save(); });
        kit.focus_key("b0");
    }
    ~OpenBatchForm() override { done = nullptr; }

    // Appends the fields of one row filled from the line.
    void add_row(const quick::OpenBatch& line) {
        const int n = rows;
        const std::string group = row_key("row", n);
        // The reference is finished with before the next field is appended, so nothing depends on
        // it outliving a push_back.
        Field& b = add(row_key("b", n), serial ? "Serial / IMEI " + std::to_string(n + 1) : "Batch / lot no.",
                       line.batch, FK_TEXT, group);
        b.upper = true;
        b.group_head = true;
        // Serial rows have no quantity field. Code that needs a quantity must take 1 for them
        // instead of looking up the "q" key.
        if (!serial) add(row_key("q", n), "Qty", line.quantity != 0 ? num_text(line.quantity) : "", FK_NUMBER, group);
        add(row_key("r", n), "Cost / unit", line.rate != 0 ? num_text(line.rate) : "", FK_NUMBER, group);
        if (expiry) add(row_key("e", n), "Expiry", line.expiry != 0 ? date_text(line.expiry) : "", FK_DATE, group);
        rows = n + 1;
    }

    // Checks every row; the first refusal stays on the form with its
    // message and focus, else the lines go to the item form.
    void save() {
        std::vector<quick::OpenBatch> lines;
        try {
            lines = read_rows();
        } catch (const RowFault& fault) {
            kit.focus_key(fault.key);
            kit.error = fault.what();
            app->play_sound(1);
            return;
        }
        // The callback is copied out first because pop may destroy this form. After the pop only
        // the locals `give` and `lines` are used, no member.
        std::function<void(std::vector<quick::OpenBatch>)> give = done;
        changed = false;
        app->pop();
        if (give) give(std::move(lines));
    }

    bool key(const Key& k) override {
        const bool forward = (k.vk == plat::VK_RETURN || k.vk == plat::VK_TAB) && !k.ctrl && !k.alt &&
                             !(k.vk == 0 && k.ch != 0);
        // Enter or Tab on the last field of the last row adds a row, in batch mode only. The last
        // row must have a batch no., so repeated presses do not pile up blank rows; otherwise the
        // key takes its usual way through MScreen.
        if (forward && !serial && !kit.view && !save_armed && !kit.list_open &&
            kit.focused == static_cast<int>(kit.fields.size()) - 1 &&
            !trim(kit.value(row_key("b", rows - 1))).empty()) {
            // The typed text is committed before new_row moves the focus to another field.
            kit.commit();
            new_row();
            return true;
        }
        return MScreen::key(k);
    }

    bool on_key(const Key& k) override { return save_key(k); }

    void draw(Painter& p, const plat::Rect& rc) override {
        const plat::Rect card = card_rect(rc);
        const int L = card.x1, R = card.x2, T = card.y1, B = card.y2, W = card.width();
        // The batch column takes the width the fixed columns leave. On a card 900 wide, in batch
        // mode without expiry, C is 444, so the quantity starts 514 from the left edge and the
        // cost at 686, ending at 866. The 184 is the quantity box of 160 with a gap of 12 on each
        // side.
        const int C = serial ? (expiry ? W - 428 : W - 256) : (expiry ? W - 628 : W - 456);
        const int X = L + 58, QX = X + C + 12, Q = serial ? QX : X + C + 184;

        p.text(L + 28, T + 22, W - 316, 30, title_text, theme::text, 4, 'l');
        kit.draw_field(p, "incl", R - 268, T + 18, 240, kRowBox);
        p.text(L + 28, T + 52, W - 316, 20,
               serial ? "One line for every piece: its serial / IMEI and cost"
                      : "One line for every batch: batch no., quantity, cost (Enter on the last line adds one)",
               theme::muted, 2, 'l');
        p.text(X, T + 88, C, 20, serial ? "Serial / IMEI" : "Batch / lot", theme::muted, 3, 'l');
        if (!serial) p.text(QX, T + 88, 160, 20, "Quantity", theme::muted, 3, 'r');
        p.text(Q, T + 88, 180, 20, "Cost / unit", theme::muted, 3, 'r');
        if (expiry) p.text(Q + 192, T + 88, 160, 20, "Expiry", theme::muted, 3, 'l');

        // The rows start 112 below the top and leave 120 at the bottom for the total and buttons.
        // A card 620 high has room for 388, which is 9 rows; below two rows' height one row is
        // still shown.
        const int room = B - T - 232;
        const int visible = room > 83 ? room / kRowStep : 1;
        int first = 0;
        if (kit.focused >= 1 && kit.focused < static_cast<int>(kit.fields.size())) {
            // The key without its first letter is the row number. The list scrolls just far enough
            // to show the focused row last: with 9 visible of 20 and the focus in row 12 (from 0),
            // first is 13 - 9 = 4, so rows 4 to 12 are drawn.
            const int r = parse_int(kit.fields[static_cast<std::size_t>(kit.focused)].key.substr(1));
            first = std::max(0, std::min(r + 1, rows) - visible);
        }
        for (int n = first; n < std::min(rows, first + visible); ++n) {
            const int y = T + 112 + (n - first) * kRowStep;
            p.text(L + 28, y, 26, kRowBox, std::to_string(n + 1), theme::faint, 2, 'l');
            kit.draw_box(p, row_key("b", n), X, y, C, kRowBox);
            if (!serial) kit.draw_box(p, row_key("q", n), QX, y, 160, kRowBox);
            kit.draw_box(p, row_key("r", n), Q, y, 180, kRowBox);
            if (expiry) kit.draw_box(p, row_key("e", n), Q + 192, y, 160, kRowBox);
        }

        p.text(L + 28, B - 100, W - 56, 22, total_text(), theme::text, 1, 'l');
        // Not offered for serials, whose number of rows follows from the opening quantity.
        if (!serial) kit.button(p, L + 28, B - 66, 150, 42, "+ Add batch", 1, [this] { new_row(); });
        kit.button(p, R - 168, B - 66, 140, 42, "Save", 0, [this] { save(); });
        kit.button(p, R - 288, B - 66, 110, 42, "Cancel", 3, [this] { back(); });
    }

private:
    bool serial;
    // Rows are only appended, so their numbers run from 0 to rows - 1 without gaps.
    int rows = 0;
    double gst_rate;
    bool expiry;
    std::function<void(std::vector<quick::OpenBatch>)> done;

    Field& add(const std::string& key, const std::string& label, const std::string& text, FK kind,
               const std::string& group) {
        Field f;
        f.key = key;
        f.label = label;
        f.text = text;
        f.kind = kind;
        f.align = kind == FK_NUMBER ? 'r' : 'l';
        f.group = group;
        f.on_change = [this](Field&) { changed = true; };
        return kit.fields.push_back(std::move(f));
    }

    // A row for an empty line, with the focus on its batch no.
    void new_row() {
        add_row({});
        kit.focus_key(row_key("b", rows - 1));
    }

    // Costs typed with GST are divided by this to give the stock value.
    double divisor() { return kit.value("incl") == kWithGst ? 1 + gst_rate / 100 : 1; }

    // The quantity and value of all rows as typed, for the total line; texts
    // that do not read count as 0 here (the save refuses them).
    std::string total_text() {
        const double d = divisor();
        double quantity = 0;
        long double value = 0;
        for (int n = 0; n < rows; ++n) {
            // A serial row counts as a piece once its number is typed; until then its cost adds
            // nothing to the value either.
            const double count = serial ? (trim(kit.value(row_key("b", n))).empty() ? 0 : 1)
                                        : loose_number(kit.value(row_key("q", n)));
            quantity += count;
            // The cost is not rounded to paise here as read_rows does for each row, so this total
            // can differ slightly from the saved lines.
            value += static_cast<long double>(loose_number(kit.value(row_key("r", n)))) * count / d;
        }
        return "Total: " + qty_text(quantity) + (serial ? " pieces" : "") + "   value " +
               money_text(to_paise(static_cast<double>(value))) + " (before GST)";
    }

    // The lines of the rows in order, or the first row's refusal.
    std::vector<quick::OpenBatch> read_rows() {
        const double d = divisor();
        std::vector<quick::OpenBatch> lines;
        std::set<std::string> seen;
        std::int64_t total = 0;
        for (int i = 0; i < rows; ++i) {
            const std::string bkey = row_key("b", i), qkey = row_key("q", i), rkey = row_key("r", i),
                              ekey = row_key("e", i);
            const std::string batch = trim(kit.value(bkey));
            // Numbers are read before the batch no. is looked at, so a text that is no number is
            // refused even on a row without one. The pointers from find rely on add_row having
            // made these fields.
            const double quantity = serial ? 1 : strict_number(*kit.find(qkey));
            const double cost = strict_number(*kit.find(rkey));
            if (batch.empty()) {
                if (serial)
                    throw RowFault("Serial number " + std::to_string(i + 1) + " is empty - one for every piece", bkey);
                // A row with neither batch no. nor quantity is skipped, so spare blank rows do not
                // block the save. A cost alone does not make it a batch.
                if (quantity != 0) throw RowFault("Line " + std::to_string(i + 1) + ": the batch no.", bkey);
                continue;
            }
            // Compared in lower case: "ab1" and "AB1" count as the same batch.
            if (!seen.insert(lower(batch)).second) throw RowFault(batch + " is typed twice", bkey);
            if (quantity <= 0) throw RowFault(batch + ": the quantity", qkey);
            if (cost < 0) throw RowFault(batch + ": the cost", rkey);
            quick::OpenBatch line{batch, quantity, 0, 0};
            try {
                // GST is taken out first, then the rate is held in whole paise, and the value is
                // worked out from that rate. A cost of 118 typed with 18% GST gives 118 / 1.18 =
                // 100 rupees, or 10000 paise; 3 of them are worth 30000 paise.
                const std::int64_t rate = quick::paise_of_rupees(cost / d, batch + ": the cost");
                line.rate = static_cast<double>(rate) / 100.0;
                const std::int64_t value =
                    quick::round_paise(static_cast<double>(rate) * quantity, "The opening value of " + batch);
                // The total serves only this check: the rows together must neither overflow 64
                // bits nor pass kMaxPaise, even when each one alone is within bounds.
                if (__builtin_add_overflow(total, value, &total) || total > quick::kMaxPaise)
                    throw std::runtime_error("The opening value is too large");
            } catch (const RowFault&) {
                // RowFault is itself a std::exception, so without this clause the next one would
                // catch it and replace its field.
                throw;
            } catch (const std::exception& e) {
                // These errors carry no field, so the focus goes to the quantity, or to the cost
                // for serials, which have no quantity field.
                throw RowFault(e.what(), serial ? rkey : qkey);
            }
            if (expiry) {
                const std::string typed = trim(kit.value(ekey));
                if (!typed.empty()) {
                    line.expiry = parse_date_text(typed, default_date(*app));
                    // A blank expiry stays 0, meaning none. A typed text that reads as 0 must
                    // therefore be refused, or it would pass for no expiry.
                    if (line.expiry == 0) throw RowFault("Invalid date: " + typed, ekey);
                }
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }
};

}  // namespace

void install_batch_forms() {
    hooks().open_batches = [](App& app, const std::string& title, double gst_rate, bool expiry, std::int64_t rate,
                              const std::vector<quick::OpenBatch>& lines,
                              std::function<void(std::vector<quick::OpenBatch>)> done) {
        // The title is the only sign of the mode, so callers must begin it with exactly this text.
        // "Opening stock - batches: Rice" opens batch mode for the item "Rice"; a title with
        // neither beginning is taken whole as the item, in batch mode.
        const bool serial = title.rfind(kSerialTitle, 0) == 0;
        const std::string prefix = serial ? kSerialTitle : kBatchTitle;
        const std::string item = title.rfind(prefix, 0) == 0 ? title.substr(prefix.size()) : title;
        // The opening quantity is the item form's, below the card; opened
        // from elsewhere, the lines' own.
        double quantity = 0;
        if (auto* form = dynamic_cast<ItemFormS*>(app.top_screen())) {
            quantity = loose_number(form->kit.value("oqty"));
        } else {
            for (const quick::OpenBatch& line : lines) quantity += line.quantity;
        }
        // The rate comes in paise and the form works in rupees: 12550 becomes 125.5.
        app.push(std::make_unique<OpenBatchForm>(app, item, serial, quantity, gst_rate,
                                                 static_cast<double>(rate) / 100.0, expiry, lines, std::move(done)));
    };
    install_serial_form();
}

}  // namespace mui
