// The install function of Auto Entry: each area adds its own line here.
#include "autoentry/install.h"

#include "autoentry/generated.h"
#include "books/schema.h"

namespace autoentry {

void install() {
    // The record of generated vouchers belongs to the company schema.
    static const bool generated_tables = (add_schema_maker(make_generated_tables), true);
    (void)generated_tables;
}

}  // namespace autoentry
