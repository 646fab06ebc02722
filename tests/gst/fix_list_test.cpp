// The GST rate setup and the GST correction list on the GST test company:
// the exact columns, the "(not set)" cells and italics of items lacking a
// code or a rate, which ledgers are listed, the registration subtitle, and
// the correction list's lines, links, filter and empty line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "foundation/dates.h"
#include "foundation/text.h"
#include "gst/checks.h"
#include "gst/fix_list.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "gst/install.h"
#include "gst/rate_setup.h"
#include "gst/steps.h"
#include "reports/report.h"
#include "tests/gst/gst_company.h"

namespace {

using reports::RRow;
using reports::RSection;
using reports::RTable;

// Adds a row finder and a short way to ask for the list to the GST company. GoogleTest makes a new
// fixture object and runs the inherited set-up for each test, so the tests below save their own
// items and vouchers.
class GstFixList : public gt::GstCompany {
public:
    // The row of the section whose first cell is the name; fails when none.
    static const RRow* row_named(const RSection& s, const std::string& name) {
        // Rows without cells are skipped before cells[0] is read, since indexing an empty vector
        // is undefined. The pointer leads into the section, so it holds only while the table is
        // alive.
        for (const RRow& r : s.rows)
            if (!r.cells.empty() && r.cells[0] == name) return &r;
        // Null is an answer, not a failure: the setup test asserts against it for rows that must
        // exist and expects it for ledgers that must be left out.
        return nullptr;
    }
    // Calls the builder directly rather than through the dispatcher. Dates are whole numbers in
    // year, month, day order, so 20260501 is 1 May 2026, and an empty filter keeps all findings.
    RTable fix_list(int from, int to, const std::string& filter = {}) {
        reports::RQuery q;
        q.key = "gstfix_list";
        q.from = from;
        q.to = to;
        q.filter = filter;
        return gst::gst_fix_list(b, q);
    }
};

TEST_F(GstFixList, RateSetupColumnsItemsAndLedgers) {
    Unit u;
    u.symbol = "Boxes";
    u.uqc = "BOX-BOX";
    // The unit is saved before the item, because the item refers to it by the id that save_unit
    // returns.
    const std::int64_t nos = b.save_unit(u);
    StockItem counted;
    counted.name = "Counted Item";
    counted.unit = nos;
    counted.hsn = "8470";
    // A rate with a fraction shows that the GST % cell keeps it: 12.5 must appear as "12.5", while
    // 18 appears as "18".
    counted.gst_rate = 12.5;
    b.save_item(counted);
    // One item lacks only the rate and the next only the code, so each "(not set)" cell is seen
    // alone. A rate of 0 counts as not set.
    gst_item("Code Only", 0, "8472");
    gst_item("Rate Only", 5, "");
    Ledger open_rate;
    open_rate.name = "Mixed Sales";
    open_rate.grp = group_id("Sales Accounts");
    // Applicable but given no rate, so the last column must read "as per items" instead of a
    // percentage, and the row stays upright, unlike an item without a rate.
    open_rate.gst_applicable = true;
    b.save_ledger(open_rate);

    const RTable t = gst::gst_rate_setup(b);
    EXPECT_EQ(t.title, "GST Rate Setup");
    EXPECT_EQ(t.subtitle, b.company.name + "   Registration: Regular   GSTIN " + gt::kOwnGstin);
    // Fatal on purpose: sections[0] and sections[1] are bound by reference just below and must
    // exist.
    ASSERT_EQ(t.sections.size(), 2u);
    const RSection& items = t.sections[0];
    EXPECT_EQ(items.headers, (std::vector<std::string>{"Stock Item", "HSN/SAC", "GST %", "Unit", "UQC"}));
    EXPECT_EQ(items.widths, (std::vector<int>{5, 2, 1, 1, 1}));
    // One letter per column, in header order: "llrll" sets only the third of the five columns, GST
    // %, to the right.
    EXPECT_EQ(items.align, "llrll");
    EXPECT_FALSE(items.has_total);
    const RSection& ledgers = t.sections[1];
    EXPECT_EQ(ledgers.headers, (std::vector<std::string>{"Ledger", "Group", "GST", "Rate / Head"}));
    EXPECT_EQ(ledgers.widths, (std::vector<int>{5, 3, 1, 2}));
    EXPECT_EQ(ledgers.align, "lllr");
    EXPECT_FALSE(ledgers.has_total);

    struct Case {
        const char* name;
        // 0 is the item section and 1 the ledger section. The number also decides below whether
        // the id is looked up among items or ledgers.
        int section;
        // The first cell doubles as the name by which the row is found.
        std::vector<std::string> cells;
        bool italic;
        std::string link_kind;
    };
    const Case cases[] = {
        {"item with both set, its unit and UQC", 0, {"Counted Item", "8470", "12.5", "Boxes", "BOX-BOX"}, false,
         "ialter"},
        {"item with both set, no unit", 0, {"Widget", "8471", "18", "", ""}, false, "ialter"},
        {"code but rate 0", 0, {"Code Only", "8472", "(not set)", "", ""}, true, "ialter"},
        {"rate but no code", 0, {"Rate Only", "(not set)", "5", "", ""}, true, "ialter"},
        {"applicable ledger with its rate", 1, {"Service Income", "Sales Accounts", "Applicable", "18%"}, false,
         "lalter"},
        {"applicable ledger with rate 0", 1, {"Mixed Sales", "Sales Accounts", "Applicable", "as per items"}, false,
         "lalter"},
        {"tax ledger shows its head", 1, {"IGST Output", "Duties & Taxes", "Tax ledger", "IGST"}, false, "lalter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RRow* r = row_named(t.sections[static_cast<std::size_t>(c.section)], c.cells[0]);
        // Stops the test here, since the checks below read through the pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->cells, c.cells);
        EXPECT_EQ(r->italic, c.italic);
        EXPECT_EQ(r->level, 0);
        EXPECT_FALSE(r->bold);
        // The id is read back from the books by name, so the link is checked against the record it
        // must open and not against a fixed number.
        const std::int64_t id = c.section == 0 ? b.item_by_name(c.cells[0])->id : b.ledger_by_name(c.cells[0])->id;
        EXPECT_EQ(r->link, reports::link_key(c.link_kind, id));
    }
    // Neither GST-applicable nor a tax ledger: not listed.
    for (const char* name : {"Cash", "Freight Outward", "Ravi Stores"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(row_named(ledgers, name), nullptr);
    }
    // Items and ledgers in the books' order (by name, whatever the case).
    for (const RSection* s : {&items, &ledgers})
        for (std::size_t i = 1; i < s->rows.size(); ++i) EXPECT_LE(lower(s->rows[i - 1].cells[0]), lower(s->rows[i].cells[0]));
}

// The subtitle has a fallback for each blank field: an empty registration type reads "Regular",
// and an empty GSTIN gives way to the F11 hint. The second save fills both fields and must replace
// both texts.
TEST_F(GstFixList, RateSetupSubtitleWithoutRegistrationTypeOrGstin) {
    // A copy of the whole company record is changed and saved, so the fields not touched here keep
    // their values.
    CompanyInfo info = b.company;
    info.gstin.clear();
    info.gst_reg_type.clear();
    b.save_company(info);
    EXPECT_EQ(gst::gst_rate_setup(b).subtitle, b.company.name + "   Registration: Regular   (no GSTIN set - F11)");
    info.gst_reg_type = "Composition";
    info.gstin = gt::kOwnGstin;
    b.save_company(info);
    EXPECT_EQ(gst::gst_rate_setup(b).subtitle,
              b.company.name + "   Registration: Composition   GSTIN " + gt::kOwnGstin);
}

TEST_F(GstFixList, LinesCarryTheProblemAndLeadToItsCorrection) {
    // The empty code is the only thing wrong with this item; its rate of 18 matches the tax posted
    // below.
    const std::int64_t plain = gst_item("Plain Item", 18, "");
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    // No party: party 0 and item 0 in the link; the item without HSN carries its id.
    const std::int64_t cash_sale =
        save("Sales", 20260510, 0, {e(cash, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(igst, -1800)});
    // Debits are positive and credits negative, and the entries add up to nothing: 11800 - 10000 -
    // 900 - 900 = 0. The two 900s are the halves of 18 % of 10000.
    const std::int64_t no_hsn = save("Sales", 20260511, local,
                                     {e(local, 11800), e(sales, -10000, {line(plain, 1, 10000)}), e(cgst, -900),
                                      e(sgst, -900)});
    const RTable t = fix_list(20260501, 20260531);
    EXPECT_EQ(t.title, "GST - Correction Needed");
    EXPECT_EQ(t.subtitle, b.company.name + "   1-May-26 to 31-May-26");
    // The list gives no problem count of its own, hence -1; the count belongs to the returns
    // checked at the end.
    EXPECT_EQ(t.problem_count, -1);
    ASSERT_EQ(t.sections.size(), 1u);
    const RSection& s = t.sections[0];
    EXPECT_EQ(s.headers,
              (std::vector<std::string>{"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}));
    EXPECT_EQ(s.widths, (std::vector<int>{2, 2, 1, 4, 6, 6}));
    EXPECT_EQ(s.align, "llllll");
    // One line per finding of the checks, in their order.
    const std::vector<gst::GstProblem> found = gst::gst_check_voucher(b, 20260501, 20260531);
    // Must stop the test when the sizes differ, because the loop indexes both vectors with the
    // same i.
    ASSERT_EQ(s.rows.size(), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const gst::GstProblem& p = found[i];
        EXPECT_EQ(s.rows[i].cells, (std::vector<std::string>{date_text(p.date), p.vtype, p.number, p.party_name,
                                                             p.text, p.hint}));
        EXPECT_EQ(s.rows[i].level, 0);
        EXPECT_FALSE(s.rows[i].bold);
    }
    // The links are gathered and searched as a set, so the test does not depend on which line
    // holds which finding.
    std::vector<std::string> links;
    for (const RRow& r : s.rows) links.push_back(r.link);
    // The parts after the prefix are voucher id, party id, item id and the kind of problem, joined
    // by colons.
    const std::string no_party = "gstfix:" + std::to_string(cash_sale) + ":0:0:noparty";
    const std::string hsn = "gstfix:" + std::to_string(no_hsn) + ":" + std::to_string(local) + ":" +
                            std::to_string(plain) + ":nohsn";
    EXPECT_NE(std::find(links.begin(), links.end(), no_party), links.end()) << testing::PrintToString(links);
    EXPECT_NE(std::find(links.begin(), links.end(), hsn), links.end()) << testing::PrintToString(links);
    // The returns' banners count the same findings the list shows.
    reports::RQuery q;
    // No key is needed here, since the return builders are called directly.
    q.from = 20260501;
    q.to = 20260531;
    for (const RTable& ret : {gst::gstr1_report(b, q), gst::gstr3b_report(b, q)}) {
        SCOPED_TRACE(ret.title);
        // Both returns must agree with the number of lines in the list, which holds because the
        // list above was made without a filter and for the same period.
        EXPECT_EQ(ret.problem_count, static_cast<int>(s.rows.size()));
        EXPECT_NE(ret.problems.find("no party 1"), std::string::npos) << ret.problems;
    }
}

TEST_F(GstFixList, FilterOnPartyOrProblemAndTheEmptyLine) {
    // Each of the two sales has one fault. This item has no code but is taxed rightly within the
    // state; the Delhi sale uses an item with a code but posts CGST and SGST to a party outside
    // the state.
    const std::int64_t plain = gst_item("Plain Item", 18, "");
    save("Sales", 20260511, local,
         {e(local, 11800), e(sales, -10000, {line(plain, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
    save("Sales", 20260512, delhi, {e(delhi, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(cgst, -900),
                                    e(sgst, -900)});
    struct Case {
        const char* name;
        int from, to;
        std::string filter;
        std::vector<std::string> problems;  // the Problem cells shown
    };
    // "Mart CGST" is in the problem text only from "CGST" on, so it matches only if party and
    // problem are searched together. "use IGST" must find nothing, which keeps the hint out of the
    // search.
    const Case cases[] = {
        {"no filter: both", 20260501, 20260531, "",
         {"HSN/SAC not given for item Plain Item", "CGST / SGST charged to a party in another state"}},
        {"filter on the party name, any case", 20260501, 20260531, "DELHI",
         {"CGST / SGST charged to a party in another state"}},
        {"filter on the problem text", 20260501, 20260531, "hsn/sac", {"HSN/SAC not given for item Plain Item"}},
        {"filter across party and text", 20260501, 20260531, "Mart CGST",
         {"CGST / SGST charged to a party in another state"}},
        {"filter on the hint only does not match", 20260501, 20260531, "use IGST", {"Nothing to correct"}},
        {"filter that matches nothing", 20260501, 20260531, "zzz", {"Nothing to correct"}},
        {"period without problems", 20260601, 20260630, "", {"Nothing to correct"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = fix_list(c.from, c.to, c.filter);
        // The section is there even when nothing is found, so the headers still show.
        ASSERT_EQ(t.sections.size(), 1u);
        std::vector<std::string> shown;
        // Index 4 is the Problem column; at() throws on a shorter row instead of reading past it.
        for (const RRow& r : t.sections[0].rows) shown.push_back(r.cells.at(4));
        EXPECT_EQ(shown, c.problems);
        // The empty line still has six cells, one per header, with its text under Problem. It has
        // no link, as there is no voucher to lead to.
        if (c.problems == std::vector<std::string>{"Nothing to correct"}) {
            EXPECT_EQ(t.sections[0].rows[0].cells, (std::vector<std::string>{"", "", "", "", "Nothing to correct", ""}));
            EXPECT_TRUE(t.sections[0].rows[0].link.empty());
        }
    }
}

// The lines made a few problems at a time (as the progress screen makes a
// long list) are those of one whole build, field by field, whatever the
// step, with or without a filter, also after a build left half way; a table
// made for one request is handed over once, to that request only.
TEST_F(GstFixList, LinesMadeInStepsAreThoseOfOneBuild) {
    const std::int64_t plain = gst_item("Plain Item", 18, "");
    save("Sales", 20260511, local,
         {e(local, 11800), e(sales, -10000, {line(plain, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
    // Seven sales, dated 12 to 18 May by adding the day to 20260500.
    for (int day = 12; day <= 18; ++day)
        save("Sales", 20260500 + day, delhi,
             {e(delhi, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
    save("Sales", 20260520, 0, {e(b.ledger_by_name("Cash")->id, 11800), e(sales, -11800)});
    struct Case {
        const char* name;
        int from, to;
        std::string filter;
    } cases[] = {
        {"no filter", 20260501, 20260531, ""},
        {"a filter on the party", 20260501, 20260531, "delhi"},
        {"a filter that matches nothing", 20260501, 20260531, "zzz"},
        {"a period without problems", 20260601, 20260630, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports::RQuery q;
        q.key = "gstfix";
        q.from = c.from;
        q.to = c.to;
        q.filter = c.filter;
        const RTable whole = gst::gst_fix_list(b, q);
        // The findings depend on the period alone; the filter travels in q and is applied by the
        // build. Being const, the shared vector cannot be altered by one build before the next
        // uses it.
        const auto problems =
            std::make_shared<const std::vector<gst::GstProblem>>(gst::gst_check_voucher(b, c.from, c.to));
        // The 11 May sale and the seven to Delhi give one finding each, so 8 is the least. Without
        // this floor the steps could pass on an almost empty list.
        if (c.from == 20260501) {
            ASSERT_GE(problems->size(), 8u);
        }
        // 1000 is far above the number of findings, so that build ends in its first step.
        for (const std::size_t step : {1u, 2u, 3u, 1000u}) {
            SCOPED_TRACE("steps of " + std::to_string(step));
            {
                // This build does one step and is destroyed at the end of the block, before the
                // next begins. Anything it left behind would show in the comparison below.
                gst::FixListBuild left(b, q, problems);
                left.step(step);
            }
            gst::FixListBuild build(b, q, problems);
            // Starts at 1 because the call that returns false also does work but is not counted by
            // the loop. With 8 findings and steps of one, seven calls return true and the eighth
            // ends it, making 8.
            int steps = 1;
            while (build.step(step)) ++steps;
            // Counts findings gone through, not lines shown: with the filter "zzz" it still
            // reaches the full number.
            EXPECT_EQ(build.done(), problems->size());
            // Without findings there is still one call, so the count would be 1 against a size of
            // 0.
            if (step == 1 && problems->size() > 1) {
                EXPECT_EQ(steps, static_cast<int>(problems->size()));
            }
            const RTable made = build.take();
            EXPECT_EQ(made.title, whole.title);
            EXPECT_EQ(made.subtitle, whole.subtitle);
            ASSERT_EQ(made.sections.size(), 1u);
            const RSection& got = made.sections[0];
            const RSection& want = whole.sections.at(0);
            EXPECT_EQ(got.headers, want.headers);
            EXPECT_EQ(got.widths, want.widths);
            EXPECT_EQ(got.align, want.align);
            // Stops before the loop, which uses the indexes of the whole build on the stepped one.
            ASSERT_EQ(got.rows.size(), want.rows.size());
            for (std::size_t i = 0; i < want.rows.size(); ++i) {
                EXPECT_EQ(got.rows[i].cells, want.rows[i].cells) << "row " << i;
                EXPECT_EQ(got.rows[i].link, want.rows[i].link) << "row " << i;
                EXPECT_EQ(got.rows[i].level, want.rows[i].level);
                EXPECT_EQ(got.rows[i].bold, want.rows[i].bold);
            }
        }
    }
    // Nothing made behind the progress screen: nothing to hand over.
    reports::RQuery q;
    q.key = "gstfix";
    q.from = 20260501;
    q.to = 20260531;
    // The builds above were made and taken by this test itself, so none of them may turn up here,
    // though key and period match.
    EXPECT_FALSE(gst::take_fix_table(b, q).has_value());
}

TEST_F(GstFixList, BothKeysAndTheSetupReachTheirBuildersThroughTheDispatcher) {
    // Comes before the first chart call, which is given only the books and a query and has to find
    // the builder by its key.
    gst::install();
    for (const char* key : {"gstfix", "gstfix_list", "gstsetup"}) {
        SCOPED_TRACE(key);
        reports::RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = 20270331;
        const RTable t = reports::chart(b, q);
        // The key is turned into a std::string because comparing two char pointers with == would
        // compare where they point, not the text.
        EXPECT_EQ(t.title, std::string(key) == "gstsetup" ? "GST Rate Setup" : "GST - Correction Needed");
        EXPECT_TRUE(t.notes.empty());
    }
}

}  // namespace
