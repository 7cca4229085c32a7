/*
 * Runs each HTTP request through curl on its own detached thread and brings the result back to the
 * main thread. load() creates a Job shared by the loader and its worker; perform() fills it and
 * queues it under a mutex, and pump() later copies the result into the loader and dispatches the
 * event. Closing a loader does not stop the transfer: it clears the job's owner, and pump() then
 * discards the result.
 */
#include "platform/URLLoader.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "platform/Event.h"

namespace platform {

// One request. The worker thread fills the result fields and hands the job
// to the finished list; only the main thread touches `owner`.
struct URLLoader::Job {
    URLRequest request;
    long timeoutSeconds = 30;
    // Result, written by the worker before the job is handed over.
    bool ok = false;
    std::string data;
    std::string error;
    long status = 0;
    // Main thread only: the loader to tell, or null once it lost interest.
    URLLoader* owner = nullptr;
};

namespace {

// Replies larger than this are refused rather than filling memory.
constexpr size_t kMaxReply = 64u << 20;

struct LoaderState {
    std::mutex mutex;
    std::vector<std::shared_ptr<URLLoader::Job>> finished;
    // Counts closed requests too, until pump() takes their jobs off the finished list.
    std::atomic<int> pending{0};
    std::atomic<long> timeoutSeconds{30};
};

LoaderState& st() {
    static LoaderState* s = new LoaderState(); // workers may outlive static destruction
    return *s;
}

// Curl calls this for each piece of the body, on the worker thread. A reply of exactly kMaxReply
// bytes still passes; one byte more fails.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<URLLoader::Job*>(user);
    const size_t n = size * count;
    if (job->data.size() + n > kMaxReply)
        return 0; // makes curl fail the transfer
    job->data.append(data, n);
    return n;
}

void perform(const std::shared_ptr<URLLoader::Job>& job) {
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    CURL* curl = curl_easy_init();
    if (!curl) {
        job->error = "cannot start a request";
    } else {
        curl_easy_setopt(curl, CURLOPT_URL, job->request.url.c_str());
        // Keeps curl from using signals for its timeouts, which would be unsafe with several
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are limited separately, so a reply cannot lead the request to another scheme
        // such as file.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, job->timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job->timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, job.get());
        curl_slist* headers = nullptr;
        if (job->request.method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // Curl keeps this pointer without copying the body; the job, held by the worker,
            // outlives the transfer. The explicit size lets a body contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job->request.data.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job->request.data.size()));
            headers = curl_slist_append(headers, ("Content-Type: " + job->request.contentType).c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        }
        const CURLcode result = curl_easy_perform(curl);
        // Stays 0 when no HTTP response arrived, for instance when the connection failed.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job->status);
        if (result != CURLE_OK)
            job->error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        else if (job->status >= 400)
            job->error = "HTTP status " + std::to_string(job->status);
        else
            job->ok = true;
        // The header list must last until the transfer is over, so it is freed here; a null list
        // is fine for GET.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    std::lock_guard<std::mutex> lock(st().mutex);
    st().finished.push_back(job);
}

} // namespace

URLLoader::URLLoader() {
    static std::once_flag once;
    // Must happen on one thread before any worker starts.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

URLLoader::~URLLoader() { close(); }

void URLLoader::load(const URLRequest& request) {
    close();
    data.clear();
    errorText.clear();
    httpStatus = 0;
    bytesLoaded = 0;
    bytesTotal = 0;
    job_ = std::make_shared<Job>();
    job_->request = request;
    job_->timeoutSeconds = st().timeoutSeconds.load();
    job_->owner = this;
    // Counted before the thread starts, so pending() cannot miss a request that has just begun.
    ++st().pending;
    std::thread(perform, job_).detach();
}

void URLLoader::close() {
    if (job_) {
        job_->owner = nullptr;
        job_.reset();
    }
}

int URLLoader::pump() {
    std::vector<std::shared_ptr<Job>> done;
    {
        std::lock_guard<std::mutex> lock(st().mutex);
        // Taking the whole list at once keeps the lock short and leaves it free while listeners
        // run.
        done.swap(st().finished);
    }
    int delivered = 0;
    for (auto& job : done) {
        --st().pending;
        // Read afresh for each job, so a listener that closes another loader in this batch also
        // silences its event.
        URLLoader* loader = job->owner;
        if (!loader)
            continue;
        // The listener may drop the last reference to the loader.
        auto keep = loader->weak_from_this().lock();
        // Cleared before dispatch, so a listener may call load() again and its new job is kept.
        loader->job_.reset();
        loader->httpStatus = static_cast<int>(job->status);
        if (job->ok) {
            loader->data = std::move(job->data);
            loader->bytesLoaded = loader->bytesTotal = loader->data.size();
            Event complete(COMPLETE);
            loader->dispatchEvent(complete);
        } else {
            loader->errorText = job->error;
            Event error(IO_ERROR);
            loader->dispatchEvent(error);
        }
        ++delivered;
    }
    return delivered;
}

int URLLoader::pending() { return st().pending.load(); }

// Zero would mean no time limit to curl, so the least is 1. load() copies the value, so requests
// already started keep theirs.
void URLLoader::setTimeoutSeconds(long seconds) { st().timeoutSeconds = seconds > 0 ? seconds : 1; }

} // namespace platform
