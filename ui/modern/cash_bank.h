#pragma once
// The Modern section "Cash & Bank": a card for every cash, bank and staff
// money account with its balance, and the chosen account's entries with a
// running balance, newest first. Reading only: viewing never changes the books.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/modern/cash_book.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

class CashBank : public MScreen {
public:
    explicit CashBank(App& app);
    ~CashBank() override;

    std::int64_t chosen = 0;        // the account whose entries are shown; 0 none
    bool loaded = false;            // `accounts` is gathered
    std::vector<CashAccount> accounts;  // every money account, cash, bank, staff
    std::vector<CashRow> rows;      // the chosen account's entries, newest first
    std::int64_t rows_for = -1;     // the account `rows` belong to; -1 none

    // A form closing over the section, or Alt+F5: everything is read again.
    void refresh() override {
        loaded = false;
        rows_for = -1;
    }
    void draw(Painter& p, const plat::Rect& rc) override;

    // A click on an account card: chooses it, or edits the chosen one.
    void click_account(const CashAccount& account);

    // Set while the chosen account's entries are read behind the progress
    // screen, and the message when that was stopped.
    bool reading = false;
    std::string stopped;

private:
    void gather_accounts();
    void gather_rows();
    int draw_accounts(Painter& p, int x0, int y, int w);
    void draw_rows(Painter& p, int x0, int Y, int w, int bottom);

    // The rows' widest figures and longest texts, found once when the rows
    // are read, so that a frame measures them instead of walking every row.
    struct Widest {
        std::int64_t in = 0, out = 0, balance = 0;  // largest money in, money out and size of balance
        const CashRow* type = nullptr;              // the longest type; null without rows
        const CashRow* number = nullptr;            // the longest number
    };
    void take_rows(std::vector<CashRow> read);
    Widest widest_;

    std::vector<std::string> names_;  // each account's name, read with the accounts
    std::vector<std::string> notes_;  // each card's second line
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The section screen for "cashbank"; the factory sets its title.
std::unique_ptr<MScreen> make_cash_bank(App& app);

}  // namespace mui
