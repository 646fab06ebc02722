#pragma once
// The Modern section "Branches & Tenders": every branch or every tender with
// its figures for a period, the row actions (profit and loss, balance sheet,
// work here, edit) and the link row to transfers, godowns and openings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/report.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

class DimList : public MScreen {
public:
    explicit DimList(App& app);
    ~DimList() override;

    std::vector<reports::DimFigures> rows;  // dim_summary of the shown kind and period
    bool loaded = false;           // rows (and `second`) are valid for the fields

    void refresh() override { loaded = false; }
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // "Branches" shows branches; any other `show` value tenders.
    bool tender_mode();
    // "Branch" or "Tender" after the `show` field.
    std::string kind();
    // The profit and loss account ("pl") or balance sheet ("bs") of a row:
    // id above 0 a place, -1 head office / no tender, 0 the whole business.
    void open_place_report(const std::string& key, std::int64_t id);
    void open_tender_register();
    // A new branch or tender form of the shown kind.
    void open_new(bool tender);

    // The texts of each row's cells, worked out with the rows: name, second
    // column, income, expenses, net profit, cash and bank, stock.
    std::vector<std::vector<std::string>> cells;

private:
    void load();
    // Starts working out the closing stock of the rows' places behind the
    // progress screen when the company has many item lines and they are not
    // remembered; its end loads the rows. False: the rows are made at once.
    bool work_out_stock_in_steps(int from, int to);
    bool working_out_ = false;  // the places' closing stock is being worked out
    // Alive while the list is: the step run's callbacks check it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The width of each row button ("P&L", "Bal. Sheet", "Work here", "Edit").
    struct RowButtons {
        int w[4] = {0, 0, 0, 0};
        bool below = false;  // on a second line of the row, under its figures
    };
    // Measures the cells once after each load: cell_need_[c] is the
    // width cell c's widest text needs (0 for the second cell).
    void measure(Painter& p);
    bool measured_ = false;
    std::vector<int> cell_need_;
    void draw_row(Painter& p, std::size_t i, int x0, int y, int w, const std::vector<Column>& cols, bool wide,
                  const RowButtons& buttons);
};

// The section screen for "dims"; the factory sets its title and section flag.
std::unique_ptr<MScreen> make_dim_list(App& app);

}  // namespace mui
