#pragma once
// Window timers kept by id, the way a desktop window keeps them: setting an id
// again restarts it, a due timer is reported once however late it is, and the
// next period starts when it is reported. Times are 64-bit milliseconds.
#include <cstdint>
#include <map>
#include <optional>

namespace plat {

class TimerQueue {
public:
    void set(int id, unsigned period_ms, std::uint64_t now);
    void kill(int id);
    bool empty() const { return timers_.empty(); }
    // The earliest due time, if any timer runs.
    std::optional<std::uint64_t> next_due() const;
    // The id of the timer due at or before now that falls due first (equal
    // times: the one set first), rescheduled to now + its period.
    std::optional<int> take_due(std::uint64_t now);
    std::map<int, unsigned> periods() const;

private:
    struct Timer {
        unsigned period;
        std::uint64_t due;
        std::uint64_t seq;  // order of setting, to break ties
    };
    std::map<int, Timer> timers_;
    std::uint64_t seq_ = 0;
};

}  // namespace plat
