#pragma once
// A data folder of four companies made by the program for the business-group
// tests: three in one group whose name each writes in its own letter case (the
// third asks for logins), and a fourth, meant for the group too, whose file
// cannot be read. Also used by the key-script maker, so it needs no test library.
#include <string>

namespace dgfix {

// What make_group_folder made: the books.db path of each company.
struct GroupFolder {
    std::string folder;  // the data folder
    std::string asha;    // "Asha Traders", group "Mehta Group", GSTIN 08AABCM1234A1Z7
    std::string bharat;  // "Bharat Stores", group "MEHTA GROUP", no GSTIN
    std::string chetan;  // "Chetan Agencies", group "mehta group", GSTIN 27AABCM9012C1ZV; users below
    std::string broken;  // "Dhruv Mart" ("Mehta Group"), its file overwritten: no company list shows it
};

// Logins of Chetan Agencies: an accountant (may alter masters) and a viewer.
inline constexpr const char* kFixtureAccountant = "ravi";
inline constexpr const char* kFixtureViewer = "meena";
inline constexpr const char* kFixturePassword = "pass1234";

// Makes the four companies in `folder` (an empty or missing folder). The books
// begin on 1 April of the given year. Throws what the company maker throws.
GroupFolder make_group_folder(const std::string& folder, int year = 2026);

// "Delta Supplies" made in `folder`, in no group: the parties "Delta Party 1"
// to "Delta Party 8" (1 to 4 under Sundry Debtors, the rest under Sundry
// Creditors, each with its own phone) and the items "Chisel", "Hammer" and
// "Spanner" (unit "Nos") in the stock group "Hand Tools". Returns its books.db.
std::string make_delta(const std::string& folder, int year = 2026);

// The folder made once in a fresh temporary folder (removed with the object)
// and copied for each test: making the companies takes seconds, a copy does not.
class MadeOnce {
public:
    explicit MadeOnce(int year = 2026);
    ~MadeOnce();
    MadeOnce(const MadeOnce&) = delete;
    MadeOnce& operator=(const MadeOnce&) = delete;
    // Copies the four company folders into `folder` and gives their paths there.
    GroupFolder copy_to(const std::string& folder) const;

private:
    std::string root_;
    GroupFolder made_;
};

}  // namespace dgfix
