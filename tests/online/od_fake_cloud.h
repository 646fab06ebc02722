#pragma once
// A stand-in for the online server in memory, reached through the sync
// round's Transport: revisions per company, last push wins, and failures
// and refusals on request.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "online/sync.h"

namespace odtest {

// Revisions per company, last push wins; failures on request.
struct FakeCloud {
    int pulls = 0;
    std::map<std::pair<std::string, std::string>, docsync::Doc> docs;
    std::int64_t rev = 0;
    std::string fail;         // a push fails with this message while set
    std::string refuse;       // a push is refused for want of rights while set
    std::vector<cloud::DocKey> refuse_only;  // the documents a refusal names (none: all)
    std::function<void()> during_push;
    int pushes = 0;

    void put(docsync::Doc d) {
        d.rev = ++rev;
        docs[{d.kind, d.uid}] = std::move(d);
    }
    docsync::Transport transport() {
        docsync::Transport t;
        t.push = [this](const std::string&, const std::vector<docsync::Doc>& list, const std::string&) {
            ++pushes;
            if (during_push) during_push();
            if (!fail.empty()) throw std::runtime_error(fail);
            cloud::PushResult r;
            if (!refuse.empty()) {
                r.refused = true;
                r.message = refuse;
                r.refused_docs = refuse_only;
                return r;
            }
            for (const docsync::Doc& d : list) put(d);
            return r;
        };
        t.pull = [this](const std::string&, std::int64_t since, std::int64_t& last, bool& more) {
            more = false;
            ++pulls;
            std::vector<docsync::Doc> out;
            for (const auto& [k, d] : docs)
                if (d.rev > since) out.push_back(d);
            std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.rev < b.rev; });
            last = since;
            for (const auto& d : out) last = std::max(last, d.rev);
            return out;
        };
        t.status_of = [](const std::exception& e) {
            return std::string(e.what()).find("expired") != std::string::npos ? 401 : -1;
        };
        return t;
    }
};

}  // namespace odtest
