// Makes the data folder of the depreciation key script: "Dep Road Traders"
// with a Plant of 1,00,000.00 at 15 % written down value and a Van of
// 50,000.00 at 10 % straight line, both with depreciation activated, from the
// opening of the books. Prints the path of its books.db.
#include "tests/support/script_company.h"

namespace {

void am_depreciation_asset(Books& b, const char* name, std::int64_t opening, double rate,
                           const char* method) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name("Fixed Assets");
    l.opening = opening;
    l.dep_on = true;
    l.dep_rate = rate;
    l.dep_method = method;
    b.save_ledger(l);
}

}  // namespace

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Dep Road Traders";
    info.state = "Rajasthan";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        am_depreciation_asset(b, "Plant", 10000000, 15, "WDV");
        am_depreciation_asset(b, "Van", 5000000, 10, "SLM");
    });
}
