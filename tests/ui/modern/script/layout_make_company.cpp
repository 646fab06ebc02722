// Makes the company the Modern layout road works in: "Road Layout Traders"
// in the data folder given, its books beginning with the financial year of
// today. A customer with a name longer than the lists were once wide, a
// short-named one, an item at 18 % and "HDFC Bank" taking UPI payments.
// Prints the path of its books.db.
#include "quick/install.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/records.h"
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    quick::install();
    CompanyInfo info;
    info.name = "Road Layout Traders";
    info.state = "Karnataka";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        for (const char* name : {"Asha Stores", "Shree Venkateshwara Hardware and Sanitary Emporium"}) {
            quick::Party p;
            p.name = name;
            p.state = "Karnataka";
            p.reg_type = "Unregistered";
            quick::save_party(b, p);
        }
        quick::Item bottle;
        bottle.name = "Steel Bottle";
        bottle.gst_rate = 18;
        bottle.sale_price = 500;
        bottle.purchase_price = 300;
        bottle.opening_qty = 20;
        bottle.opening_rate = 300;
        quick::save_item(b, bottle);

        quick::Bank hdfc;
        hdfc.name = "HDFC Bank";
        hdfc.upi = true;
        hdfc.upi_id = "roadlayout@hdfc";
        quick::save_bank(b, hdfc);
    });
}
