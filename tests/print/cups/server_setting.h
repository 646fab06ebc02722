#pragma once
// The process's CUPS_SERVER, pointed at a test's own print server for the
// life of the object and put back as it was afterwards.
#include <cstdlib>
#include <string>

namespace cupstest {

class ServerSetting {
public:
    ServerSetting() {
        if (const char* s = std::getenv("CUPS_SERVER")) saved_ = s, had_ = true;
    }
    ~ServerSetting() {
        if (had_)
            setenv("CUPS_SERVER", saved_.c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
    }
    ServerSetting(const ServerSetting&) = delete;
    ServerSetting& operator=(const ServerSetting&) = delete;

    // CUPS_SERVER names the server ("host:port") from now on.
    void use(const std::string& server) { setenv("CUPS_SERVER", server.c_str(), 1); }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace cupstest
