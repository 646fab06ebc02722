// Placeholder for the content interpreter until it lands: a page's content yields no items.
// The file that defines run_page_content deletes this one.
#include "bank/pdf/open.h"

namespace pdf {

void run_page_content(Doc&, PageText&, double, double, const std::string&, const Obj*) {}

}  // namespace pdf
