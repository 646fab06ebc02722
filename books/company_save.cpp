// Saving the company settings into the meta table.
#include <utility>

#include "books/books.h"
#include "foundation/numbers.h"

// Writes the company settings to the meta table as text under fixed keys, then replaces the
// in-memory company with them. The rights check comes first, so one that throws leaves both
// untouched.
void Books::save_company(const CompanyInfo& info) {
    if (rights_check) rights_check("alter_company");
    const std::pair<const char*, std::string> values[] = {
        {"name", info.name},
        {"mailing", info.mailing},
        {"address", info.address},
        {"state", info.state},
        {"country", info.country},
        {"pin", info.pin},
        {"phone", info.phone},
        {"email", info.email},
        {"gstin", info.gstin},
        {"pan", info.pan},
        {"fy_from", std::to_string(info.fy_from)},
        {"books_from", std::to_string(info.books_from)},
        {"f_inventory", info.f_inventory ? "1" : "0"},
        {"gst_reg_type", info.gst_reg_type},
        {"gst_period", info.gst_period},
        {"gst_from", std::to_string(info.gst_from)},
        {"tan", info.tan},
        {"cin", info.cin},
        {"gst_reg_hist", info.gst_reg_hist},
        {"gst_comp_rate", format_qty(info.gst_comp_rate)},
        {"proprietor", info.proprietor},
        {"city", info.city},
        {"branch", info.branch},
        {"business_id", info.business_id},
    };
    {
        // The keys are saved together: if a set_meta throws, commit is not reached and the
        // in-memory company keeps its old settings.
        db::Transaction tx(db);
        for (const auto& [key, value] : values) set_meta(key, value);
        tx.commit();
    }
    // The path in info may be blank or differ, so a non-empty db_path of this object replaces it
    // after the assignment.
    const std::string own_path = db_path;
    company = info;
    if (!own_path.empty()) company.db_path = own_path;
}
