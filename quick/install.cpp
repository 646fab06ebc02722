// The quick layer's install: the service-job tables, made on first use,
// become part of what a company file may hold, so a company that has service
// jobs opens again.
#include "quick/install.h"

#include "books/schema.h"
#include "quick/conventions.h"

namespace quick {

void install() {
    static const bool tables_allowed =
        (add_schema_maker([](db::Database& d) { exec_sql(d, kServiceTablesSql); }), true);
    (void)tables_allowed;
}

}  // namespace quick
