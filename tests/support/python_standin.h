#pragma once
// A python3 stand-in server started in a child process on 127.0.0.1: the
// script writes the port(s) it listens on to a file, which the caller reads.
// With a certificate, the script gets it and its key to serve https too.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// Makes a self-signed certificate for 127.0.0.1 with openssl; false when
// openssl cannot.
inline bool make_loopback_certificate(const std::string& cert, const std::string& key) {
    const std::string mk = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                           "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" +
                           cert + "' >/dev/null 2>&1";
    return std::system(mk.c_str()) == 0;
}

// Starts `python3 script port_file [cert key]`; the child's process id (-1
// when it could not start).
inline pid_t start_python_standin(const std::string& script, const std::string& port_file,
                                  const std::string& cert = {}, const std::string& key = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cert.empty())
            execlp("python3", "python3", script.c_str(), port_file.c_str(), cert.c_str(), key.c_str(), nullptr);
        else
            execlp("python3", "python3", script.c_str(), port_file.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

// A loopback port free at the moment of asking (nothing listens there).
inline int loopback_free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Ends a stand-in started above.
inline void stop_python_standin(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace testsupport
