/*
 * Keeps timers by id with absolute due times and never reads a clock: the caller passes now, and
 * each take_due call hands over at most one timer.
 */
#include "platform/timer_queue.h"

namespace plat {

void TimerQueue::set(int id, unsigned period_ms, std::uint64_t now) {
    // With a zero period, take_due would find the timer due again at the same now, so a loop
    // draining it would never end.
    if (period_ms == 0) period_ms = 1;
    timers_[id] = Timer{period_ms, now + period_ms, seq_++};
}

void TimerQueue::kill(int id) { timers_.erase(id); }

std::optional<std::uint64_t> TimerQueue::next_due() const {
    std::optional<std::uint64_t> best;
    for (const auto& [id, t] : timers_)
        if (!best || t.due < *best) best = t.due;
    return best;
}

std::optional<int> TimerQueue::take_due(std::uint64_t now) {
    auto best = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due > now) continue;
        if (best == timers_.end() || it->second.due < best->second.due ||
            (it->second.due == best->second.due && it->second.seq < best->second.seq))
            best = it;
    }
    if (best == timers_.end()) return std::nullopt;
    // Missed periods are dropped: period 10, due 100, taken at 135 gives 145, not 110.
    best->second.due = now + best->second.period;
    // A fresh number puts it behind timers already set for the same due time.
    best->second.seq = seq_++;
    return best->first;
}

std::map<int, unsigned> TimerQueue::periods() const {
    std::map<int, unsigned> out;
    for (const auto& [id, t] : timers_) out[id] = t.period;
    return out;
}

}  // namespace plat
