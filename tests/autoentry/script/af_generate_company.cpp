// Makes the data folder of the Generate Sales key script: "Gen Road Traders"
// (Rajasthan, registered) with two stock items held from the opening of the
// books, at 18 % and 12 % GST. Prints the path of its books.db.
#include <cstdio>
#include <vector>

#include "tests/support/script_company.h"

namespace {

void af_generate_item(Books& b, const char* name, double gst, const char* hsn, double qty, double rate) {
    StockItem it;
    it.name = name;
    it.gst_rate = gst;
    it.hsn = hsn;
    const Unit* nos = b.unit_by_symbol("Nos");
    it.unit = nos ? nos->id : 0;
    ItemOpening o;
    const Godown* main = b.godown_by_name("Main Location");
    o.godown = main ? main->id : 0;
    o.qty = qty;
    o.rate = rate;
    o.amount = static_cast<std::int64_t>(qty * rate * 100 + 0.5);
    b.save_item(it, std::vector<ItemOpening>{o});
}

}  // namespace

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Gen Road Traders";
    info.state = "Rajasthan";
    info.gstin = "08ABCDE1234F1Z0";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        af_generate_item(b, "Widget", 18, "8471", 5000, 100);
        af_generate_item(b, "Gadget", 12, "8517", 3000, 250);
    });
}
