#pragma once
// The classic screens of a tender's partners and money: the pop-up menu
// "Tenders: partners and deposits", the tender chooser, the partners grid
// with its sharing-basis question, the partner's money form and the security
// deposit / retention form. Both modes open the menu (the Modern one through
// its tender menu hook).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class App;
class FormEditor;

namespace dims {

// Pushes the menu "Tenders: partners and deposits"; every row closes it first.
void open_tender_menu(App& app);
// Pushes a pick list of the company's tenders; a chosen row closes the list
// and hands its id on. No tender: "No tender yet - Tender Creation first".
void pick_tender(App& app, const std::string& title, std::function<void(long long)> chosen);
// Pushes the grid of the tender's partners; accepting it saves them and asks
// what they share.
void partners_grid(App& app, std::int64_t tender);
// The partner's money form and the deposit / retention form of the tender,
// for the caller to push.
std::unique_ptr<FormEditor> partner_money_form(App& app, std::int64_t tender);
std::unique_ptr<FormEditor> deposit_form(App& app, std::int64_t tender);
// Refuses (with the login's place) a tender outside the place a place-locked
// login works in; nothing for any other login.
void require_tender_in_place(App& app, std::int64_t tender);

}  // namespace dims
