#pragma once
// Sets the hooks that the online companies fill (called from install_modules).
namespace online {
void install();
}
