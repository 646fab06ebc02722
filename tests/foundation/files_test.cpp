// Private folders, private copies and folder syncs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/files.h"
#include "tests/support/test_support.h"

namespace {

unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFF;
}

// Sets the process umask for the life of the guard.
class Umask {
public:
    explicit Umask(mode_t m) : old_(::umask(m)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(Files, NewFoldersAreTheOwnersOnlyAndOldOnesKeepTheirMode) {
    testsupport::TempDir dir;
    const Umask lenient(022);  // the usual umask would give 0755
    const std::string old = dir.str("old");
    ASSERT_EQ(::mkdir(old.c_str(), 0755), 0);
    const std::string deep = old + "/Data/10001";
    EXPECT_TRUE(files::make_private_folders(deep));
    EXPECT_EQ(mode_of(old), 0755u);
    EXPECT_EQ(mode_of(old + "/Data"), 0700u);
    EXPECT_EQ(mode_of(deep), 0700u);
    EXPECT_TRUE(files::make_private_folders(deep + "/"));  // a trailing slash, and again
    testsupport::write_file(dir.str("file"), "x");
    EXPECT_FALSE(files::make_private_folders(dir.str("file") + "/sub"));
    EXPECT_FALSE(files::make_private_folders(""));
}

TEST(Files, SyncFolderAndFolderOf) {
    testsupport::TempDir dir;
    EXPECT_TRUE(files::sync_folder(dir.path().string()));
    EXPECT_FALSE(files::sync_folder(dir.str("missing")));
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c.db", "/a/b"}, {"c.db", "."}, {"/c.db", "/"}, {"a/c", "a"},
    };
    for (const auto& [file, folder] : cases) EXPECT_EQ(files::folder_of(file), folder) << file;
}

}  // namespace

// A private copy is 0600 whatever the source's mode and the umask, holds the
// same bytes, never replaces a file and refuses anything but a regular file
// without reading (or waiting on) it.
TEST(Files, PrivateCopies) {
    testsupport::TempDir dir;
    std::string bytes(3 << 20, '\0');  // more than one read's buffer
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    testsupport::write_file(dir.path() / "source", bytes);
    struct Case {
        const char* name;
        mode_t source_mode;
        mode_t mask;
    } cases[] = {{"0644 source, umask 022", 0644, 022}, {"0666 source, umask 0", 0666, 0},
                 {"0600 source, umask 077", 0600, 077}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(dir.str("source").c_str(), c.source_mode), 0);
        const std::string to = dir.str(std::string("copy ") + std::to_string(c.mask));
        {
            const Umask mask(c.mask);
            ASSERT_TRUE(files::copy_private(dir.str("source"), to));
        }
        EXPECT_EQ(mode_of(to), 0600u);
        EXPECT_EQ(testsupport::read_file(to), bytes);
        EXPECT_EQ(mode_of(dir.str("source")), static_cast<unsigned>(c.source_mode));
    }
    testsupport::write_file(dir.path() / "taken", "kept");
    EXPECT_FALSE(files::copy_private(dir.str("source"), dir.str("taken")));
    EXPECT_EQ(testsupport::read_file(dir.path() / "taken"), "kept");
    EXPECT_FALSE(files::copy_private(dir.str("missing"), dir.str("from missing")));
    ASSERT_EQ(::mkfifo(dir.str("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(files::copy_private(dir.str("fifo"), dir.str("from fifo")));  // returns at once
    EXPECT_FALSE(files::copy_private(dir.str(""), dir.str("from folder")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "from missing"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "from fifo"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "from folder"));
}
