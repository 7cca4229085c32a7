// Synthesises every sound effect and music stem of the game into the asset
// folder.   quorvane-gen-audio --list assets.list --out DIR
#include "AssetList.h"
#include "MusicStems.h"
#include "SoundEffects.h"
#include "Wav.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace quorvane::gen;

namespace {

// One output file: its path below the output folder and the function that synthesises its samples.
// The function is called only when a worker takes the job, so signals are not all held in memory
// from the start.
struct Job {
    std::string path;
    std::function<Signal()> make;
};

// Returns the process exit code: 0 when every file was written, 1 on a mismatch with the list or a
// failed job.
int generate(const std::string& listFile, const std::string& outDir) {
    std::vector<Job> jobs;
    for (auto& e : soundEffects()) jobs.push_back({e.path, e.make});
    for (auto& m : musicStems()) jobs.push_back({m.path, m.make});

    std::set<std::string> made, listed;
    for (const auto& j : jobs) made.insert(j.path);
    for (const auto& e : entriesFrom(readAssetList(listFile), "audio")) listed.insert(e.path);
    // Both directions are checked to the end before returning, so one run reports every
    // difference, and nothing is written unless the two sets agree.
    bool ok = true;
    for (const auto& p : listed)
        if (!made.count(p)) std::cerr << "listed but never made: " << p << "\n", ok = false;
    for (const auto& p : made)
        if (!listed.count(p)) std::cerr << "made but not listed: " << p << "\n", ok = false;
    if (!ok) return 1;

    // Each file is independent; a few workers share them (the build
    // machine is shared too, so no more than four).
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // next++ hands each index to exactly one worker. With 3 jobs and 2 workers, 0, 1 and 2 are
        // taken once each, then 3 and 4 end the loops. The make functions therefore run
        // concurrently and must not share changing state.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            try {
                const fs::path file = fs::path(outDir) / jobs[i].path;
                fs::create_directories(file.parent_path());
                writeWav(file.string(), jobs[i].make());
            } catch (const std::exception& e) {
                // An exception leaving a thread function would terminate the program, so it is
                // reported here and the worker goes on to the next job.
                std::cerr << "quorvane-gen-audio: " << jobs[i].path << ": " << e.what() << "\n";
                failed = true;
            }
        }
    };
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the count is unknown; the clamp then still starts one
    // worker.
    for (unsigned w = 0; w < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++w) workers.emplace_back(work);
    // The workers use jobs, next and failed by reference, so they must finish before failed is
    // read and the function returns.
    for (auto& w : workers) w.join();
    if (failed) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string list, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--list") list = argv[i + 1];
        else if (flag == "--out") out = argv[i + 1];
    }
    // Requiring exactly two flag pairs rejects a flag without a value; an unknown or repeated flag
    // leaves one of the strings empty.
    if (list.empty() || out.empty() || argc != 5) {
        std::cerr << "usage: quorvane-gen-audio --list FILE --out DIR\n";
        return 2;
    }
    try {
        return generate(list, out);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-gen-audio: " << e.what() << "\n";
        return 1;
    }
}
