#pragma once
// Two pickers built on the go-to picker: PickOne chooses one master of a kind
// and hands its id on; TypePick chooses one of a list of voucher type names
// and hands the name on. Both are narrow pop-ups at the right of the screen,
// and both close themselves before calling back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/classic/goto.h"

class PickOne : public GoTo {
public:
    PickOne() : GoTo("pick") {}

    std::string kind;   // "ledger", "group", "item", "cc", "employee", "unit", ...
    std::string title_text;  // "Select Ledger" ...
    std::function<void(std::int64_t)> on_pick;

    std::string title() override { return title_text; }
    bool key(const Key& k) override;
    void layout(std::vector<Cell>& out) override;

    // The id of the master of `kind` named `name` in the open company; 0 when
    // none (a new stock category is created for an unknown name).
    static std::int64_t lookup(App& app, const std::string& kind, const std::string& name);
};

class TypePick : public GoTo {
public:
    TypePick() : GoTo("pick") {}

    std::vector<std::string> names;  // offered, in order
    std::function<void(const std::string&)> on_pick;

    std::string title() override { return "Select Voucher Type"; }
    bool key(const Key& k) override;
    void layout(std::vector<Cell>& out) override;
};
