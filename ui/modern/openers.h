#pragma once
// The openers of the Modern master and configuration forms. Each builds its
// form and pushes it; after a successful save the form pops itself, says so
// and hands the saved id to `done`, so that the calling field can pick it.
#include <cstdint>
#include <functional>
#include <string>

class App;

namespace mui {

using SavedId = std::function<void(std::int64_t)>;

// A party (id 0: a new one named `name`); kind 0 party, 1 finance company,
// 2 employee / salesman, 3 staff payment account.
void open_party_form(App& app, std::int64_t id, const std::string& name, SavedId done, int kind = 0);
// A bank account (id 0: a new one named `name`, taking UPI when `upi`).
void open_bank_form(App& app, std::int64_t id, const std::string& name, bool upi, SavedId done);
// A new expense head or asset head named `name`.
void open_head_form(App& app, bool asset, const std::string& name, SavedId done);
// A stock item or service (id 0: a new one named `name`).
void open_item_form(App& app, std::int64_t id, const std::string& name, SavedId done);
// The voucher options of a kind ("sale", ...; "all" is "sale") or the item
// form's options ("item").
void open_config_form(App& app, const std::string& kind);

}  // namespace mui
