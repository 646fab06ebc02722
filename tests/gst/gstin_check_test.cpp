// The GSTIN check character against python-stdnum (Debian's python3-stdnum)
// on random GSTINs of the right form, right and wrong check characters, in
// capitals and in small letters: the books' check of the GSTIN in capitals
// agrees with stdnum.in_.gstin.is_valid on every one, and so do the GST
// checks' "invalid GSTIN" findings on the vouchers of parties carrying them.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "books/gst_rates.h"
#include "foundation/text.h"
#include "gst/checks.h"
#include "tests/gst/gst_company.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using GstOutsideStdnum = gt::GstCompany;

std::string gstin_in_capitals(std::string g) {
    for (char& c : g)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return g;
}

TEST_F(GstOutsideStdnum, CheckCharacterAgreesOnRandomGstins) {
    if (testsupport::run_command_once("/usr/bin/python3 -c 'import stdnum.in_.gstin'").status != 0)
        GTEST_SKIP() << "python3-stdnum is not installed";
    // Random GSTINs of the right form with their right check characters,
    // from the state test's writer; about half then get another check
    // character, and a quarter are put in small letters.
    const std::string script = (testsupport::source_dir() / "tests/gst/stdnum_states.py").string();
    const std::string made = dir.str("made.txt"), asked = dir.str("asked.txt");
    const testsupport::CommandRun write =
        testsupport::run_command("/usr/bin/python3 '" + script + "' 3000 11 '" + made + "'");
    ASSERT_EQ(write.status, 0) << write.output;
    std::mt19937 rng(11);
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> gstins;
    {
        std::ifstream in(made);
        std::ofstream out(asked);
        for (std::string line; std::getline(in, line);) {
            std::string g = line.substr(0, 15);
            if (rng() % 2) g[14] = alphabet[rng() % alphabet.size()];
            if (rng() % 4 == 0) g = lower(g);
            gstins.push_back(g);
            out << g << "\n";
        }
    }
    ASSERT_EQ(gstins.size(), 3000u);
    const testsupport::CommandRun verdicts = testsupport::run_command(
        "/usr/bin/python3 -c \"import sys\nfrom stdnum.in_ import gstin\n"
        "for line in open(sys.argv[1]): print(1 if gstin.is_valid(line.strip()) else 0)\" '" +
        asked + "'");
    ASSERT_EQ(verdicts.status, 0) << verdicts.output;

    struct Sample {
        std::string gstin;
        bool valid;
    };
    std::vector<Sample> samples;
    std::istringstream answers(verdicts.output);
    for (std::string answer; std::getline(answers, answer) && samples.size() < gstins.size();)
        samples.push_back({gstins[samples.size()], answer == "1"});
    ASSERT_EQ(samples.size(), 3000u);
    int valid = 0, small = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.gstin);
        EXPECT_EQ(gstin_check_ok(gstin_in_capitals(s.gstin)), s.valid);
        valid += s.valid;
        small += s.gstin != gstin_in_capitals(s.gstin);
    }
    EXPECT_GT(valid, 1000);
    EXPECT_LT(valid, 2000);
    EXPECT_GT(small, 300);

    // The checks judge the GSTIN a party carries on the date the same way.
    const std::size_t through_checks = 80;
    for (std::size_t i = 0; i < through_checks; ++i) {
        const std::int64_t p = party("Random Party " + std::to_string(i), "Sundry Debtors", "Rajasthan", "",
                                     "Regular", "0|||Regular|" + samples[i].gstin);
        save("Sales", 20260601, p,
             {e(p, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
    }
    std::vector<std::string> flagged;
    for (const gst::GstProblem& problem : gst::gst_check_voucher(b, 20260601, 20260601))
        if (problem.code == "bad_gstin") flagged.push_back(problem.party_name);
    std::vector<std::string> invalid;
    for (std::size_t i = 0; i < through_checks; ++i)
        if (!samples[i].valid) invalid.push_back("Random Party " + std::to_string(i));
    EXPECT_EQ(flagged, invalid);
    EXPECT_FALSE(invalid.empty());
}

}  // namespace
