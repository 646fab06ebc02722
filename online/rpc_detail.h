#pragma once
// Inside the online client: the remote-procedure exchange without its final
// refusal, shared by the procedures and the document push (which returns a
// "No permission" refusal instead of throwing it).
#include <string>

#include "online/client.h"

namespace cloud::detail {

// Renews the token when due, sends the body, and after a 401 renews the
// session and sends it once more. Throws for no answer and for a failed
// renewal; returns the last answer whatever its status.
HttpResult rpc_exchange(Client& c, const std::string& body);
// The failure for a refused answer ("MFA_REQUIRED" in the user's words).
Error refusal(const HttpResult& r);
bool accepted(int status);

}  // namespace cloud::detail
