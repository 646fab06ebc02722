#pragma once
// Sets the hooks that the bank statement import fills (called from install_modules).
namespace bank {
void install();
}
