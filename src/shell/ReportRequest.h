#pragma once

#include <functional>
#include <string>
#include <string_view>

// The one-way report to our server: an HTTP GET whose reply and errors are
// never looked at. The host is a placeholder under the reserved ".invalid"
// domain, so no report leaves the machine until a real server exists.
class ReportRequest {
public:
    static constexpr std::string_view HOST = "reports.quorvane.invalid";

    // "http://" + HOST + "/include/alert.php?message=…&hash=…", the hash being
    // the MD5 of the message followed by the salt.
    static std::string address(std::string_view message);

    // Starts the request and returns at once.
    static void send(const std::string& url);

    // Tests see the addresses instead of sending them; null restores sending.
    using Sender = std::function<void(const std::string& url)>;
    static void setSender(Sender sender);
};
