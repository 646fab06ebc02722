#pragma once
// The Modern section "Fixed Assets": three figures of a period, the register
// of the ledgers under Fixed Assets (opening, added, sold or depreciated,
// book value) and the asset purchase bills of the period. Rows open the asset
// ledger's report or the bill; data are read once per change of the period.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/screen.h"

class App;

namespace mui {
struct AssetsLoad;
}

namespace mui {

class Assets : public MScreen {
public:
    explicit Assets(App& app);
    ~Assets() override;

    std::vector<quick::AssetRow> rows;    // the register of the chosen period
    std::vector<quick::Txn> purchases;    // the asset purchase bills, newest first
    bool loaded = false;                  // rows and purchases are read for the period

    void refresh() override { loaded = false; }
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // The figures of the cards, summed exactly and held at the 64-bit bounds:
    // opening plus additions, additions, book value.
    std::int64_t total_value = 0, total_added = 0, total_book = 0;

    // The last reading was stopped: the lists are empty until Ctrl+R.
    bool stopped() const { return stopped_; }

private:
    void load();
    // Hands the rows read over and makes the cards' figures and cell texts.
    void take(AssetsLoad& work);
    // The note of an empty card: `none`, unless the rows are being read or
    // their reading was stopped.
    const char* empty_note(const char* none) const;
    bool reading_ = false;  // read behind the progress screen now
    bool stopped_ = false;
    // Alive while the section is: the step run's callbacks check it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // One card's rows and where they go.
    struct Table {
        int x0, y, w, bottom;                             // content left, first row, width, card bottom
        const std::vector<Column>& cols;
        const std::vector<std::vector<std::string>>& cells;
        int bold, also_bold;                              // columns in font 1 (-1 none)
        const char* empty_note;
        std::function<void(std::size_t)> open;            // a click on row i
    };
    void draw_rows(Painter& p, const Table& t);
    void draw_register(Painter& p, int x0, int top, int w, int hr);
    void draw_purchases(Painter& p, int x0, int y, int w, int hp);
    // The cell texts of the register's and the purchases' rows, made with
    // the rows rather than at every paint.
    std::vector<std::vector<std::string>> register_cells_, purchase_cells_;
};

// The section screen for "assets"; the factory sets its title.
std::unique_ptr<MScreen> make_assets(App& app);

}  // namespace mui
