#pragma once
// The window's one calculator: a panel along the bottom edge that opens over
// any screen (Ctrl+N, or Alt+C on a number field of a classic form), keeps a
// history of earlier calculations and, opened from a form field, puts its
// result into that field. The App holds its state (App::calc) and its open
// flag (App::calc_open); App::calc_key, App::open_calculator and
// App::draw_calculator work on it.
#include <string>
#include <vector>

class Screen;

// A screen that takes the calculator's result into one of its fields: the
// classic forms. The form makes the field current, puts the text into its edit
// buffer as if typed and commits it as Enter would. False when the form has no
// field with that key.
class CalcTarget {
public:
    virtual ~CalcTarget() = default;
    virtual bool take_calc_result(const std::string& field_key, const std::string& text) = 0;
};

struct CalcEntry {
    std::string expression;  // the input as evaluated, trimmed
    std::string result;      // calc_result_text of the value
};

struct Calculator {
    Screen* target = nullptr;       // the form that opened it; null for Ctrl+N
    std::string target_key;         // the form field that receives the result
    std::u16string input;           // the line being typed
    bool result_shown = false;      // input holds the result of the last Enter
    std::vector<CalcEntry> history; // oldest first
    int selected = -1;              // history entry recalled with Up / Down

    static constexpr std::size_t kMaxHistory = 500;
    static constexpr int kPanelHeight = 168;
};
