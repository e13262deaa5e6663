// Helpers shared by the engine's tests, beside the test-support library's
// temporary folder: a readable form of a ScanFout in failure messages, work
// on a thread of its own with a bounded wait, and noticing that a file is
// being read.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>

#include "scan_engine_tv/engine.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace scan_engine_tv {
inline void PrintTo(const ScanFout& f, std::ostream* os) { *os << f.naam() << "(\"" << f.bericht << "\")"; }
}  // namespace scan_engine_tv

namespace zyl_test {

// Runs `f` on a thread of its own and hands back its result. The thread is
// left to itself, so a test that waits with wait_for fails on a hang instead
// of hanging; `f` must own everything it uses.
template <class F>
auto op_eigen_draad(F f) -> std::future<std::invoke_result_t<F&>> {
    std::promise<std::invoke_result_t<F&>> belofte;
    auto toekomst = belofte.get_future();
    std::thread([belofte = std::move(belofte), f = std::move(f)]() mutable { belofte.set_value(f()); }).detach();
    return toekomst;
}

// Notices the first read of a file by anyone after construction, so that a
// test can act while a document is being hashed.
class LeesWachter {
public:
    explicit LeesWachter(const std::filesystem::path& pad) : fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, pad.c_str(), IN_ACCESS);
    }
    ~LeesWachter() {
        if (fd_ >= 0) ::close(fd_);
    }
    LeesWachter(const LeesWachter&) = delete;
    LeesWachter& operator=(const LeesWachter&) = delete;

    // True once the file has been read; false when `grens` passed first.
    bool wacht(std::chrono::milliseconds grens) const {
        pollfd p{fd_, POLLIN, 0};
        return fd_ >= 0 && ::poll(&p, 1, static_cast<int>(grens.count())) == 1;
    }

private:
    int fd_;
};

}  // namespace zyl_test
