// The serial numbers card of a document line: one field per piece in a grid
// of three columns, the numbers in stock offered when goods go out, the
// checks of the save and the hook through which the document form opens it.
#include "ui/modern/serial_form.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/text.h"
#include "quick/labels.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/screen.h"

namespace mui {

namespace {

// Pieces fill the grid row by row: with three columns, piece index 7 sits in row 2, column 1 (both
// from 0). A row step of 46 leaves 12 between boxes 34 high.
constexpr int kSerialColumns = 3;
constexpr int kGridStep = 46;
constexpr int kPieceBox = 34;

// Piece i lives in the field with key row_key("s", i), and the fields are added in piece order.
// draw() relies on that order, as it takes kit.focused for a piece index.
class SerialForm : public MScreen {
public:
    SerialForm(App& a, long long item_id, int pieces, const std::string& typed, bool going_out,
               std::function<void(const std::string&)> on_done, long long godown_id)
        : item(item_id), count(pieces), outward(going_out), done(std::move(on_done)), godown(godown_id) {
        attach(a);
        popup = true;
        popup_w = 860;
        popup_h = 600;
        const StockItem* it = a.books.item_by_id(item);
        title_text = "Serial numbers - " + (it ? it->name : std::string()) + "  (" + std::to_string(count) +
                     (count == 1 ? " piece)" : " pieces)");
        // The numbers already on the line go back into the fields by position. Two numbers for
        // three pieces leave the third field blank; numbers beyond the piece count get no field
        // and are gone after the next save.
        const std::vector<std::string> given = quick::split_serials(typed);
        for (int i = 0; i < count; ++i) {
            Field f;
            f.key = row_key("s", i);
            f.label = "Serial / IMEI " + std::to_string(i + 1);
            f.text = static_cast<std::size_t>(i) < given.size() ? given[static_cast<std::size_t>(i)] : "";
            f.kind = outward ? FK_LIST_NEW : FK_TEXT;
            f.upper = true;
            f.panel = false;
            // The list is worked out when asked for, not here, so it follows what the other fields
            // hold at that moment.
            if (outward) f.options = [this, i] { return in_stock(i); };
            f.on_change = [this](Field&) { changed = true; };
            kit.fields.push_back(std::move(f));
        }
        want_save([this] { save(); });
        kit.focus_key("s0");
    }
    ~SerialForm() override { done = nullptr; }

    // Checks every field; the first refusal stays on the form, else the
    // numbers joined by ", " go to the line.
    void save() {
        std::string joined;
        std::set<std::string> seen;
        // Stops at the first bad piece in order and puts the focus there. For a number typed twice
        // that is the later field, since the earlier one is already in `seen`. The form stays open
        // and nothing reaches the line.
        for (int i = 0; i < count; ++i) {
            const std::string key = row_key("s", i);
            const std::string v = trim(kit.value(key));
            std::string fault;
            if (v.empty())
                fault = "Serial number " + std::to_string(i + 1) + " is empty - one for every piece";
            else if (!seen.insert(v).second)
                fault = v + " is typed twice";
            if (!fault.empty()) {
                kit.focus_key(key);
                kit.error = fault;
                app->play_sound(1);
                return;
            }
            joined += (i == 0 ? "" : ", ") + v;
        }
        // Taking the form off the stack may destroy it together with `done`, so the callback is
        // copied to a local first. After app->pop() only locals are used.
        std::function<void(const std::string&)> give = done;
        changed = false;
        app->pop();
        if (give) give(joined);
    }

    bool on_key(const Key& k) override { return save_key(k); }

    void draw(Painter& p, const plat::Rect& rc) override {
        const plat::Rect card = card_rect(rc);
        const int L = card.x1, R = card.x2, T = card.y1, B = card.y2, W = card.width();
        // The 84 is two side margins of 28 and two gaps of 14. A card 860 wide gives columns of
        // 258, of which the piece number takes 30 and the box 228.
        const int K = (W - 84) / kSerialColumns;

        p.text(L + 28, T + 22, W - 56, 30, title_text, theme::text, 4, 'l');
        p.text(L + 28, T + 52, W - 56, 20,
               outward ? "Pick or type the serial numbers going out (Enter moves on)"
                       : "Type (or scan) the serial / IMEI number of each piece",
               theme::muted, 2, 'l');

        // Rounds up, so 7 pieces need 3 rows.
        const int grid_rows = (count + kSerialColumns - 1) / kSerialColumns;
        const int room = B - T - 162;
        // A card 600 high has room for 438 / 46 = 9 rows. The fallback keeps one row when the room
        // is too small, even below zero.
        const int visible = room > 91 ? room / kGridStep : 1;
        int first = 0;
        if (kit.focused >= 0 && kit.focused < count && grid_rows > visible) {
            const int f = kit.focused / kSerialColumns;
            // The window follows the focus, with the focused row at its bottom once it is past the
            // first page. With 40 pieces (14 rows) and 9 visible, piece index 30 is in row 10, so
            // rows 2 to 10 show. Rows outside are not drawn, yet save() still checks their fields.
            first = std::min(std::max(f - visible + 1, 0), grid_rows - visible);
        }
        for (int row = first; row < std::min(grid_rows, first + visible); ++row) {
            const int y = T + 82 + (row - first) * kGridStep;
            for (int col = 0; col < kSerialColumns; ++col) {
                const int i = row * kSerialColumns + col;
                if (i >= count) break;
                const int x = L + 28 + col * (K + 14);
                p.text(x, y, 30, kPieceBox, std::to_string(i + 1), theme::faint, 2, 'l');
                kit.draw_box(p, row_key("s", i), x + 30, y, K - 30, kPieceBox);
            }
        }
        if (grid_rows > visible)
            p.text(L + 28, B - 96, W - 56, 18, std::to_string(count) + " pieces - Enter / Tab moves through them",
                   theme::faint, 2, 'l');
        kit.button(p, R - 168, B - 66, 140, 42, "Save", 0, [this] { save(); });
        kit.button(p, R - 288, B - 66, 110, 42, "Cancel", 3, [this] { back(); });
    }

private:
    long long item;
    int count;
    bool outward;
    std::function<void(const std::string&)> done;
    long long godown;

    // The numbers in stock in the godown that no other field holds.
    std::vector<Option> in_stock(int i) {
        // Field i is left out, else its own number would vanish from its own list. Blank fields
        // add an empty text here, which does no harm as unnamed batches are skipped below.
        std::set<std::string> taken;
        for (int j = 0; j < count; ++j)
            if (j != i) taken.insert(kit.value(row_key("s", j)));
        std::vector<Option> out;
        for (const auto& [name, qty] : app->books.batch_balances(item, godown, 99991231))
            if (!name.empty() && qty > 0 && !taken.count(name)) out.push_back({name, "in stock", 0, ""});
        return out;
    }
};

}  // namespace

// Has to run before a document form calls the hook. Mind the argument order: the hook gets the
// godown before `outward`, the constructor takes it last.
void install_serial_form() {
    serials_hook() = [](App& app, std::int64_t item, int count, std::int64_t godown, bool outward,
                        const std::string& typed, std::function<void(std::string)> done) {
        app.push(std::make_unique<SerialForm>(
            app, item, count, typed, outward, [done](const std::string& numbers) { done(numbers); }, godown));
    };
}

}  // namespace mui
