#pragma once
// The F11 "Company Features" form of the open company: feature switches,
// statutory numbers, the invoice extra lines, and the GST settings edited in
// its Company GST Details sub-form. Everything is saved in one savepoint.
#include <functional>
#include <memory>
#include <string>

#include "ui/classic/company_gst.h"
#include "ui/classic/form_editor.h"

class App;

namespace classic {

// The features form: a FormEditor that reruns a hook when it is the top
// screen again (after its GST details form was accepted or left).
// In the Modern mode the columns follow the window (one column when two do
// not fit) and a footer holds the Save button and the keys that save.
class FeatForm : public FormEditor {
public:
    std::function<void()> refresh_hook;
    std::vector<KeyButton> side_keys() override { return {}; }
    void refresh() override;
    void paint(Painter& p, const plat::Rect& r) override;
    void paint_footer(Painter& p, const plat::Rect& r) override;
    bool click(int x, int y) override;
    bool extra_key(const Key& k) override;

private:
    // Sets the columns for a page `width` wide from the labels' widths.
    void fit_columns(Painter& p, int width);
    plat::Rect save_box_{};  // the Save button of the last paint; empty: none
    int fitted_width_ = -1;  // the width the columns were last set for
};

// Builds the form for the open company; the caller pushes it.
std::unique_ptr<FeatForm> make_features(App& app);

// The registration history text ("0|Regular;20260701|Composition") as the
// form shows it ("Regular till 30-Jun-26, Composition from 1-Jul-26").
std::string reg_history_text(const std::string& history);

// The accept of the features form.
void save_features(App& app, FormEditor& form, GstSettings& gst);

}  // namespace classic
