#pragma once
// Sets the hooks that the Tally exchange fills (called from install_modules).
namespace tally {
void install();
}
