#include "shell/ReportRequest.h"

#include <memory>

#include "data/Md5.h"
#include "shell/Logger.h"
#include "shell/Secret.h"
#include "platform/URLLoader.h"
#include "platform/URLRequest.h"

namespace {

ReportRequest::Sender& sender() {
    static ReportRequest::Sender current;
    return current;
}

} // namespace

std::string ReportRequest::address(std::string_view message) {
    const std::string hash = Md5::hex(std::string(message) + std::string(Secret::SALT));
    return "http://" + std::string(HOST) + "/include/alert.php?message=" + Logger::escape(message) +
           "&hash=" + Logger::escape(hash);
}

void ReportRequest::send(const std::string& url) {
    if (sender()) {
        sender()(url);
        return;
    }
    // Nobody waits for the reply: the loader is let go at once and the
    // request runs to its end on its own thread, its outcome unheard.
    auto loader = std::make_shared<platform::URLLoader>();
    loader->load(platform::URLRequest(url));
}

void ReportRequest::setSender(Sender replacement) { sender() = std::move(replacement); }
