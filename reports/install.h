#pragma once
// Hands the report screen, the register opener and the report menu to the
// shell's join points (called from install_modules).
namespace reports {
void install();
}
