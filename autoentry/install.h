#pragma once
// Sets the hooks that Auto Entry fills (called from install_modules).
namespace autoentry {
void install();
}
