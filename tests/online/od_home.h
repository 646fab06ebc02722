#pragma once
// One home of the sync tests: a company of its own signed in to the
// loopback server as the office owner, with its sync state, passes until
// nothing is left to send or fetch, and the first upload and download.
#include <gtest/gtest.h>

#include "online/sync.h"
#include "tests/online/od_fixture.h"
#include "tests/online/server_fixture.h"

namespace odtest {

struct OdHome {
    OdCompany co;
    cloud::Client client;
    docsync::SyncState state;
    std::string company;
    docsync::PassOutcome last;

    OdHome(const office_test::OfficeServer& server, std::string company_id)
        : client(server.client(60000)), company(std::move(company_id)) {
        client.sign_in(office_test::kOwner, office_test::kOwnerPass);
        clear_outbox(co.db());
    }
    db::Database& db() { return co.db(); }

    docsync::PassOutcome pass() {
        last = docsync::sync_once(db(), state, docsync::transport_for(client), company);
        return last;
    }
    // Passes while anything is queued or a pull stopped at its page limit.
    void until_quiet(int max_passes = 2000) {
        for (int i = 0; i < max_passes; ++i) {
            pass();
            if (state.error) return;
            if (outbox_count(db()) == 0 && last.next_pass_ms == 0) return;
        }
        ADD_FAILURE() << "the passes did not end";
    }
    // Puts every row of the company on the server.
    void upload() {
        fill_outbox_for_upload(db());
        until_quiet();
    }
    // Takes the whole company from the server: nothing of its own queued.
    void download() {
        clear_outbox(db());
        exec_sql(db(), "DELETE FROM meta WHERE k='sync_rev'");
        until_quiet();
    }
};

}  // namespace odtest
