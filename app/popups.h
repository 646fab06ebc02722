#pragma once
// The two small standard pop-ups of the shell: the Yes/No question every
// confirmation goes through, and the "Please wait" box shown while a
// background job runs.
#include <cstdint>
#include <functional>
#include <string>

#include "app/screen.h"

class ConfirmBox : public Screen {
public:
    ConfirmBox(std::string question, std::function<void()> on_yes, std::function<void()> on_no,
               bool esc_yes);

    std::string question;
    std::function<void()> on_yes;  // may be empty
    std::function<void()> on_no;   // may be empty
    bool esc_yes;                  // Esc answers Yes (Backspace still No)
    plat::Rect yes_area, no_area;  // written by paint, read by click

    std::string title() override { return "Confirm"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    bool is_popup() override { return true; }
    bool click(int x, int y) override;

    // The footer hint: "Enter = Yes   Esc = Yes" or "... Esc = No".
    std::string hint() const;

private:
    void answer(bool yes);
};

class WaitScreen : public Screen {
public:
    WaitScreen(std::string text, std::uint32_t start_tick);

    std::string text;          // the headline
    std::uint32_t start_tick;  // when the box was pushed; drives the dots

    std::string title() override { return "Please wait"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key&) override { return true; }
    bool is_popup() override { return true; }

    // The headline with 0 to 3 dots, one step every 400 ms.
    std::string headline(std::uint32_t now) const;
};
