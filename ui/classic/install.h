#pragma once
// The classic mode's install function: sets the shell's join hooks that the
// classic screens take over. Called from install_modules() (app/modules.cpp).
namespace classic {

void install();

}  // namespace classic
