#pragma once
// The tables and indexes of a company database.
#include <string>
#include <vector>

// The script that makes every base table and its eight indexes (all
// IF NOT EXISTS). Later columns and tables are added by Books::migrate_schema.
const std::string& base_schema_script();

// The extra indexes of the current layout, one statement per element: fourteen
// CREATE INDEX IF NOT EXISTS statements, then "ANALYZE".
std::vector<std::string> index_statements();

// The data version of a company database in the current layout.
constexpr int current_data_version = 5;
