// The hook that hands statutory tracker and ITC register lines to the GST
// module, which fills it from its install function.
#include "reports/tracker_hook.h"

namespace reports {

TrackerLineHook& tracker_line_hook() {
    static TrackerLineHook hook;
    return hook;
}

bool take_tracker_line(App& app, const std::string& link) {
    const TrackerLineHook& hook = tracker_line_hook();
    return hook && hook(app, link);
}

}  // namespace reports
