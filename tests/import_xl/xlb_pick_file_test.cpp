// pick_file, the program's own file picker: the listing (folders first, then
// the files of the kind, by name without regard to case, hidden ones left
// out), names that are not UTF-8, typed paths, the SZ_PICK_FILE stand-in and
// a walk through the pop-up with keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "tests/support/app_harness.h"
#include "ui/classic/pick_file.h"

namespace xlb_pick_test {
namespace {

namespace fs = std::filesystem;
using classic::FilePicker;

// Sets an environment variable for the life of the object (unset: nullptr).
class EnvVar {
public:
    // The old value is copied into a string before anything is set, because the pointer from
    // getenv may stop being valid once setenv or unsetenv changes that variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = std::string(old);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Puts back exactly what was found. A variable that was absent is unset again and not left as
    // an empty string, which matters for SZ_PICK_FILE, where set but empty means a cancelled
    // choice.
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of its own life, and could undo
    // a value set in between, so copying is ruled out.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals passed in
    // this file do.
    const char* name_;
    // Empty when the variable did not exist, which is different from holding an empty string.
    std::optional<std::string> old_;
};

// The single "x" is also what the test of a name in raw bytes reads back to prove that the answer
// opens the right file.
void touch(const fs::path& p) { testsupport::write_file(p, "x"); }

// The order of the members matters. The folder comes first because HOME is set from it, and both
// variables are in place before the harness is built. Destruction runs the other way: the harness
// goes first, then the environment is restored, then the folder object goes.
class XlbPickFile : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    EnvVar no_stand_in{"SZ_PICK_FILE", nullptr};
    EnvVar home{"HOME", dir.str().c_str()};
    testsupport::AppHarness h;
    // One entry for each call of the picker's callback, so an empty list means that nothing was
    // chosen.
    std::vector<std::string> answers;

    // The picker keeps the last chosen folder between picks of one run, so it is reset before each
    // test. Otherwise a pick would open where an earlier test ended and not in the home folder.
    // The names mix upper and lower case, a hidden file, a hidden folder and a file of another
    // kind, so that sorting and filtering both have something to get wrong.
    void SetUp() override {
        classic::remember_pick_folder("");
        fs::create_directories(dir.path() / "Books" / "2026");
        fs::create_directories(dir.path() / "apples");
        fs::create_directories(dir.path() / ".cache");
        touch(dir.path() / "Zeta.xlsx");
        touch(dir.path() / "alpha.XLSX");
        touch(dir.path() / "Beta.xlsx");
        touch(dir.path() / "notes.txt");
        touch(dir.path() / ".hidden.xlsx");
        touch(dir.path() / "Books" / "parties.xlsx");
        touch(dir.path() / "Books" / "items.xlsx");
    }
    // With SZ_PICK_FILE set the answer arrives inside this call and no screen opens. Otherwise the
    // pop-up is on top afterwards, already painted, so that the tests can look at its drawn text.
    void pick() {
        classic::pick_file(h.app(), classic::excel_filters(), [this](const std::string& p) { answers.push_back(p); });
        h.repaint();
    }
    // Null when the top screen is not the picker. The tests use that to see that it has closed.
    FilePicker* picker() { return h.top<FilePicker>(); }
    // The picker's list holds indexes into its entries, so this gives the rows left after
    // narrowing, in screen order, with "/" after a folder. It needs an open picker, as the pointer
    // is used without a check.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int i : picker()->shown) {
            const auto& e = picker()->entries[static_cast<std::size_t>(i)];
            out.push_back(e.shown + (e.folder ? "/" : ""));
        }
        return out;
    }
};

TEST_F(XlbPickFile, ListsFoldersThenFilesOfTheKindByNameWithoutCase) {
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<std::string> names;
    };
    // In plain byte order "Books" would come before "apples" and "Zeta" before "alpha", so these
    // lists hold only if case is ignored. The pattern never removes folders: "*.pdf" still leaves
    // both. The two dot names are missing even under "*.*".
    const Case cases[] = {
        {"workbooks", "*.xlsx", {"apples/", "Books/", "alpha.XLSX", "Beta.xlsx", "Zeta.xlsx"}},
        {"all files", "*.*", {"apples/", "Books/", "alpha.XLSX", "Beta.xlsx", "notes.txt", "Zeta.xlsx"}},
        {"no file of the kind", "*.pdf", {"apples/", "Books/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const auto& e : classic::list_folder(dir.str(), c.pattern)) got.push_back(e.shown + (e.folder ? "/" : ""));
        EXPECT_EQ(got, c.names);
    }
    // A missing folder must throw with its path in the text. An empty list would look the same as
    // a folder without matching files. ADD_FAILURE is reached only if nothing was thrown.
    try {
        classic::list_folder(dir.str("missing"), "*.*");
        ADD_FAILURE() << "a missing folder is refused";
    } catch (const std::runtime_error& ex) {
        EXPECT_EQ(std::string(ex.what()), "Cannot open the folder " + dir.str("missing"));
    }
}

TEST_F(XlbPickFile, NamesThatAreNotUtf8ShowReadably) {
    struct Case {
        const char* name;
        std::string bytes, shown;
    };
    // Valid UTF-8 passes unchanged. A byte that is not part of a valid sequence is read as one
    // Latin-1 character and encoded again: E9 becomes C3 A9, and the cut pair E2 82 becomes C3 A2
    // C2 82. Overlong forms and surrogates count as invalid too, byte by byte. Control characters
    // turn into "?". Some literals are split because a "b" straight after \x80 would be read as
    // another hex digit.
    const Case cases[] = {
        {"ascii", "Sales 2026.xlsx", "Sales 2026.xlsx"},
        {"utf-8 kept", "\xE2\x82\xB9 Bills.xlsx", "\xE2\x82\xB9 Bills.xlsx"},
        {"latin-1 byte", "Caf\xE9.xlsx", "Caf\xC3\xA9.xlsx"},
        {"stray continuation byte", "a\x80" "b", "a\xC2\x80" "b"},
        {"overlong slash", "a\xC0\xAF" "b", "a\xC3\x80\xC2\xAF" "b"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"cut sequence at the end", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82"},
        {"control characters", "a\nb\x7F", "a?b?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classic::readable_name(c.bytes), c.shown);
    }
}

TEST_F(XlbPickFile, PatternsAndTypedPaths) {
    struct Match {
        const char* name;
        const char* pattern;
        bool match;
    };
    // "*.*" takes every kind of name, even README without a dot, while "*.xlsx" needs at least one
    // character before the ending, so a file called just ".xlsx" does not match. Only the end of
    // the name counts, which rules out "a.xlsx.bak".
    const Match matches[] = {
        {"a.xlsx", "*.xlsx", true},  {"A.XLSX", "*.xlsx", true}, {"a.xlsx.bak", "*.xlsx", false},
        {".xlsx", "*.xlsx", false},  {"a.xls", "*.xlsx", false}, {"a.pdf", "*.*", true},
        {"README", "*.*", true},     {"b.xml", "*.xml", true},
    };
    for (const Match& m : matches) {
        SCOPED_TRACE(std::string(m.name) + " " + m.pattern);
        EXPECT_EQ(classic::matches_pattern(m.name, m.pattern), m.match);
    }
    const std::string home = dir.path().string();
    struct Typed {
        const char* typed;
        std::string path;
    };
    // "~" stands for HOME, which the fixture points at its own folder. Outer blanks, doubled
    // slashes and a closing slash are dropped, but "/" itself stays. A relative path is joined to
    // the current folder: "../up.xlsx" from "/base" climbs one level and gives "/up.xlsx".
    const Typed typed[] = {
        {"~", home},
        {"~/Books/", home + "/Books"},
        {"  /srv/data//x.xlsx ", "/srv/data/x.xlsx"},
        {"Books/2026", "/base/Books/2026"},
        {"../up.xlsx", "/up.xlsx"},
        {"/", "/"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.typed);
        EXPECT_EQ(classic::typed_path(t.typed, "/base"), t.path);
    }
}

TEST_F(XlbPickFile, StandInAnswersAtOnceWithoutAPopUp) {
    struct Case {
        const char* name;
        const char* value;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {"a path, even one that does not exist", "/no/such/file.xlsx", {"/no/such/file.xlsx"}},
        {"set but empty: cancelled", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop only. Its destructor brings back the unset state made by
        // the fixture before the next case sets its own value.
        EnvVar stand_in("SZ_PICK_FILE", c.value);
        answers.clear();
        const std::size_t depth = h.depth();
        pick();
        EXPECT_EQ(answers, c.answers);
        // An equal depth shows that no pop-up was pushed, not even one under another screen.
        EXPECT_EQ(h.depth(), depth);
        EXPECT_EQ(h.status(), "");
    }
}

TEST_F(XlbPickFile, WalkToAFileByTypingItsFolderAndNarrowing) {
    pick();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->folder, dir.path().string()) << "the home folder first";
    EXPECT_EQ(shown(), (std::vector<std::string>{"apples/", "Books/", "alpha.XLSX", "Beta.xlsx", "Zeta.xlsx"}));
    EXPECT_TRUE(h.drawn_text_contains("Excel workbook (*.xlsx)"));

    // A whole path can be typed into the same field that narrows the list. Enter on a path that is
    // a folder moves there and clears what was typed, so the next letters narrow the new folder.
    h.type(dir.str("Books"));
    h.press(plat::VK_RETURN);
    EXPECT_EQ(picker()->folder, dir.str("Books"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"2026/", "items.xlsx", "parties.xlsx"}));
    // Narrowing ignores case and applies to folders as well, so "2026/" goes along with
    // "items.xlsx".
    h.type("PAR");
    EXPECT_EQ(shown(), (std::vector<std::string>{"parties.xlsx"}));
    h.press(plat::VK_RETURN);
    EXPECT_EQ(picker(), nullptr) << "the picker closes on a file";
    EXPECT_EQ(answers, (std::vector<std::string>{dir.str("Books") + "/parties.xlsx"}));

    // The next pick of this run starts where the last one chose.
    pick();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->folder, dir.str("Books"));
}

TEST_F(XlbPickFile, KeysOfThePopUp) {
    pick();
    ASSERT_NE(picker(), nullptr);
    // Down to "Books/", Enter opens it; Backspace goes back up with "Books/" selected.
    h.press(plat::VK_DOWN);
    // The cursor starts on "apples/", the first row, so a single Down is enough to reach "Books/".
    h.press(plat::VK_RETURN);
    EXPECT_EQ(picker()->folder, dir.str("Books"));
    // Nothing is typed at this point, so Backspace means one folder up. With letters typed it
    // takes back the last one and stays in the folder, as the next steps show.
    h.press(plat::VK_BACK);
    EXPECT_EQ(picker()->folder, dir.path().string());
    EXPECT_EQ(shown()[static_cast<std::size_t>(picker()->cursor)], "Books/");
    // Backspace first takes back typed letters; the list widens again.
    h.type("ze");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Zeta.xlsx"}));
    h.press(plat::VK_BACK);
    EXPECT_EQ(picker()->folder, dir.path().string());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Zeta.xlsx"}));  // "z" still narrows
    h.press(plat::VK_BACK);
    // Two folders and three workbooks again, the full list for this kind.
    EXPECT_EQ(shown().size(), 5u);
    // Tab switches to "All files": the text file shows.
    h.press(plat::VK_TAB);
    EXPECT_EQ(shown().size(), 6u);
    EXPECT_TRUE(h.drawn_text_contains("Files: All files"));
    // A typed path that is not there says so and keeps the picker.
    h.type("~/nothing.xlsx");
    h.press(plat::VK_RETURN);
    EXPECT_NE(picker(), nullptr);
    // The message shows the path after "~" has been replaced by the home folder, not the text as
    // typed.
    EXPECT_TRUE(h.drawn_text_contains("Not found: " + dir.str("nothing.xlsx")));
    // Esc chooses nothing and says nothing.
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(h.status(), "");
}

TEST_F(XlbPickFile, FileWithANameThatIsNotUtf8OpensByItsBytes) {
    // E9 is "é" in Latin-1 and cannot stand alone before a space in UTF-8, so the name on disk and
    // the name on screen differ.
    const std::string bytes_name = "Caf\xE9 parties.xlsx";
    touch(dir.path() / "Books" / bytes_name);
    pick();
    h.type("~/Books");
    h.press(plat::VK_RETURN);
    h.type("caf\xC3\xA9");  // typed as the user reads it
    ASSERT_EQ(shown(), (std::vector<std::string>{"Caf\xC3\xA9 parties.xlsx"}));
    EXPECT_TRUE(h.drawn_text_contains("Caf\xC3\xA9 parties.xlsx"));
    h.press(plat::VK_RETURN);
    ASSERT_EQ(answers.size(), 1u);
    // The answer must carry the original bytes. A path built from the readable name would have C3
    // A9 where the disk has E9 and would name another file.
    EXPECT_EQ(answers[0], dir.str("Books") + "/" + bytes_name);
    EXPECT_EQ(testsupport::read_file(answers[0]), "x") << "the answer opens the file";
}

TEST_F(XlbPickFile, AFolderOfTenThousandFilesListsQuickly) {
    const fs::path many = dir.path() / "many";
    fs::create_directories(many);
    const fs::path few = dir.path() / "few";
    fs::create_directories(few);
    for (int i = 0; i < 10000; ++i) {
        // Odd numbers become workbooks, so the big folder has 5,000 of them and the small one 500.
        // Both keep the same mix of kinds, which makes the two times comparable.
        const std::string name = "Statement " + std::to_string(i) + (i % 2 ? ".xlsx" : ".pdf");
        touch(many / name);
        if (i < 1000) touch(few / name);
    }
    // Ten times the files take about ten times as long on any machine; a
    // cost that grows with the square of the count would take a hundred.
    // The best of a few listings each: a busy machine slows some of them,
    // and the quickest is what the listing itself costs.
    const auto time_of = [](const fs::path& folder, std::size_t expected) {
        double best = 0;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const auto entries = classic::list_folder(folder.string(), "*.xlsx");
            // The time is taken before the size check, so the check does not count towards it.
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(entries.size(), expected);
            // The first run sets the value. Starting the minimum from the initial 0 would keep it
            // at 0 for good.
            best = run == 0 ? ms : std::min(best, ms);
        }
        return best;
    };
    const double few_ms = time_of(few, 500);
    const double ms = time_of(many, 5000);
    // The factor 40 lies between linear and quadratic growth. If the small folder takes 2 ms the
    // limit is 85 ms: linear growth gives about 20 ms and passes, quadratic about 200 ms and
    // fails. The 5 ms on top keep a very short first time from making the limit too tight.
    EXPECT_LT(ms, 40 * few_ms + 5.0) << "listing 10,000 files took " << ms << " ms, 1,000 " << few_ms << " ms";
    // The pop-up on that folder draws one page, and typing narrows at once.
    pick();
    h.type(many.string());
    h.press(plat::VK_RETURN);
    // 9999 is odd and so a workbook, and it is the highest number, so no longer number can contain
    // it and one row remains.
    h.type("9999");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Statement 9999.xlsx"}));
}

}  // namespace
}  // namespace xlb_pick_test
