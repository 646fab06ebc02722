#pragma once
// Sets the shell's hooks for the company screens: the company list, the
// company form, the features form and Switch Company.
namespace classic {
void install_company();
}
