#pragma once
// A started App on the headless back end, for the tests of background jobs,
// step runs, the progress and help screens and the calculator.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "platform/headless.h"
#include "tests/support/test_support.h"

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("KESTOPLEN_HOME")) old_home_ = old, had_home_ = true;
        ::setenv("KESTOPLEN_HOME", tmp_.str("home").c_str(), 1);
        app = std::make_unique<App>();
        win.set_handler([this](const plat::Event& e) { app->handle_event(e); });
        app->start(win, {});
        app->sounds = true;
        win.pump();
    }
    void TearDown() override {
        if (app) {
            app->shutdown();
            app.reset();
        }
        if (had_home_) {
            ::setenv("KESTOPLEN_HOME", old_home_.c_str(), 1);
        } else {
            ::unsetenv("KESTOPLEN_HOME");
        }
    }

    // Pumps the window's events until pred holds or about 10 s of real time
    // have passed (job threads run on their own).
    bool pump_until(const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            win.pump();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    void key(int vk, bool ctrl = false, bool alt = false) {
        win.inject_key(vk, ctrl, alt);
        win.pump();
    }
    void type(const std::string& text) {
        win.inject_text(text);
        win.pump();
    }

    std::string top_title() { return app->top_screen() ? app->top_screen()->title() : std::string(); }
    int count_titled(const std::string& title) {
        int n = 0;
        for (const auto& s : app->screens) n += s->title() == title;
        return n;
    }

    testsupport::TempDir tmp_;
    plat::Headless win{1280, 800};
    std::unique_ptr<App> app;  // after win: it goes first

private:
    bool had_home_ = false;
    std::string old_home_;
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
