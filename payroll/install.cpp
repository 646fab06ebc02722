// Payroll's install function: each area adds its own line here.
#include "payroll/install.h"

namespace payroll {

void install() {
}

}  // namespace payroll
