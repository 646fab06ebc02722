// Private folders and folder syncs.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
