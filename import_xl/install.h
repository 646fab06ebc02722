#pragma once
// Sets the hooks that the Excel master import fills (called from install_modules).
namespace import_xl {
void install();
}
