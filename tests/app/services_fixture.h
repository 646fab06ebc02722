#pragma once
// A started App on the headless back end, for the tests of background jobs,
// step runs, the progress and help screens and the calculator.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "platform/headless.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { app->sounds = true; }

    // Pumps the window's events until pred holds, or until far more real time
    // passed than any machine needs (job threads run on their own).
    bool pump_until(const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
        while (std::chrono::steady_clock::now() < until) {
            h.pump();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    // A key or typed text through App::on_key, then the events it caused.
    void key(int vk, bool ctrl = false, bool alt = false) { h.press(vk, ctrl, alt); }
    void type(const std::string& text) { h.type(text); }

    std::string top_title() { return h.top_title(); }
    int count_titled(const std::string& title) {
        int n = 0;
        for (const auto& s : app->screens) n += s->title() == title;
        return n;
    }

    testsupport::AppHarness h;
    App* app = &h.app();
    plat::Headless& win = h.platform();
};

// A plain screen to stack under or over the ones tested.
class PlainScreen : public Screen {
public:
    explicit PlainScreen(std::string t = "Plain") : title_(std::move(t)) {}
    std::string title() override { return title_; }
    void paint(Painter&, const plat::Rect&) override {}
    bool key(const Key&) override { return false; }
    void refresh() override { ++refreshes; }
    int refreshes = 0;

private:
    std::string title_;
};
