/*
 * Checks that a session text is sealed into a private file, opens again only with the key that
 * sealed it, and leaves nothing behind when saving fails. The fixture points KESTOPLEN_HOME at a
 * folder that does not exist yet; protect_session creates it with the key file, and
 * unprotect_session reads the text back through the same key. The process environment is the
 * shared state that decides which key is used, so the tests must not overlap within one process
 * and have to restore what they change. The last test covers how the folder is chosen from the
 * environment.
 */
#include "platform/session_protect.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A missing
// file gives -1, which equals no expected mode, so the comparison fails.
int mode_of(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Points the program's per-user folder at a fresh temporary folder.
class SessionProtect : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied before setenv runs, since changing the variable may invalidate the
        // pointer from getenv. The flag tells a variable that was unset from one that was set but
        // empty.
        const char* old = std::getenv("KESTOPLEN_HOME");
        had_home_ = old != nullptr;
        if (old) old_home_ = old;
        home_ = tmp_.path() / "home";
        ::setenv("KESTOPLEN_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        if (had_home_) {
            ::setenv("KESTOPLEN_HOME", old_home_.c_str(), 1);
        } else {
            ::unsetenv("KESTOPLEN_HOME");
        }
        // The error_code form keeps a failed permission change from throwing out of TearDown.
        std::error_code ec;
        fs::permissions(tmp_.path(), fs::perms::owner_all, ec);
    }
    std::string session() const { return (home_ / "session.dat").string(); }

    testsupport::TempDir tmp_;
    fs::path home_;
    bool had_home_ = false;
    std::string old_home_;
};

TEST_F(SessionProtect, RoundTripWithPrivateFiles) {
    const std::string text = R"({"email":"owner@example.in","refresh":"rt-0123456789abcdef","companies":[]})";
    ASSERT_TRUE(protect_session(session(), text));
    EXPECT_EQ(session_key_path(), (home_ / "session.key").string());
    EXPECT_EQ(mode_of(home_), 0700);
    EXPECT_EQ(mode_of(session_key_path()), 0600);
    EXPECT_EQ(mode_of(session()), 0600);
    // The key file holds 32 bytes and nothing else, with no header or line end.
    EXPECT_EQ(fs::file_size(session_key_path()), 32u);

    const std::string sealed = testsupport::read_file(session());
    EXPECT_EQ(sealed.find("rt-0123456789abcdef"), std::string::npos);
    EXPECT_EQ(sealed.find("owner@example.in"), std::string::npos);
    // The first eight characters are {"email", so this also catches a file whose beginning was
    // left in clear text.
    EXPECT_EQ(sealed.find(text.substr(0, 8)), std::string::npos);

    std::string back;
    ASSERT_TRUE(unprotect_session(session(), back));
    EXPECT_EQ(back, text);

    // Only the session file and the key: no temporary files left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_)) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(SessionProtect, EmptyTextAndRewrites) {
    ASSERT_TRUE(protect_session(session(), ""));
    // Starts non-empty so that a successful read of an empty text has to overwrite it.
    std::string back = "x";
    ASSERT_TRUE(unprotect_session(session(), back));
    EXPECT_EQ(back, "");

    // The same key seals every later save; each save has its own nonce.
    const std::string key = testsupport::read_file(session_key_path());
    ASSERT_TRUE(protect_session(session(), "same"));
    const std::string first = testsupport::read_file(session());
    ASSERT_TRUE(protect_session(session(), "same"));
    // Text and key are the same for both saves, so only a fresh nonce can make the files differ.
    EXPECT_NE(testsupport::read_file(session()), first);
    EXPECT_EQ(testsupport::read_file(session_key_path()), key);
    ASSERT_TRUE(unprotect_session(session(), back));
    EXPECT_EQ(back, "same");
}

TEST_F(SessionProtect, DamagedOrForeignFilesDoNotOpen) {
    ASSERT_TRUE(protect_session(session(), "secret session"));
    std::string sealed = testsupport::read_file(session());
    std::string back;

    std::string flipped = sealed;
    // One bit changes and the length does not, so the damage can only be noticed by checking the
    // content.
    flipped.back() ^= 1;
    testsupport::write_file(session(), flipped);
    EXPECT_FALSE(unprotect_session(session(), back));

    testsupport::write_file(session(), sealed.substr(0, 20));
    EXPECT_FALSE(unprotect_session(session(), back));

    // Another user's key (a fresh home) cannot open it.
    testsupport::write_file(session(), sealed);
    ::setenv("KESTOPLEN_HOME", (tmp_.path() / "other").c_str(), 1);
    // Saving here first gives the other home a key of its own. The refusal below then comes from a
    // wrong key, not from a missing one.
    ASSERT_TRUE(protect_session((tmp_.path() / "other" / "s.dat").string(), "x"));
    EXPECT_FALSE(unprotect_session(session(), back));
}

TEST_F(SessionProtect, KeyReadableByOthersIsReplaced) {
    ASSERT_TRUE(protect_session(session(), "one"));
    const std::string key = testsupport::read_file(session_key_path());
    ::chmod(session_key_path().c_str(), 0644);
    // Saving notices the loosened mode, makes a new key and seals with that, so the old key, which
    // others could have read, does not open the new file.
    ASSERT_TRUE(protect_session(session(), "two"));
    EXPECT_EQ(mode_of(session_key_path()), 0600);
    EXPECT_NE(testsupport::read_file(session_key_path()), key);
    std::string back;
    ASSERT_TRUE(unprotect_session(session(), back));
    EXPECT_EQ(back, "two");
}

TEST_F(SessionProtect, FailuresWriteNothing) {
    if (::geteuid() == 0) {
        // root ignores permission bits; use a path under a regular file instead.
        testsupport::write_file(tmp_.path() / "plain", "not a folder");
        const std::string bad = (tmp_.path() / "plain" / "sub" / "session.dat").string();
        EXPECT_FALSE(protect_session(bad, "secret"));
        EXPECT_FALSE(fs::exists(bad));
    } else {
        const fs::path locked = tmp_.path() / "locked";
        fs::create_directory(locked);
        // Without the write right, "sub" cannot be created. The execute right stays so that
        // fs::exists can still look inside the folder.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        const std::string bad = (locked / "sub" / "session.dat").string();
        EXPECT_FALSE(protect_session(bad, "secret"));
        EXPECT_FALSE(fs::exists(bad));
        fs::permissions(locked, fs::perms::owner_all);
    }

    // A folder in the way: it stays, and no temporary file is left behind.
    ASSERT_TRUE(protect_session(session(), "kept"));
    fs::create_directory(home_ / "in-the-way");
    // The target name is taken by a folder, so the finished file cannot be put in its place.
    EXPECT_FALSE(protect_session((home_ / "in-the-way").string(), "x"));
    EXPECT_TRUE(fs::is_directory(home_ / "in-the-way"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_)) ++files;
    EXPECT_EQ(files, 3);  // key, session.dat, the folder

    // The per-user folder cannot be made: no key, no file.
    testsupport::write_file(tmp_.path() / "blocker", "file");
    ::setenv("KESTOPLEN_HOME", (tmp_.path() / "blocker" / "home").c_str(), 1);
    // This target lies in a writable folder, so the failure can only come from the key's home,
    // whose parent is a regular file.
    const std::string elsewhere = (tmp_.path() / "elsewhere" / "session.dat").string();
    EXPECT_FALSE(protect_session(elsewhere, "secret"));
    EXPECT_FALSE(fs::exists(elsewhere));
}

// Runs without the fixture, so it saves and restores the three variables itself. KESTOPLEN_HOME is
// used as it stands, XDG_DATA_HOME gets /KestoPlen added, and HOME gets /.local/share/KestoPlen.
TEST(SessionHome, FolderFollowsTheEnvironment) {
    const auto save = [](const char* n) {
        const char* v = std::getenv(n);
        return std::pair<bool, std::string>(v != nullptr, v ? v : "");
    };
    const auto kh = save("KESTOPLEN_HOME"), xd = save("XDG_DATA_HOME"), hm = save("HOME");
    ::setenv("KESTOPLEN_HOME", "/k/home", 1);
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(session_home_dir(), "/k/home");
    ::unsetenv("KESTOPLEN_HOME");
    EXPECT_EQ(session_home_dir(), "/x/data/KestoPlen");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(session_home_dir(), "/h/.local/share/KestoPlen");
    // Without HOME the user's home comes from the user database, never from
    // the current folder.
    ::unsetenv("HOME");
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        EXPECT_EQ(session_home_dir(), std::string(pw->pw_dir) + "/.local/share/KestoPlen");
    }
    EXPECT_EQ(session_home_dir().front(), '/');
    // The checks above are EXPECTs, which carry on after a failure, so the variables are restored
    // either way. An ASSERT would return before this loop.
    for (auto [name, v] : {std::pair{"KESTOPLEN_HOME", kh}, std::pair{"XDG_DATA_HOME", xd}, std::pair{"HOME", hm}}) {
        if (v.first) {
            ::setenv(name, v.second.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

}  // namespace
