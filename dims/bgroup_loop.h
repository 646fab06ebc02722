#pragma once
// The member loop of a business group: every business visited in turn (the
// open company through its own books, every other one opened for its step
// and closed again), the key figures of each business with their total, one
// party's figures in every business, and the small texts the group reports
// share. A business that is not read is named ("Name: why") for the caller's
// notes, and every total over the businesses is summed without overflow.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dims/bgroup_share.h"
#include "dims/bgroup_members.h"

class Books;

namespace bgroup {

// One business's key figures for a period (paise), or their total.
struct BusinessFigures {
    std::int64_t is_business = 1;  // 1 a business, 0 the total row
    std::string name;              // company name, or "Total (all businesses)"
    std::int64_t income = 0;
    std::int64_t expenses = 0;
    std::int64_t gross_profit = 0;
    std::int64_t net_profit = 0;
    std::int64_t assets = 0;
    std::int64_t liabilities = 0;
    std::int64_t cash_bank = 0;
    std::int64_t stock = 0;
    std::int64_t receivable = 0;
    std::int64_t payable = 0;
    std::int64_t difference = 0;   // assets less liabilities less the accumulated profit
    std::string path;              // the business's books.db; empty in the total row
};

// One party's account in one business for a period (paise, debit positive),
// or the total over the businesses.
struct PartyFigures {
    std::string business;          // company name, or "Total (all businesses)"
    std::int64_t opening = 0;
    std::int64_t debit = 0;
    std::int64_t credit = 0;
    std::int64_t closing = 0;      // opening + debit - credit
    bool found = false;            // the business has the party
};

inline constexpr const char* kGroupTotal = "Total (all businesses)";

// The work of one business: its member record and its open books.
using MemberWork = std::function<void(const Member&, Books&)>;

// The businesses of the open company's group in member order, or the open
// company alone when it is in no group.
std::vector<Member> group_members(const std::string& data_path, Books& books);

// Runs `work` on one member's books as for_each_member does, passing on its
// exceptions.
void read_member(Books& books, const Member& member, const MemberWork& work);

// Runs `work` for every business of the open company's group in member order
// (the open company alone when it is in no group). The open company is read
// with its working branch and tender at 0 and gets them back however the
// step ends; every other business is opened fresh with the open company's
// working date and closed after its step. A business with logins of its own
// is read only when the user signed in here is an active user there with
// the right to view reports. A std::exception ends only that business's
// step: "Name: message" goes to `errors` when given, and the loop goes on.
void for_each_member(const std::string& data_path, Books& books, std::vector<std::string>* errors,
                     const MemberWork& work);

// Why the user signed in to the open company may not read `member` (a
// business of the group opened on its own): empty when it may. A business
// without active logins is open to everyone.
std::string read_refusal(Books& member, const std::string& signed_in_user);

// The figures of every business read (member order), then the total row.
// The businesses not read are left out of the rows and the total; with
// `errors` given each is named there ("Name: message").
std::vector<BusinessFigures> business_figures(const std::string& data_path, Books& books, int from, int to,
                                              std::vector<std::string>* errors = nullptr);

// The party (looked up by name or alias, else by the open company's GSTIN of
// it among the common parties) in every business, then the total row. A
// business not read shows as not having the party; with `errors` given it
// is named there.
std::vector<PartyFigures> party_figures(const std::string& data_path, Books& books, const std::string& party,
                                        int from, int to, std::vector<std::string>* errors = nullptr);

// business_figures read one business at a time: each step reads the next
// member (opening it, reading its figures, closing it) and nothing more, so
// a caller can run the steps behind the progress screen. Reading every step
// gives exactly what business_figures gives.
class FiguresWork {
public:
    FiguresWork(const std::string& data_path, Books& books, int from, int to);

    // Reads the next business; false once every business is read (the total
    // row is then the last row).
    bool step();
    std::size_t businesses() const { return members_.size(); }
    std::size_t read() const { return next_; }
    const std::vector<Member>& members() const { return members_; }
    // The businesses read so far; after the last step, the total row too.
    const std::vector<BusinessFigures>& rows() const { return rows_; }
    // "Name: why" of each business not read so far.
    const std::vector<std::string>& errors() const { return errors_; }

private:
    Books& books_;
    int from_, to_;
    std::vector<Member> members_;
    std::size_t next_ = 0;
    BusinessFigures total_;
    std::vector<BusinessFigures> rows_;
    std::vector<std::string> errors_;
};

// "" for 0; else the amount without sign (Indian grouping) and " Dr" or " Cr".
std::string balance_text(std::int64_t paise);
// Up to 22 bytes unchanged; longer: the first 21 bytes and ".".
std::string short_name(const std::string& name);

// Adds `value` into `total` unless the sum leaves 64 bits; false (and
// `total` unchanged) when it would.
bool add_checked(std::int64_t& total, std::int64_t value);
// Adds every pair of the two lists (equal lengths) the same way: all of
// them, or, when one would overflow, none.
bool add_all_checked(std::vector<std::int64_t*> const& totals, std::vector<std::int64_t> const& values);

// The reason a business's figures are left out of a total that could not
// hold them.
inline constexpr const char* kTotalTooLarge = "its figures make the group total too large";

// The label of a total row that leaves out businesses not read.
std::string partial_label(const std::string& label, bool partial);
// The note under a report whose totals leave out `count` businesses.
std::string partial_note(std::size_t count);

}  // namespace bgroup
