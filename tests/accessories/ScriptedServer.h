#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace orbicap::test {

// One client's connection to the scripted server.
class ScriptedConnection {
public:
    explicit ScriptedConnection(int fd, const std::atomic<bool>& stopping)
        : fd_(fd), stopping_(stopping) {}

    bool Send(std::string_view text) {
        while (!text.empty()) {
            const ssize_t sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            text.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Reads until what came in since the last match holds needle (before
    // gets what came before it); false on end of stream, when the server
    // stops, or after timeoutMs.
    bool ReadUntil(std::string_view needle, int timeoutMs = 10000, std::string* before = nullptr) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (const auto at = received_.find(needle); at != std::string::npos) {
                if (before)
                    *before = received_.substr(0, at);
                received_.erase(0, at + needle.size());
                return true;
            }
            if (stopping_ || std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd readable{fd_, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            received_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Keeps the connection open until the client closes it or the server stops.
    void Hold() {
        while (ReadUntil("\x01never\x01", 100000)) {
        }
    }

private:
    int fd_;
    const std::atomic<bool>& stopping_;
    std::string received_;
};

// A TCP server on a free loopback port that plays one script against the
// first client that connects: enough of an INDI server to tell a client what
// a device is, and whatever a hostile one might send.
class ScriptedServer {
public:
    using Script = std::function<void(ScriptedConnection&)>;

    explicit ScriptedServer(Script script) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            pollfd waiting{listener_, POLLIN, 0};
            while (!stopping_ && ::poll(&waiting, 1, 50) <= 0) {
            }
            if (stopping_)
                return;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            ScriptedConnection connection(client, stopping_);
            script(connection);
            ::close(client);
        });
    }

    ~ScriptedServer() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }

    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace orbicap::test
