// File names, XML escaping and the file writer: a failed write of any kind
// leaves the old file whole and no stray file beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "print/files/export_files.h"
#include "tests/support/test_support.h"

using namespace prt;
namespace fs = std::filesystem;

namespace {

int entries(const fs::path& dir) {
    int n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

}  // namespace

TEST(ExportFiles, TimeStampAndSafeName) {
    std::tm tm{};
    tm.tm_year = 125;
    tm.tm_mon = 2;
    tm.tm_mday = 1;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    tm.tm_isdst = -1;
    EXPECT_EQ(time_stamp(std::mktime(&tm)), "20250301-090507");
    EXPECT_EQ(time_stamp().size(), 15u);

    EXPECT_EQ(safe_file_name("Sales 12/A: B"), "Sales_12_A__B");
    EXPECT_EQ(safe_file_name("GSTR-1"), "GSTR-1");
    EXPECT_EQ(safe_file_name("Caf\xC3\xA9..x"), "Caf____x");  // two bytes, two underscores
}

TEST(ExportFiles, XmlEscape) {
    struct Case {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"markup", "A & B <C> \"q\" 'a'", "A &amp; B &lt;C&gt; &quot;q&quot; 'a'"},
        {"utf-8 kept", "\xE2\x82\xB9 5", "\xE2\x82\xB9 5"},
        {"allowed controls kept", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"forbidden controls dropped", std::string("a\0b\x01\x08\x0B\x0C\x1F" "c", 9), "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xml_escape(c.in), c.want);
    }
}

TEST(WriteFile, CreatesFoldersAndReplaces) {
    testsupport::TempDir dir;
    const std::string path = dir.str("a/b/out.pdf");
    write_file(path, "first");
    EXPECT_EQ(testsupport::read_file(path), "first");
    write_bytes(path, "second, longer");
    EXPECT_EQ(testsupport::read_file(path), "second, longer");
    write_file(path, "");
    EXPECT_EQ(testsupport::read_file(path), "");
    EXPECT_EQ(entries(dir.path() / "a/b"), 1);  // no temporary file left
}

TEST(WriteFile, FailuresKeepWhatWasThere) {
    testsupport::TempDir dir;
    // The parent is a file: nothing can be made there.
    testsupport::write_file(dir.path() / "plain", "x");
    const std::string under_file = dir.str("plain/out.pdf");
    try {
        write_file(under_file, "data");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write " + under_file + " (is it open in another program?)");
    }
    // The name is taken by a folder: the rename fails, the folder stays, no stray file.
    fs::create_directories(dir.path() / "taken/inside");
    EXPECT_THROW(write_file(dir.str("taken"), "data"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken/inside"));
    EXPECT_EQ(entries(dir.path()), 2);
}

// A disk that fills up in the middle of the write (here a file-size limit,
// which fails the write the same way) reports the failure in the user's words
// and keeps the old file.
TEST(WriteFileFault, FullDiskKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.str("report.xlsx");
    write_file(path, "the old workbook");

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        write_file(path, std::string(100000, 'x'));
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    // Told in the user's words: which file, why, what to do.
    EXPECT_EQ(error, "report.xlsx was not written: the disk holding the folder " + dir.path().string() +
                         " is full. Free some space and export it again; nothing was lost.");
    EXPECT_EQ(testsupport::read_file(path), "the old workbook");
    EXPECT_EQ(entries(dir.path()), 1);
}
