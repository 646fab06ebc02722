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
class FeatForm : public FormEditor {
public:
    std::function<void()> refresh_hook;
    std::vector<KeyButton> side_keys() override { return {}; }
    void refresh() override;
};

// Builds the form for the open company; the caller pushes it.
std::unique_ptr<FeatForm> make_features(App& app);

// The registration history text ("0|Regular;20260701|Composition") as the
// form shows it ("Regular till 30-Jun-26, Composition from 1-Jul-26").
std::string reg_history_text(const std::string& history);

// The accept of the features form.
void save_features(App& app, FormEditor& form, GstSettings& gst);

}  // namespace classic
