/*
 * Runs URLLoader against real sockets on the loopback interface. A TinyServer answers one
 * connection from its own thread with a fixed reply and keeps the request it read, while the test
 * thread starts a load and calls URLLoader::pump() until an event arrives. Waits for the loader
 * carry a deadline, so a lost event fails the test instead of hanging it. The cases cover a good
 * reply, three kinds of failure and a loader destroyed before its reply is delivered.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Event.h"
#include "platform/URLLoader.h"

using platform::Event;
using platform::URLLoader;
using platform::URLRequest;

namespace {

// A one-shot HTTP server on the loopback interface.
class TinyServer {
public:
    explicit TinyServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back for url().
        // Listening starts before the constructor returns, so an early client queues until accept.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            std::string got;
            // A request may arrive in pieces, so reading goes on to the blank line that ends the
            // headers; a body would not be waited for.
            while (got.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                got.append(buf, static_cast<size_t>(n));
            }
            // No lock is needed: request() reads this only after joining the thread.
            request_ = got;
            const ssize_t sent = ::write(c, reply_.data(), reply_.size());
            (void)sent;
            ::close(c);
        });
    }
    ~TinyServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The shutdown above wakes a thread still blocked in accept; without it this join could
        // wait for ever. After request() has joined, there is nothing left to join.
        if (thread_.joinable())
            thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The request as received, once the reply went out; empty when none
    // came, rather than waiting for one for ever.
    std::string request() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        return request_;
    }

private:
    std::string reply_;
    std::string request_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The servers here are on this machine: a proxy named in the environment
// (as on many a company's machines) could not reach them, and would stand
// between the loader and the server the test checks.
class URLLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both spellings are set because HTTP clients differ in which they read. This runs once,
        // before the suite's first load.
        for (const char* name : {"no_proxy", "NO_PROXY"})
            ::setenv(name, "127.0.0.1", 1);
    }
};

// Pumps like the application loop until the loader reports.
std::string waitFor(URLLoader& loader) {
    // Stays empty if the deadline passes, which no expected event name matches. Callers have
    // already called load() by now, so this relies on events being held back until pump().
    std::string got;
    const int a = loader.addEventListener(URLLoader::COMPLETE, [&](Event& e) { got = e.type; });
    const int b = loader.addEventListener(URLLoader::IO_ERROR, [&](Event& e) { got = e.type; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.empty() && std::chrono::steady_clock::now() < deadline) {
        URLLoader::pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Both listeners refer to the local string, and the loader outlives this call, so they must be
    // gone before it returns.
    loader.removeEventListener(URLLoader::COMPLETE, a);
    loader.removeEventListener(URLLoader::IO_ERROR, b);
    return got;
}

TEST_F(URLLoading, CompleteDeliversTheReplyOnThePumpingThread) {
    TinyServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    auto loader = std::make_shared<URLLoader>();
    const auto mainThread = std::this_thread::get_id();
    // A default id matches no running thread, so the comparison also fails if the event never
    // came.
    std::thread::id deliveredOn;
    loader->addEventListener(URLLoader::COMPLETE, [&](Event&) { deliveredOn = std::this_thread::get_id(); });
    loader->load(URLRequest(server.url("/include/alert.php?message=a%20b")));
    EXPECT_EQ(waitFor(*loader), "complete");
    EXPECT_EQ(deliveredOn, mainThread);
    EXPECT_EQ(loader->data, "hello");
    EXPECT_EQ(loader->httpStatus, 200);
    // rfind from position 0 can match only at the start, making this a prefix test. The %20 must
    // reach the server as written, neither decoded nor escaped again.
    EXPECT_EQ(server.request().rfind("GET /include/alert.php?message=a%20b HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(URLLoader::pending(), 0);
}

TEST_F(URLLoading, FailuresAreIoErrors) {
    {
        TinyServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        URLLoader loader;
        loader.load(URLRequest(server.url("/missing")));
        EXPECT_EQ(waitFor(loader), "ioError");
        // The exchange itself succeeded; the status alone makes it an error, and it stays readable
        // afterwards.
        EXPECT_EQ(loader.httpStatus, 404);
        EXPECT_FALSE(loader.errorText.empty());
    }
    {
        // Nothing listens on port 1 of the loopback interface.
        URLLoader loader;
        loader.load(URLRequest("http://127.0.0.1:1/"));
        EXPECT_EQ(waitFor(loader), "ioError");
        EXPECT_FALSE(loader.errorText.empty());
    }
    {
        URLLoader loader;
        loader.load(URLRequest("file:///etc/passwd")); // only the web is reachable
        EXPECT_EQ(waitFor(loader), "ioError");
        EXPECT_TRUE(loader.data.empty());
    }
}

TEST_F(URLLoading, ADroppedLoaderHearsNothing) {
    TinyServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    int events = 0;
    {
        // The only reference goes at the end of this block, with no pump() in between, so the load
        // outlasts its loader.
        auto loader = std::make_shared<URLLoader>();
        loader->addEventListener(URLLoader::COMPLETE, [&](Event&) { ++events; });
        loader->load(URLRequest(server.url("/")));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (URLLoader::pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        URLLoader::pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Checked before the event count, since zero events prove something only once no load is left
    // that could still report.
    EXPECT_EQ(URLLoader::pending(), 0);
    EXPECT_EQ(events, 0);
}

} // namespace
