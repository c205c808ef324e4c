/*
 * Checks whether a server can be reached without opening a real session. The host is resolved,
 * each address is tried with a non-blocking TCP connect bounded by timeoutMs, and the socket is
 * closed again. ProbeServer returns nothing on the first success and otherwise the system's text
 * for the last failure. The interrupted callback is checked about every 50 ms and ends the probe
 * early with the text for EINTR.
 */
#include "ServerProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orbicap::indi {

namespace {

// errno of a failed attempt, 0 when the connection stood.
int TryAddress(const addrinfo& address, int timeoutMs, const std::function<bool()>& interrupted) {
    // Non-blocking, so connect returns at once and the wait below can be bounded and interrupted.
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0)
        return errno;
    int error = 0;
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        // Any error other than EINPROGRESS is returned as it is, without waiting.
        if (error == EINPROGRESS) {
            // In short steps, so that an interruption ends the wait at once.
            constexpr int kStepMs = 50;
            pollfd waiting{fd, POLLOUT, 0};
            int ready = 0;
            // The timeout is cut into 50 ms polls; timeoutMs 120 gives polls of 50, 50 and 20. A
            // timeoutMs of 0 or less skips the loop and reports ETIMEDOUT.
            for (int waited = 0; ready == 0 && waited < timeoutMs; waited += kStepMs) {
                if (interrupted && interrupted()) {
                    close(fd);
                    return EINTR;
                }
                ready = poll(&waiting, 1, std::min(kStepMs, timeoutMs - waited));
                if (ready < 0 && errno == EINTR)
                    ready = 0; // a signal: the loop looks whether it ends the wait
            }
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0) {
                error = errno;
            } else {
                // Becoming writable only means the attempt finished; SO_ERROR holds its outcome, 0
                // when it succeeded.
                socklen_t length = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
    }
    close(fd);
    return error;
}

} // namespace

std::optional<std::string> ProbeServer(const std::string& host, int port, int timeoutMs,
                                       const std::function<bool()>& interrupted) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
        failed != 0)
        return std::string(gai_strerror(failed));
    // Reported when the lookup yields no address at all.
    int error = ENOENT;
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
        error = TryAddress(*a, timeoutMs, interrupted);
        // Success or an interruption stops the search; any other failure moves on to the next
        // address, and only the last error is kept.
        if (error == 0 || error == EINTR)
            break;
    }
    freeaddrinfo(addresses);
    if (error == 0)
        return std::nullopt;
    return std::string(std::strerror(error));
}

} // namespace orbicap::indi
