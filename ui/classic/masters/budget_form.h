#pragma once
// The budget form (master kind "budget"), built by the dispatcher.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/form_editor.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

std::unique_ptr<Screen> budget_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                    const std::string& name);

}  // namespace classic::masters
