#pragma once
// Sets the hooks that payroll fills: the salary menu, the salary reports and
// the Modern mode's payroll joins (called from install_modules).
namespace payroll {
void install();
}
