#pragma once
// Hands printing's screens and forms (the print settings menu, the preview)
// to the shell's join points; called from install_modules.
namespace prt {
void install();
}
