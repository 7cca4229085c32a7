#pragma once

#include <string>
#include <vector>

namespace platform {

// An HTTP request. GET unless method says "POST", which sends data.
struct URLRequest {
    std::string url;
    std::string method = "GET";
    std::string data;
    std::string contentType = "application/x-www-form-urlencoded";

    URLRequest() = default;
    explicit URLRequest(std::string address) : url(std::move(address)) {}
};

} // namespace platform
