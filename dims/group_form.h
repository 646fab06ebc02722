#pragma once
// The business group form of the classic mode: the open company's group name
// and its two sharing switches; accepting stores them, copies the group's
// common masters and reports the group in one status line.
#include <memory>

class App;
class FormEditor;

namespace bgroup {

// The form for the open company (the caller pushes it).
std::unique_ptr<FormEditor> business_group_form(App& app);

}  // namespace bgroup
