#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventDispatcher.h"
#include "platform/URLRequest.h"

namespace platform {

// Loads a URL on a worker thread and reports on the main thread (from
// URLLoader::pump, which the application loop calls): "complete" with the
// reply in data, or "ioError" with the reason in errorText. A reply with an
// HTTP status of 400 or more is an error. A loader that is destroyed or
// loads again before its reply arrives never hears of the old request.
class URLLoader : public EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* IO_ERROR = "ioError";

    URLLoader();
    ~URLLoader() override;

    void load(const URLRequest& request);
    // Drops the request in flight; no event will come for it.
    void close();

    std::string data;
    std::string errorText;
    int httpStatus = 0;
    uint64_t bytesLoaded = 0;
    uint64_t bytesTotal = 0;

    // Delivers the events of finished requests; returns how many it delivered.
    static int pump();
    // Requests started and not yet delivered.
    static int pending();

    // Seconds a request may take before it fails.
    static void setTimeoutSeconds(long seconds);

    struct Job;

private:
    std::shared_ptr<Job> job_;
};

} // namespace platform
