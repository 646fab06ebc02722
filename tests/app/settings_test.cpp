/*
 * Checks how ini text turns into AppSettings and back, how a settings file is replaced whole, and
 * which colours each theme name and dark flag give. Most settings tests go through read_text,
 * which puts the text in a real file and reads it over preset folders, so the parser is tested
 * together with its file reading. The theme tests compare colours reached in two ways: through
 * globals that apply_theme changes for the whole program, and through the palette that
 * theme_palette returns for a name and flag.
 */
#include "app/settings.h"
#include "app/theme.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

using testsupport::TempDir;

namespace {

// Each call starts from a fresh AppSettings and a file of its own, so no case sees values left by
// an earlier one.
AppSettings read_text(const std::string& text) {
    TempDir dir;
    testsupport::write_file(dir.path() / "KestoPlen.ini", text);
    AppSettings s;
    // Preset so that a skipped key can be told from one stored as empty: after "Data=" the folder
    // must still be /default/Data.
    s.data_dir = "/default/Data";
    s.backups_dir = "/default/Backups";
    read_settings_file(dir.str("KestoPlen.ini"), s);
    return s;
}

}  // namespace

// Reading a file that isn't there must leave the struct as constructed, so these values are the
// ones a first start gets.
TEST(Settings, MissingFileKeepsDefaults) {
    AppSettings s;
    read_settings_file("/nonexistent/KestoPlen.ini", s);
    EXPECT_FALSE(s.classic_mode);
    EXPECT_TRUE(s.sounds);
    EXPECT_TRUE(s.groups_enabled);
    EXPECT_EQ(s.auto_backup_keep, 30);
    EXPECT_EQ(s.theme, "Kesto");
    EXPECT_FALSE(s.dark);
}

// The two kinds of flag lean opposite ways: Sounds and Groups go off on an exact "No", while Dark
// goes on only for an exact "Yes". Any other spelling tried here leaves the default, so
// "Sounds=no" keeps sounds on and "Dark=yes" keeps dark off.
TEST(Settings, ValueRules) {
    struct Case {
        const char* line;
        // Returns true when the settings are as wanted, so a row for a flag that must be off
        // negates it.
        std::function<bool(const AppSettings&)> check;
    };
    // Keys match by exact case with no blank before the equals sign, though blanks around the
    // whole line are dropped. An empty folder is ignored but an empty theme is stored.
    // AutoBackupKeep takes the leading digits, so "12abc" gives 12, and is held between 1 and
    // 2147483647; "abc" counts as 0 and is raised to 1. 4294967297 is 2^32 + 1, which would come
    // out as 1 if cut to 32 bits.
    const Case cases[] = {
        {"Sounds=", [](const AppSettings& s) { return s.sounds; }},
        {"Sounds=no", [](const AppSettings& s) { return s.sounds; }},
        {"Sounds=No", [](const AppSettings& s) { return !s.sounds; }},
        {"Groups=No", [](const AppSettings& s) { return !s.groups_enabled; }},
        {"Dark=yes", [](const AppSettings& s) { return !s.dark; }},
        {"Dark=Yes", [](const AppSettings& s) { return s.dark; }},
        {"Data=", [](const AppSettings& s) { return s.data_dir == "/default/Data"; }},
        {"Data=/srv/books", [](const AppSettings& s) { return s.data_dir == "/srv/books"; }},
        {"Backup=", [](const AppSettings& s) { return s.backups_dir == "/default/Backups"; }},
        {"  Theme=Tally  ", [](const AppSettings& s) { return s.theme == "Tally"; }},
        {"Theme=", [](const AppSettings& s) { return s.theme.empty(); }},
        {"AutoBackupKeep=0", [](const AppSettings& s) { return s.auto_backup_keep == 1; }},
        {"AutoBackupKeep=-5", [](const AppSettings& s) { return s.auto_backup_keep == 1; }},
        {"AutoBackupKeep=12abc", [](const AppSettings& s) { return s.auto_backup_keep == 12; }},
        {"AutoBackupKeep=abc", [](const AppSettings& s) { return s.auto_backup_keep == 1; }},
        // Too large for an int: held at the limit, never wrapped round to a small count.
        {"AutoBackupKeep=4294967297", [](const AppSettings& s) { return s.auto_backup_keep == 2147483647; }},
        {"AutoBackupKeep=2147483648", [](const AppSettings& s) { return s.auto_backup_keep == 2147483647; }},
        {"AutoBackupKeep=-99999999999", [](const AppSettings& s) { return s.auto_backup_keep == 1; }},
        {"AutoBackup=daily /mnt/usb", [](const AppSettings& s) { return s.auto_backup == "daily /mnt/usb"; }},
        {"Mode=Tally", [](const AppSettings& s) { return s.classic_mode; }},
        {"Mode=tally", [](const AppSettings& s) { return !s.classic_mode; }},
        {"Mode=modern", [](const AppSettings& s) { return !s.classic_mode; }},
        {"mode=Tally", [](const AppSettings& s) { return !s.classic_mode; }},
        {"Mode = Tally", [](const AppSettings& s) { return !s.classic_mode; }},
        {"; Mode=Tally", [](const AppSettings& s) { return !s.classic_mode; }},
    };
    // Every line is read with and without a line end: the carriage return must not stick to a
    // value such as "Tally", and a last line without a line end must still count.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.check(read_text(std::string(c.line) + "\r\n"))) << c.line;
        EXPECT_TRUE(c.check(read_text(c.line))) << c.line << " (no line end)";
    }
}

// Repeated keys overwrite in file order, but the empty third Data line doesn't count as a value,
// so /b stays. These lines end in a bare \n, unlike the \r\n of the table above.
TEST(Settings, LastValueWinsAndEmptyDataIsSkipped) {
    auto s = read_text("Data=/a\nData=/b\nData=\nTheme=Tally\nTheme=Kesto\n");
    EXPECT_EQ(s.data_dir, "/b");
    EXPECT_EQ(s.theme, "Kesto");
}

TEST(Settings, LongLineIsReadInPieces) {
    // A line longer than the 1023-byte read buffer: its second piece starts
    // with "Mode=Tally" and counts as a line of its own.
    std::string text = "Theme=" + std::string(1017, 'x') + "Mode=Tally\n";
    // "Theme=" is 6 characters and 6 + 1017 = 1023, so the first piece ends exactly before "Mode".
    // With one x fewer, the M would join the first piece and "ode=Tally" would match no key.
    auto s = read_text(text);
    EXPECT_EQ(s.theme.size(), 1017u);
    EXPECT_TRUE(s.classic_mode);
}

// The flags, the count and the theme are all set away from their defaults, so a key lost in
// writing or reading shows up as a difference.
TEST(Settings, WrittenFileReadsBackTheSameValues) {
    AppSettings a;
    a.data_dir = "/home/u/Data dir";
    a.backups_dir = "/mnt/backup";
    a.theme = "Tally";
    a.dark = true;
    a.sounds = false;
    a.groups_enabled = false;
    a.auto_backup = "/mnt/auto";
    a.auto_backup_keep = 7;
    a.classic_mode = true;
    std::string text = settings_file_text(a);
    // The file opens with a comment line, which the reader has to pass over.
    EXPECT_EQ(text.substr(0, 2), "; ");
    // Pins the key order and the exact "Yes" and "No" the reader depends on; the leading \r\n
    // proves that Data starts a line.
    EXPECT_NE(text.find("\r\nData=/home/u/Data dir\r\nBackup=/mnt/backup\r\nTheme=Tally\r\nDark=Yes\r\n"
                        "Sounds=No\r\nGroups=No\r\nAutoBackup=/mnt/auto\r\nAutoBackupKeep=7\r\nMode=Tally\r\n"),
              std::string::npos);
    AppSettings b = read_text(text);
    EXPECT_EQ(b.data_dir, a.data_dir);
    EXPECT_EQ(b.backups_dir, a.backups_dir);
    EXPECT_EQ(b.theme, a.theme);
    EXPECT_EQ(b.dark, a.dark);
    EXPECT_EQ(b.sounds, a.sounds);
    EXPECT_EQ(b.groups_enabled, a.groups_enabled);
    EXPECT_EQ(b.auto_backup, a.auto_backup);
    EXPECT_EQ(b.auto_backup_keep, a.auto_backup_keep);
    EXPECT_EQ(b.classic_mode, a.classic_mode);
}

// An unset value leaves no trace of the key in the text, while a set one gets its own line and
// survives reading with its colons and slashes.
TEST(Settings, GstPortalAddressIsKeptOnlyWhenSet) {
    AppSettings a;
    EXPECT_EQ(settings_file_text(a).find("GstPortal"), std::string::npos);
    a.gst_portal = "http://127.0.0.1:8080/services/";
    const std::string text = settings_file_text(a);
    EXPECT_NE(text.find("\r\nGstPortal=http://127.0.0.1:8080/services/\r\n"), std::string::npos);
    EXPECT_EQ(read_text(text).gst_portal, a.gst_portal);
}

TEST(Settings, WhatsAppHostIsKeptOnlyWhenSet) {
    AppSettings a;
    EXPECT_EQ(settings_file_text(a).find("WhatsAppHost"), std::string::npos);
    a.whatsapp_host = "wa.example.in";
    const std::string text = settings_file_text(a);
    EXPECT_NE(text.find("\r\nWhatsAppHost=wa.example.in\r\n"), std::string::npos);
    EXPECT_EQ(read_text(text).whatsapp_host, a.whatsapp_host);
}

TEST(Settings, AtomicReplaceLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.str("KestoPlen.ini");
    testsupport::write_file(path, "old");
    // ASSERT rather than EXPECT: the checks below mean nothing if the replace failed.
    ASSERT_TRUE(replace_file_atomically(path, "new text\r\n"));
    EXPECT_EQ(testsupport::read_file(path), "new text\r\n");
    int files = 0;
    // Counts the folder's entries; a temporary file left beside the target would make it 2. The
    // cast only quiets the unused variable warning.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST(Settings, FailedReplaceKeepsOldFile) {
    TempDir dir;
    // The target is a folder: the rename fails and nothing is lost or left.
    std::filesystem::create_directory(dir.path() / "KestoPlen.ini");
    // The file inside lets the test see that the folder's contents survive the failed rename.
    testsupport::write_file(dir.path() / "KestoPlen.ini" / "keep", "x");
    EXPECT_FALSE(replace_file_atomically(dir.str("KestoPlen.ini"), "new"));
    EXPECT_EQ(testsupport::read_file(dir.path() / "KestoPlen.ini" / "keep"), "x");
    // The count doesn't go into subfolders, so the one entry is the KestoPlen.ini folder itself.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
    // Here the parent folder is missing, which must also be reported as false.
    EXPECT_FALSE(replace_file_atomically(dir.str("missing/KestoPlen.ini"), "new"));
}

// The palette names the screens use map onto the palette table.
TEST(Theme, ScreenColourNamesFollowThePalette) {
    struct Entry {
        // A pointer, not a copy, because apply_theme changes the global and each variant must read
        // it afresh.
        const std::uint32_t* colour;
        std::uint32_t kesto_light, kesto_dark, tally_light, tally_dark;
    };
    // Colours run in the order Kesto light, Kesto dark, Tally light, Tally dark. Roles that share
    // a colour in one theme may part in another: theme_select equals theme_accent in both Kesto
    // variants, but in light Tally it equals theme_amber, 254, 194, 41.
    const Entry entries[] = {
        {&theme_text, rgb(15, 30, 54), rgb(238, 242, 250), rgb(0, 0, 0), rgb(241, 245, 249)},
        {&theme_muted, rgb(74, 88, 114), rgb(194, 204, 221), rgb(74, 85, 96), rgb(203, 213, 225)},
        {&theme_faint, rgb(138, 148, 166), rgb(142, 155, 178), rgb(119, 124, 131), rgb(148, 163, 184)},
        {&theme_border, rgb(218, 226, 238), rgb(54, 69, 98), rgb(183, 199, 212), rgb(51, 65, 85)},
        {&theme_page, rgb(244, 246, 250), rgb(10, 15, 26), rgb(240, 240, 240), rgb(15, 23, 42)},
        {&theme_card, rgb(255, 255, 255), rgb(26, 36, 56), rgb(255, 255, 255), rgb(30, 41, 59)},
        {&theme_tint, rgb(241, 245, 252), rgb(32, 44, 69), rgb(228, 241, 255), rgb(26, 36, 54)},
        {&theme_hover, rgb(228, 236, 248), rgb(39, 55, 87), rgb(220, 238, 252), rgb(39, 52, 73)},
        {&theme_accent, rgb(0, 74, 173), rgb(47, 107, 214), rgb(35, 100, 180), rgb(30, 58, 95)},
        {&theme_accent_light, rgb(47, 111, 208), rgb(91, 141, 239), rgb(47, 122, 208), rgb(59, 130, 246)},
        {&theme_accent_dark, rgb(10, 61, 143), rgb(159, 196, 255), rgb(27, 79, 143), rgb(147, 197, 253)},
        {&theme_shadow, rgb(203, 213, 227), rgb(3, 6, 13), rgb(183, 190, 196), rgb(5, 8, 16)},
        {&theme_amber, rgb(245, 166, 35), rgb(245, 181, 68), rgb(254, 194, 41), rgb(253, 230, 138)},
        {&theme_error, rgb(180, 35, 24), rgb(255, 128, 128), rgb(185, 28, 28), rgb(248, 113, 113)},
        {&theme_error_fill, rgb(253, 236, 236), rgb(69, 30, 34), rgb(254, 226, 226), rgb(69, 26, 26)},
        {&theme_on_accent, rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(241, 245, 249)},
        {&theme_select, rgb(0, 74, 173), rgb(47, 107, 214), rgb(254, 194, 41), rgb(224, 164, 25)},
        {&theme_on_select, rgb(255, 255, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(17, 17, 17)},
        {&theme_on_select_muted, rgb(228, 236, 248), rgb(185, 200, 226), rgb(74, 56, 0), rgb(59, 47, 5)},
        {&theme_edit_fill, rgb(255, 246, 218), rgb(58, 52, 24), rgb(254, 232, 171), rgb(39, 52, 73)},
        {&theme_edit_line, rgb(217, 146, 11), rgb(245, 181, 68), rgb(201, 150, 16), rgb(96, 165, 250)},
        {&theme_text_mark, rgb(255, 228, 160), rgb(106, 85, 18), rgb(254, 194, 41), rgb(90, 72, 16)},
    };
    struct Variant {
        const char* name;
        bool dark;
        // Index into the want array below, so the array's order and these numbers must change
        // together.
        int column;
    };
    const Variant variants[] = {{"Kesto", false, 0}, {"Kesto", true, 1}, {"Tally", false, 2}, {"Tally", true, 3}};
    for (const auto& v : variants) {
        apply_theme(v.name, v.dark);
        for (size_t i = 0; i < std::size(entries); ++i) {
            const auto& e = entries[i];
            std::uint32_t want[] = {e.kesto_light, e.kesto_dark, e.tally_light, e.tally_dark};
            // Rows carry no name, so a failure gives the row's index from 0; entry 8 is
            // theme_accent.
            EXPECT_EQ(*e.colour, want[v.column]) << v.name << " dark=" << v.dark << " entry " << i;
        }
    }
    // The colours outlive this test, so the last variant, dark Tally, would otherwise stay in
    // force for tests that run later in the same program.
    apply_theme("Kesto", false);
}

// Other names, such as lower-case "tally", fall back to Kesto, whose light text 0x0F, 0x1E, 0x36
// is the 15, 30, 54 of the table above. The last check fixes the byte order: accent 0, 74, 173 is
// 00, 4A, AD in hex, packed as 0xAD4A00.
TEST(Theme, OnlyExactTallySelectsTheTallyPalette) {
    EXPECT_EQ(theme_palette("tally", false).text, rgb(0x0F, 0x1E, 0x36));
    EXPECT_EQ(theme_palette("", false).text, rgb(0x0F, 0x1E, 0x36));
    EXPECT_EQ(theme_palette("Tally", false).text, rgb(0, 0, 0));
    EXPECT_EQ(theme_palette("Tally", true).link, rgb(0x7D, 0xD3, 0xFC));
    EXPECT_EQ(theme_palette("Kesto", true).hotkey, rgb(0xF5, 0xB5, 0x44));
    // GDI order: red in the low byte.
    EXPECT_EQ(theme_palette("Kesto", false).accent, 0xAD4A00u);
}
