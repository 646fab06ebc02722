// The quick document form checked from outside: documents saved through the
// form (a part-paid sale, a purchase paid by bank, a sale return, a finance
// sale) exported by the journal writer give hledger the same balances per
// party, finance company, cash and bank as the books; the PDF a Share PDF
// sends passes qpdf --check and pdftotext finds its number, party and total;
// python3's decimal module works out the EMI and the totals of prices typed
// with GST as the form shows them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "books/books.h"
#include "foundation/db.h"
#include "print/entry/voucher_print.h"
#include "quick/masters.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "ui/modern/helpers.h"
#include "ui/modern/share_text.h"

namespace mdoc_test {
namespace {

class DocOutside : public DocForms {
public:
    testsupport::TempDir tmp;

    void save_form() {
        mui::DocForm* f = form();
        ASSERT_TRUE(f);
        h.ctrl('A');
        ASSERT_FALSE(form()) << f->kit.error;
    }
    std::int64_t last_voucher(const char* type) {
        return db::query_int(books().db, std::string("SELECT MAX(v.id) FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                                                     "WHERE t.name='") + type + "'");
    }
    // python3 prints one line; its text.
    std::string python(const std::string& code) {
        const std::string file = tmp.str("check.py");
        std::ofstream(file) << code;
        const auto r = testsupport::run_command("/usr/bin/python3 '" + file + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        std::string out = r.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
};

// "12.50", "-3", "0" from hledger in paise.
std::int64_t outside_paise(std::string text) {
    const bool minus = !text.empty() && text[0] == '-';
    if (minus) text.erase(0, 1);
    const auto dot = text.find('.');
    std::int64_t rupees = std::stoll(text.substr(0, dot));
    std::int64_t paise = 0;
    if (dot != std::string::npos) {
        std::string frac = text.substr(dot + 1) + "00";
        paise = std::stoll(frac.substr(0, 2));
    }
    const std::int64_t v = rupees * 100 + paise;
    return minus ? -v : v;
}

TEST_F(DocOutside, HledgerAgreesWithTheBooksOnEveryPartyCashAndBank) {
    if (!testsupport::have_program("hledger")) GTEST_SKIP() << "hledger is not installed";
    quick::Bank bank;
    bank.name = "HDFC Current";
    const std::int64_t bank_id = quick::save_bank(books(), bank);
    const std::int64_t fc_id = finance_company("Easy Finance");

    open(quick::kSale);  // part paid in cash
    fill_sale();
    save_form();
    open(quick::kPurchase);  // from Delhi: IGST, paid by bank transfer
    put("party", "Delhi Mart");
    put(line_key("i", 0), "USB Cable");
    put(line_key("q", 0), "10");
    put(pay_key("pm", 0), "Bank Transfer");
    EXPECT_EQ(form()->kit.value(pay_key("pl", 0)), "HDFC Current");
    put(pay_key("pa", 0), "200");
    save_form();
    open(quick::kSaleReturn);  // one case back
    put("party", "Ravi Traders");
    put(line_key("i", 0), "Phone Case");
    save_form();
    set_option("sale", "finance", "Yes");
    open(quick::kSale);  // a finance sale with a down payment in cash
    put("party", "Ravi Traders");
    put(line_key("i", 0), "Phone Case");
    put(line_key("q", 0), "5");
    put("fin", "Yes");
    h.repaint();
    put("fco", "Easy Finance");
    put("fdown", "90");
    put(pay_key("pm", 0), "Cash");
    put(pay_key("pa", 0), "90");
    save_form();

    const std::string journal = tmp.str("company.journal");
    rt::write_journal(books(), journal);
    const auto r = testsupport::run_command("hledger -f '" + journal + "' bal --flat -O csv");
    ASSERT_EQ(r.status, 0) << r.output;
    std::map<std::string, std::int64_t> outside;
    std::istringstream in(r.output);
    std::string row;
    while (std::getline(in, row)) {
        const auto mid = row.find("\",\"");
        if (row.size() < 5 || mid == std::string::npos || row.compare(0, 9, "\"account\"") == 0) continue;
        const std::string amount = row.substr(mid + 3, row.size() - mid - 4 - (row.back() == '\r' ? 1 : 0));
        if (amount.find_first_not_of("-0123456789.") == std::string::npos && !amount.empty())
            outside[row.substr(1, mid - 1)] = outside_paise(amount);
    }
    const Ledger* cash = books().ledger_by_name("Cash");
    ASSERT_TRUE(cash);
    struct Case {
        const char* name;
        std::int64_t ledger;
    } cases[] = {{"the customer", ravi_id}, {"the supplier", delhi_id}, {"the finance company", fc_id},
                 {"cash", cash->id},        {"the bank", bank_id}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerTotals t = books().ledger_totals(c.ledger, books().company.books_from, 99991231);
        const std::int64_t balance = t.opening + t.debit - t.credit;
        EXPECT_NE(balance, 0);
        EXPECT_EQ(outside[rt::account_of(books(), c.ledger)], balance);
    }
    // Ravi: 292 - 100 paid - 118 returned + 590 financed sale - 90 down - 500 financed = 74.
    EXPECT_EQ(outside[rt::account_of(books(), ravi_id)], 7400);
}

TEST_F(DocOutside, TheSharedPdfIsSoundAndShowsNumberPartyAndTotal) {
    if (!testsupport::have_program("qpdf") || !testsupport::have_program("pdftotext"))
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    open();
    fill_sale();
    save_form();
    const std::int64_t id = last_voucher("Sales");
    const std::string text = mui::doc_share_text(h.app(), id);
    ASSERT_NE(text.find("*Total: \u20B9 292.00*"), std::string::npos) << text;
    const std::string pdf = mui::share_pdf(h.app(), id);
    ASSERT_FALSE(pdf.empty());
    const auto check = testsupport::run_command("qpdf --check '" + pdf + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const auto words = testsupport::run_command("pdftotext -layout '" + pdf + "' -");
    ASSERT_EQ(words.status, 0) << words.output;
    EXPECT_NE(words.output.find("Ravi Traders"), std::string::npos) << words.output;
    EXPECT_NE(words.output.find("292.00"), std::string::npos) << words.output;
    // The number stands under its caption: "Invoice No." on one line, "1" on the next.
    EXPECT_TRUE(std::regex_search(words.output, std::regex("Invoice No\\.[^\n]*\n[^\n]*\\s1\\s")))
        << words.output;

    // The form's Share PDF hands the message and the file over without a key
    // sent to another program; the status says what happened.
    open(quick::kSale, id);
    ASSERT_TRUE(click_caption("Share PDF"));
    EXPECT_FALSE(h.status().empty());
}

TEST_F(DocOutside, EmiAndPricesWithGstAgreeWithDecimalArithmetic) {
    if (!testsupport::have_program("python3")) GTEST_SKIP() << "python3 is not installed";
    // The EMI: the finance amount divided by the months, rounded up to a rupee.
    set_option("sale", "finance", "Yes");
    finance_company("Easy Finance");
    struct Emi {
        const char* price;
        const char* down;
        const char* months;
    } emis[] = {{"10000.50", "1000.50", "6"}, {"999.99", "0", "7"}, {"45678.91", "12345.67", "11"}};
    for (const Emi& e : emis) {
        SCOPED_TRACE(e.price);
        mui::DocForm& f = open();
        sale_line();
        put(line_key("p", 0), e.price);
        put("fin", "Yes");
        h.repaint();
        put("fco", "Easy Finance");
        put("fdown", e.down);
        put("fmon", e.months);
        const std::string want = python(
            "from decimal import Decimal as D, ROUND_CEILING\n"
            "fin = max(D(" + std::to_string(f.totals.total) + ") - D('" + e.down + "') * 100, D(0))\n"
            "print((fin / 100 / D('" + e.months + "')).quantize(D(1), rounding=ROUND_CEILING))\n");
        EXPECT_EQ(f.kit.value("femi"), want);
        f.close_self();
    }
    // Prices typed with GST: each line's taxable value and tax, and the
    // rounded total.
    set_option("sale", "rate_incl", "Yes");
    struct Incl {
        const char* price;
        const char* qty;
        double gst;
    } lines[] = {{"118", "1", 18}, {"99.99", "3", 18}, {"1000", "2.5", 12}, {"49.50", "7", 12}};
    for (const Incl& l : lines) {
        SCOPED_TRACE(l.price);
        mui::DocForm& f = open();
        put("party", "Ravi Traders");
        put(line_key("i", 0), l.gst == 18 ? "Phone Case" : "USB Cable");
        put(line_key("q", 0), l.qty);
        put(line_key("p", 0), l.price);
        const std::string want = python(
            "from decimal import Decimal as D, ROUND_HALF_UP\n"
            "g = D('" + std::to_string(static_cast<int>(l.gst)) + "')\n"
            "rate = D('" + l.price + "') / (1 + g / 100)\n"
            "taxable = (D('" + l.qty + "') * rate * 100).quantize(D(1), rounding=ROUND_HALF_UP)\n"
            "half = (taxable * g / 200).quantize(D(1), rounding=ROUND_HALF_UP)\n"
            "total = ((taxable + 2 * half) / 100).quantize(D(1), rounding=ROUND_HALF_UP) * 100\n"
            "print(taxable, half, total)\n");
        const std::string got = std::to_string(f.totals.taxable) + " " + std::to_string(f.totals.cgst) + " " +
                                std::to_string(f.totals.total);
        EXPECT_EQ(got, want);
        EXPECT_EQ(f.totals.cgst, f.totals.sgst);
        f.close_self();
    }
}

}  // namespace
}  // namespace mdoc_test
