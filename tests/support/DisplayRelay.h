#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

// A display that passes all between its clients and a real X server, and
// goes away at a chosen request: once told which, the first request of
// that kind a client sends breaks every connection instead of reaching the
// server, as the server going away just then would. So a test can take the
// display away in the middle of what the window system does, between two
// requests that a killed server would only rarely fall between.
class DisplayRelay {
public:
    // Relays to the server of `server` (":N"). None when no display name of
    // its own is free or the server cannot be reached.
    explicit DisplayRelay(const std::string& server) : target("/tmp/.X11-unix/X" + server.substr(1)) {
        if (::pipe(stop) != 0) return;
        // A name in the abstract namespace, which the X client library
        // tries first: no file is left behind, and a taken one is refused.
        for (int number = 1000; number < 2000 && listening < 0; ++number) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 8) == 0) {
                listening = fd;
                name = ":" + std::to_string(number);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (listening >= 0) worker = std::thread([this] { relay(); });
    }
    ~DisplayRelay() {
        if (worker.joinable()) {
            (void)!::write(stop[1], "", 1);
            worker.join();
        }
        breakAll();
        if (listening >= 0) ::close(listening);
        for (const int fd : stop)
            if (fd >= 0) ::close(fd);
    }
    DisplayRelay(const DisplayRelay&) = delete;
    DisplayRelay& operator=(const DisplayRelay&) = delete;

    explicit operator bool() const { return listening >= 0; }
    // The next request with this major opcode (X_... of X11/Xproto.h)
    // breaks every connection.
    void breakAt(std::uint8_t opcode) { breakOpcode = opcode; }

    std::string name; // ":M"

private:
    // One client's connection and the relay's own to the server for it.
    struct Pair {
        int client = -1, server = -1;
        std::string unread; // what the client sent, not yet passed on whole
        bool setUp = false; // its connection setup has been passed on
        bool little = true; // the byte order the setup named
    };
    enum class Next { Go, PairEnded, BreakAll };

    void relay() {
        while (true) {
            std::vector<pollfd> watched{{stop[0], POLLIN, 0}, {listening, POLLIN, 0}};
            for (const Pair& p : pairs) {
                watched.push_back({p.client, POLLIN, 0});
                watched.push_back({p.server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0) continue;
            if (watched[0].revents) return;
            // A pair accepted now is read from at the next pass.
            const size_t polled = pairs.size();
            if (watched[1].revents & POLLIN) accept();
            for (size_t i = 0; i < polled; ++i) {
                Next next = Next::Go;
                if (watched[3 + 2 * i].revents) next = pass(pairs[i].server, pairs[i].client);
                if (next == Next::Go && watched[2 + 2 * i].revents) next = request(pairs[i]);
                if (next == Next::BreakAll) {
                    breakAll();
                    break;
                }
                if (next == Next::PairEnded) {
                    ::close(pairs[i].client);
                    ::close(pairs[i].server);
                    pairs[i].client = -1;
                }
            }
            std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
        }
    }

    void accept() {
        const int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, target.data(), target.size());
        if (isBroken || server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0) ::close(server);
            return;
        }
        Pair pair;
        pair.client = client;
        pair.server = server;
        pairs.push_back(std::move(pair));
    }

    // Passes what the server sent on to the client.
    static Next pass(int from, int to) {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        return got > 0 && sendAll(to, buffer, static_cast<size_t>(got)) ? Next::Go : Next::PairEnded;
    }

    static bool sendAll(int to, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(to, data, size, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
        return true;
    }

    // Reads what the client sent and passes its whole requests on, up to
    // the one to break at.
    Next request(Pair& p) {
        char buffer[65536];
        const ssize_t got = ::read(p.client, buffer, sizeof buffer);
        if (got <= 0) return Next::PairEnded;
        p.unread.append(buffer, static_cast<size_t>(got));
        while (true) {
            const size_t size = nextSize(p);
            if (size == 0 || size > p.unread.size()) return Next::Go;
            if (p.setUp && static_cast<std::uint8_t>(p.unread[0]) == breakOpcode) return Next::BreakAll;
            if (!sendAll(p.server, p.unread.data(), size)) return Next::PairEnded;
            if (!p.setUp) p.little = p.unread[0] == 'l';
            p.unread.erase(0, size);
            p.setUp = true;
        }
    }

    // The size of the client's next message, or 0 when too little of it
    // came to tell: the connection setup first, then requests.
    static size_t nextSize(const Pair& p) {
        const std::string& u = p.unread;
        const bool little = p.setUp ? p.little : !u.empty() && u[0] == 'l';
        auto number = [&](size_t at, size_t bytes) {
            size_t value = 0;
            for (size_t i = 0; i < bytes; ++i) {
                const size_t byte = static_cast<unsigned char>(u[at + (little ? bytes - 1 - i : i)]);
                value = value << 8 | byte;
            }
            return value;
        };
        auto padded = [](size_t n) { return (n + 3) / 4 * 4; };
        if (!p.setUp) return u.size() < 12 ? 0 : 12 + padded(number(6, 2)) + padded(number(8, 2));
        if (u.size() < 4) return 0;
        const size_t units = number(2, 2);
        if (units != 0) return units * 4;
        // A big request: its length follows.
        return u.size() < 8 ? 0 : number(4, 4) * 4;
    }

    void breakAll() {
        isBroken = true;
        for (Pair& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        pairs.clear();
    }

    const std::string target;
    int listening = -1;
    int stop[2] = {-1, -1};
    std::vector<Pair> pairs;
    std::atomic<int> breakOpcode{-1};
    bool isBroken = false; // the relay's own thread's, until it has ended
    std::thread worker;
};

} // namespace testsupport
