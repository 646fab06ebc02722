#pragma once
// Driving the App while its print job runs behind the progress box: the fake
// clock moves a slice at a time (the box's slices run, frames paint) until the
// box is gone or a real-time limit passed.
#include <chrono>
#include <functional>
#include <thread>

#include "app/progress_screen.h"
#include "tests/support/app_harness.h"

namespace cupstest {

// Moves the App's clock a millisecond at a time (the box re-arms its timer
// 1 ms after each slice, so that is one slice and one frame a step), with
// `each` (when given) called between the steps, until no progress box is on
// the stack or `limit` of real time passed. Returns the real time it took.
inline std::chrono::milliseconds drive_print_job(testsupport::AppHarness& h, std::chrono::milliseconds limit,
                                                 const std::function<void()>& each = {}) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (h.find<ProgressScreen>() && Clock::now() - start < limit) {
        h.advance(1);
        if (each) each();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

}  // namespace cupstest
