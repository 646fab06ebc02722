// Start-up: folders, settings, theme, the window and the first screen.
#include <gtest/gtest.h>

#include <stdexcept>

#include "books/company_create.h"
#include "tests/support/test_support.h"

#include <filesystem>

#include "app/paths.h"
#include "app/theme.h"
#include "foundation/db.h"
#include "tests/app/test_screens.h"
#include "tests/support/app_harness.h"

using apptest::RecordingScreen;
using testsupport::AppHarness;
using testsupport::HarnessOptions;

// The harness gets no settings text here, so these are the values App holds when nothing overrides
// them. The palette is a global that start-up fills from the theme, which is why it is compared
// with the theme's own colours.
TEST(StartUp, DefaultsWithoutSettingsFile) {
    AppHarness h;
    App& a = h.app();
    EXPECT_FALSE(a.classic_mode);
    EXPECT_TRUE(a.sounds);
    EXPECT_TRUE(a.groups_enabled);
    EXPECT_EQ(a.auto_backup_keep, 30);
    EXPECT_EQ(a.theme, "Kesto");
    EXPECT_FALSE(a.dark);
    EXPECT_EQ(palette.text, theme_palette("Kesto", false).text);
    EXPECT_TRUE(a.offline);
    EXPECT_FALSE(a.company_open);
    EXPECT_DOUBLE_EQ(a.scale, 1.0);
}

// The data, export and backup folders, the settings file and the session file all hang from the
// one home folder, and data_path starts out equal to data_dir. Start-up only works out these
// paths; the data folder is not created yet.
TEST(StartUp, FoldersLiveInTheHomeFolder) {
    AppHarness h;
    App& a = h.app();
    std::string home = h.home().string();
    EXPECT_EQ(a.home_dir, home);
    EXPECT_EQ(a.data_dir, home + "/Data");
    EXPECT_EQ(a.data_path, a.data_dir);
    EXPECT_EQ(a.exports_dir, home + "/Exports");
    EXPECT_EQ(a.backups_dir, home + "/Backups");
    EXPECT_EQ(a.settings_path, home + "/KestoPlen.ini");
    EXPECT_EQ(a.session_path, home + "/session.dat");
    EXPECT_FALSE(std::filesystem::exists(a.data_dir)) << "not made at start-up";
}

// The variables are tried in a fixed order, and each is removed to reach the next. KESTOPLEN_HOME
// is used as it stands, XDG_DATA_HOME gets "/KestoPlen" added, and HOME gets
// "/.local/share/KestoPlen".
TEST(StartUp, HomeFolderFromTheEnvironment) {
    // Restores the variables it changes.
    struct Saved {
        const char* name;
        // Tells a variable that was set but empty from one that was not set at all; the two are
        // put back differently.
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
    for (const char* n : {"KESTOPLEN_HOME", "XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(n);
        // The text is copied into a string, since the pointer from getenv may no longer hold the
        // old value once setenv has run.
        saved.push_back({n, v != nullptr, v ? v : ""});
    }
    ::setenv("KESTOPLEN_HOME", "/srv/kp", 1);
    ::setenv("XDG_DATA_HOME", "/home/u/.data", 1);
    // These checks are EXPECT and not ASSERT on purpose: an ASSERT would return at once, skip the
    // restoring loop below and leave changed variables to later tests.
    EXPECT_EQ(kestoplen_home(), "/srv/kp");
    ::unsetenv("KESTOPLEN_HOME");
    EXPECT_EQ(kestoplen_home(), "/home/u/.data/KestoPlen");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(kestoplen_home(), "/home/u/.local/share/KestoPlen");
    for (const auto& s : saved) {
        if (s.had) ::setenv(s.name, s.value.c_str(), 1);
        else ::unsetenv(s.name);
    }
}

// Without any home folder the program refuses to start instead of keeping
// the books in a shared folder such as /tmp.
TEST(StartUp, NoHomeFolderIsAnErrorNotTmp) {
    // The last argument is the fallback. It is used here because the three before it are empty; on
    // the next line the third argument is filled and wins over it.
    EXPECT_EQ(home_from("", "", "", "/home/acct"), "/home/acct/.local/share/KestoPlen");
    EXPECT_EQ(home_from("", "", "/home/u", "/home/acct"), "/home/u/.local/share/KestoPlen");
    try {
        home_from("", "", "", "");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "KestoPlen cannot find your home folder: set HOME (or KESTOPLEN_HOME)");
    }
}

TEST(StartUp, SettingsFileIsReadAndThemeApplied) {
    HarnessOptions o;
    // The file has CRLF line ends and a comment line that starts with a semicolon. The Mode line
    // turns on classic_mode, the switches are written as Yes and No, and Data replaces the default
    // folder under home.
    o.settings = "; settings\r\nMode=Tally\r\nTheme=Tally\r\nDark=Yes\r\nSounds=No\r\nData=/srv/data\r\n";
    AppHarness h(o);
    EXPECT_TRUE(h.app().classic_mode);
    EXPECT_FALSE(h.app().sounds);
    EXPECT_EQ(h.app().data_dir, "/srv/data");
    EXPECT_EQ(palette.text, theme_palette("Tally", true).text);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Tally mode")) << "the keyboard-mode frame";
    // The palette is shared by all tests in this process, so the default theme is put back for
    // those that follow. The checks above are EXPECTs, so this line is reached even if one fails.
    apply_theme("Kesto", false);
}

TEST(StartUp, WindowAndFirstScreen) {
    AppHarness h;
    EXPECT_TRUE(h.platform().window_created());
    EXPECT_TRUE(h.platform().window_shown());
    EXPECT_FALSE(h.platform().minimized());
    EXPECT_EQ(h.platform().title(), "Kesto ERP Plenar");
    // The window starts maximised, which here means exactly the work area of 1280 by 800.
    EXPECT_EQ(h.platform().window_rect(), (plat::Rect{0, 0, 1280, 800})) << "over the work area";
    EXPECT_TRUE(h.app().maximized);
    EXPECT_EQ(h.titles(), std::vector<std::string>{"Select Company"});
    EXPECT_GE(h.paints(), 1);
    EXPECT_TRUE(h.drawn_text_contains("NO COMPANY IN THIS FOLDER"));
    EXPECT_TRUE(h.drawn_text_contains("Kesto ERP Plenar"));
    EXPECT_TRUE(h.drawn_text_contains("Ctrl+Alt+T: Tally mode"));
}

TEST(StartUp, DisplayScaleComesFromThePlatform) {
    for (double s : {1.0, 1.25, 1.5}) {
        HarnessOptions o;
        o.scale = s;
        AppHarness h(o);
        EXPECT_DOUBLE_EQ(h.app().scale, s);
    }
}

TEST(StartUp, FirstScreenListsTheCompanyFolders) {
    HarnessOptions o;
    // Start-up is held back until the folders below exist, because the first screen lists the
    // companies it finds when the program starts.
    o.start = false;
    AppHarness h(o);
    // Makes a real company in the folder with the given number. The one made second opens first
    // below, so the order of making them does not decide the list.
    auto make = [&](const char* folder, const char* name) {
        CompanyInfo info;
        info.name = name;
        new_company((h.home() / "Data").string(), info, std::atoi(folder));
    };
    make("10001", "Sharma Traders");
    make("10000", "Acme Hardware");
    {
        // A damaged company folder is left out, and nothing is written into it.
        auto bad = h.home() / "Data" / "10003";
        std::filesystem::create_directories(bad);
        testsupport::write_file(bad / "books.db", "not a database at all");
    }
    std::filesystem::create_directories(h.home() / "Data" / "10002");  // no books.db: no company
    std::filesystem::create_directories(h.home() / "Data" / "notes");
    h.start();
    EXPECT_TRUE(h.drawn_text_contains("Acme Hardware"));
    EXPECT_TRUE(h.drawn_text_contains("Sharma Traders"));
    EXPECT_FALSE(h.drawn_text_contains("10002"));
    EXPECT_FALSE(h.drawn_text_contains("10003"));
    EXPECT_EQ(testsupport::read_file(h.home() / "Data" / "10003" / "books.db"), "not a database at all");
    EXPECT_FALSE(h.drawn_text_contains("NO COMPANY IN THIS FOLDER"));
    h.press(plat::VK_RETURN);  // the first company by name opens
    EXPECT_TRUE(h.app().company_open);
    EXPECT_EQ(h.app().books.company.name, "Acme Hardware");
}

// Escape only asks. Answering n closes the question and posts no quit, so a second Escape is
// needed to bring it back before y can end the program.
TEST(StartUp, EscOnTheFirstScreenAsksToQuit) {
    AppHarness h;
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top_title(), "Confirm");
    EXPECT_TRUE(h.drawn_text_contains("Quit Kesto ERP?"));
    h.type("n");
    EXPECT_FALSE(h.quit_posted());
    h.press(plat::VK_ESCAPE);
    h.type("y");
    EXPECT_TRUE(h.quit_posted());
}

TEST(Settings, SaveSettingsWritesTheFileAndReportsFailure) {
    AppHarness h;
    h.app().classic_mode = true;
    h.app().auto_backup_keep = 5;
    h.app().save_settings();
    std::string text = testsupport::read_file(h.app().settings_path);
    EXPECT_NE(text.find("Mode=Tally\r\n"), std::string::npos);
    EXPECT_NE(text.find("AutoBackupKeep=5\r\n"), std::string::npos);
    // This starts as a fresh object, so what it holds afterwards has come through the file and not
    // from App.
    AppSettings back;
    read_settings_file(h.app().settings_path, back);
    EXPECT_TRUE(back.classic_mode);
    EXPECT_EQ(back.data_dir, h.app().data_dir);

    // The parent folder does not exist. Saving does not create it but throws, and the message
    // carries the full path.
    h.app().settings_path = (h.home() / "no-such-folder" / "KestoPlen.ini").string();
    try {
        h.app().save_settings();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + h.app().settings_path);
    }
}

// save_settings() is not called here: Ctrl+Alt+T by itself writes the new mode to the file, so it
// lasts beyond this run.
TEST(Settings, ModeSwitchIsKept) {
    AppHarness h;
    h.platform().inject_key('T', true, true);
    h.pump();
    EXPECT_TRUE(h.app().classic_mode);
    AppSettings back;
    read_settings_file(h.app().settings_path, back);
    EXPECT_TRUE(back.classic_mode);
}

TEST(Shutdown, ClosesTheCompanyDatabase) {
    AppHarness h;
    // The database is opened directly, without a company, to show that shutdown() closes whatever
    // the books hold open. It also clears the window pointer.
    h.app().books.db.open((h.home() / "x.db").string());
    h.app().shutdown();
    EXPECT_FALSE(h.app().books.db.is_open());
    EXPECT_EQ(h.app().window, nullptr);
}

TEST(GlobalKeys, F12WithoutOptionsShowsTheHint) {
    AppHarness h;
    // With takes_keys off the screen reports the key as not used, and only then does the shell act
    // on F12 itself.
    h.app().push_new<RecordingScreen>().takes_keys = false;  // a screen without options
    h.press(plat::VK_F12);
    EXPECT_EQ(h.status(), "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
    EXPECT_EQ(h.depth(), 2u) << "pushes nothing";
}

TEST(GlobalKeys, F5RefreshesAndF1OpensHelp) {
    AppHarness h;
    h.app().push_new<RecordingScreen>().takes_keys = false;  // the company list takes F5 itself
    h.press(plat::VK_F5);
    EXPECT_EQ(h.status(), "Refreshed");
    h.press(plat::VK_F1);
    EXPECT_EQ(h.top_title(), "Help - Keyboard");
    // The frame's Help button types F1 too.
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top_title(), "Test Screen");
}

TEST(Harness, SavesTheFrameAsPng) {
    AppHarness h;
    std::string path = (h.home() / "frame.png").string();
    ASSERT_TRUE(h.save_png(path));
    std::string png = testsupport::read_file(path);
    // The check must stop the test on failure, since the reads below go up to byte 23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Reads a big-endian 32-bit number. The casts to unsigned char matter where char is signed: a
    // byte of 0x80 or more would otherwise be sign-extended and spoil the upper bits.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // In a PNG the 8-byte signature is followed by the header chunk's 4-byte length and 4-byte
    // type, so the width starts at byte 16 and the height at byte 20.
    EXPECT_EQ(be32(16), 1280u);
    EXPECT_EQ(be32(20), 800u);
}

// The calculator is a flag on App and not a screen on the stack, so the top title does not change.
TEST(Harness, CtrlNOpensTheCalculatorOverTheFirstScreen) {
    AppHarness h;
    h.ctrl('N');
    EXPECT_TRUE(h.app().calc_open);
    EXPECT_EQ(h.top_title(), "Select Company");
}
