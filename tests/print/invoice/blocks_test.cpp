// The company lines of invoices and vouchers, the logo and the report page
// start; and the invoice's blocks that depend on the voucher: charges spread
// over the items' HSN/SAC codes, consignee box, reverse charge, finance
// details and referrer of a finance sale.
#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/invoice.h"
#include "print/settings/print_settings.h"
#include "tests/print/invoice/invoice_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

class Blocks : public InvoiceBooks {
protected:
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const CompanyLine& l : company_lines(b)) out.push_back((l.bold ? "*" : "") + l.text);
        return out;
    }
    Recorder draw(const Voucher& v) {
        Recorder p;
        p.set_paper(b, false);
        p.begin_page();
        draw_invoice(p, b, v, *b.vtype_by_id(v.vtype), "");
        p.end_page();
        return p;
    }
};

}  // namespace

TEST_F(Blocks, CompanyLinesFollowTheAddressAndContactSettings) {
    const std::vector<std::string> all = {
        "*Om Traders",
        "14 Station Road, Jaipur, 302001",
        "GSTIN/UIN: 08ABCDE1234F1Z0",
        "State Name : Rajasthan, Code : 08",
        "Contact : 0141-2200000",
        "E-Mail : accounts@omtraders.in",
    };
    EXPECT_EQ(lines(), all);
    b.set_meta("prt.co_addr", "No");
    b.set_meta("prt.co_contact", "No");
    EXPECT_EQ(lines(), (std::vector<std::string>{all[0], all[2], all[3]}));

    // A mailing name of blanks is still the first line here (only the print
    // name trims); a state in other case still gets its code; no city or pin.
    b.set_meta("prt.co_addr", "Yes");
    b.company.mailing = "  ";
    b.company.state = "DELHI";
    b.company.city.clear();
    b.company.pin.clear();
    b.company.gstin.clear();
    EXPECT_EQ(lines(), (std::vector<std::string>{"*  ", "14 Station Road", "State Name : DELHI, Code : 07"}));
    EXPECT_EQ(company_print_name(b), "Om Traders");
}

TEST_F(Blocks, LogoIsDecodedFromItsStoredTextWhenSwitchedOn) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\x01\xfe\xff", 4) + "IHDR";
    const std::string stored = base64_encode(png);
    EXPECT_EQ(base64_decode(stored), png);
    // Line breaks and blanks inside the text are skipped.
    std::string broken;
    for (size_t i = 0; i < stored.size(); ++i) broken += stored[i] + std::string(i % 7 == 6 ? "\r\n " : "");
    EXPECT_EQ(base64_decode(broken), png);
    EXPECT_EQ(logo_bytes(b), "");
    b.set_meta("prt.logo", broken);
    EXPECT_EQ(logo_bytes(b), png);
    b.set_meta("prt.logo_show", "No");
    EXPECT_EQ(logo_bytes(b), "");
}

TEST_F(Blocks, ReportPageStartHeadsTheFirstPageOnly) {
    Recorder p;
    int pages = 0;
    double y = 0;
    report_page_start(p, b, true, pages, y, true, "Trial Balance", "1-Apr-26 to 30-Apr-26");
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(p.has("Om Traders"));
    // Heading 46 + 14 + 11 + 11, 4, title 13, subtitle 12, 4.
    EXPECT_DOUBLE_EQ(y, 46 + 14 + 11 + 11 + 4 + 13 + 12 + 4);
    p.end_page();
    report_page_start(p, b, false, pages, y, true, "Trial Balance", "");
    EXPECT_EQ(pages, 2);
    EXPECT_DOUBLE_EQ(y, 46 + 13 + 4);
    EXPECT_EQ(p.find("Om Traders").size(), 1u);
    EXPECT_EQ(p.find("Trial Balance").size(), 2u);
    EXPECT_DOUBLE_EQ(p.find("Trial Balance")[1].y, 46);
    p.end_page();
    report_page_start(p, b, true, pages, y, false, "Day Book", "");
    EXPECT_EQ(p.find("Om Traders").size(), 1u) << "the company heading can be switched off";
}

TEST_F(Blocks, ChargesWithoutARateSpreadOverTheItemCodes) {
    Ledger freight;
    freight.name = "Freight";
    freight.grp = b.group_id_by_name("Indirect Incomes");
    freight.gst_applicable = true;
    b.save_ledger(freight);
    Voucher v = sales({{"Widget", 1, 600}, {"Gadget", 1, 400}});
    v.entries.push_back(entry(id_of("Freight"), -1000));
    v.entries[0].amount += 1000;
    Recorder p = draw(v);
    EXPECT_TRUE(p.has("606.00")) << p.page_text(0);
    EXPECT_TRUE(p.has("404.00"));
    EXPECT_TRUE(p.has("Freight"));

    // With a rate of its own the charge is a code of its own.
    Ledger f = *b.ledger_by_name("Freight");
    f.gst_rate = 18;
    f.hsn = "9965";
    b.save_ledger(f);
    Recorder q = draw(v);
    EXPECT_TRUE(q.has("9965"));
    EXPECT_TRUE(q.has("600.00"));
    EXPECT_FALSE(q.has("606.00"));
}

TEST_F(Blocks, ConsigneeReverseChargeAndFinanceSale) {
    Voucher v = sales({{"Widget", 2, 5000}});
    v.ship_name = "Ravi Godown";
    v.ship_addr = "Plot 9, VKI Area";
    v.ship_state = "Rajasthan";
    v.rcm = true;
    const std::int64_t id = save(v);
    const Voucher saved = b.load_voucher(id);
    const std::int64_t grand = invoice_grand_total(saved);
    b.set_meta("qfs." + std::to_string(id), std::to_string(id_of("HDFC Bank")) + "|500000|12|0|50000|LN-77|B");
    b.set_meta("qref." + std::to_string(id), "  Mr. Sharma ");
    Recorder p = draw(saved);
    EXPECT_TRUE(p.has("Consignee (Ship to)"));
    EXPECT_TRUE(p.has("Ravi Godown"));
    EXPECT_TRUE(p.has("Whether tax is payable on reverse charge basis :  Yes"));
    EXPECT_TRUE(p.has("Finance Details"));
    EXPECT_TRUE(p.has("HDFC Bank"));
    EXPECT_TRUE(p.has("Loan / DO No. : LN-77|B"));
    const std::int64_t financed = grand - 500000;
    EXPECT_TRUE(p.has(format_paise(financed)));
    // The EMI is the financed amount over the count, rounded up to rupees.
    const std::int64_t emi = ((financed + 1199) / 1200) * 100;
    EXPECT_TRUE(p.has("12 x " + format_paise(emi))) << p.page_text(0);
    EXPECT_TRUE(p.has("500.00"));
    EXPECT_TRUE(p.has("Mr. Sharma"));

    b.set_meta("prt.consignee", "No");
    EXPECT_FALSE(draw(saved).has("Consignee (Ship to)"));
}

TEST_F(Blocks, LongCompanyLinesWrapOntoLinesOfTheirOwn) {
    b.company.address = "Plot 114-115, Second Floor, Shri Ram Industrial Estate, Near the Old Octroi Post, Sitapura";
    Recorder p = draw(sales({{"Widget", 1, 10}}));
    std::vector<double> ys;
    for (const Drawn& d : p.texts)
        if (d.page == 0 && d.x == 34 && d.y >= 54 && d.y < 130) ys.push_back(d.y);
    ASSERT_GE(ys.size(), 7u) << p.page_text(0);  // name, two address lines, GSTIN, state, contact, e-mail
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GT(ys[i], ys[i - 1]) << "line " << i;
    // The boxes below start under the last company line.
    EXPECT_GT(p.find("Buyer (Bill to)")[0].y, ys.back());
}
