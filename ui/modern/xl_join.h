#pragma once
// The Excel master import as the parties and items screen calls it: the
// import of ledgers or stock items from a workbook and its blank template.
// Until the import is built each says so plainly and does nothing else.
class App;

namespace mui {

// Picks an .xlsx file and shows the import preview of stock items (`items`)
// or ledgers; nothing is saved before the preview is accepted.
void read_import_plan(App& app, bool items);
// Writes the blank template of stock items or ledgers and says where.
void save_import_template(App& app, bool items);

}  // namespace mui
