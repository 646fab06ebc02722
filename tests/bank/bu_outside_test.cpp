// A real statement PDF (drawn by draw_statement.py, locked by qpdf) taken
// through the import by keys: chosen in the file picker, its password refused
// when wrong and taken when right, the settings read from it (slow: it runs
// python3 and qpdf).
#include <filesystem>

#include "tests/bank/bu_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using bu_fixture::BankUiApp;

class BankUiOutside : public BankUiApp {
protected:
    testsupport::TempDir dir;
    std::string pdf;
    // Draws the HDFC statement locked with `password`; false when the tools failed.
    bool draw(const std::string& password) {
        pdf = (dir.path() / "april.pdf").string();
        const std::string script = (testsupport::source_dir() / "tests/bank/statements/draw_statement.py").string();
        // run_command gives a tool that died by itself one more run.
        const auto drawn = testsupport::run_command("/usr/bin/python3 '" + script + "' hdfc '" + pdf + "' " + password);
        EXPECT_EQ(drawn.status, 0) << drawn.output;
        return drawn.status == 0;
    }
    FormEditor* top_form(const char* title) {
        auto* f = h.top<FormEditor>();
        return f && f->title_text == title ? f : nullptr;
    }
};

TEST_F(BankUiOutside, LockedStatementAsksItsPasswordUntilItIsRight) {
    ASSERT_TRUE(draw("secret12"));
    h.alt('Y');
    h.type("m");  // "Import from Excel or a bank statement"
    h.type("n");  // "Bank Statement (PDF)"
    EXPECT_EQ(h.top_title(), "Choose a file");
    h.type(pdf);
    h.press(plat::VK_RETURN);
    FormEditor* pw = top_form("Password of the statement");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->values["file"], "april.pdf");
    EXPECT_EQ(pw->error, "");
    h.type("wrong");
    h.press(plat::VK_RETURN);
    pw = top_form("Password of the statement");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->error, "The password is not correct - try again");
    EXPECT_EQ(pw->values["pw"], "");
    h.type("secret12");
    h.press(plat::VK_RETURN);
    FormEditor* f = top_form("Bank Statement Import");
    ASSERT_NE(f, nullptr) << h.top_title() << " / " << h.status();
    EXPECT_EQ(f->values["acct"], "HDFC Bank   A/c 50200012345678   IFSC HDFC0001234");
    EXPECT_EQ(f->values["bank"], "HDFC Bank");
    EXPECT_EQ(h.depth(), 3u);  // home, the Import menu, the settings: no password form is left
}

TEST_F(BankUiOutside, ANonPdfFileEndsTheImportWithItsMessage) {
    const std::string path = (dir.path() / "notes.pdf").string();
    testsupport::write_file(path, "not a statement");
    const std::size_t depth = h.depth();
    h.alt('Y');
    h.type("mn");
    h.type(path);
    h.press(plat::VK_RETURN);
    EXPECT_TRUE(h.status_error());
    EXPECT_FALSE(h.status().empty());
    EXPECT_EQ(h.top<FormEditor>(), nullptr);
    EXPECT_EQ(h.depth(), depth + 1);  // only the Import menu
}

}  // namespace
