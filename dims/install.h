#pragma once
// Sets the hooks that branches, tenders and business groups fill: the classic
// joins, the Modern move forms' saves and the group reports (called from
// install_modules).
namespace dims {
void install();
}
