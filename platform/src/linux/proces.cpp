// The running program on Linux: /proc/self/exe, HOME and getpwuid_r,
// standard error, clock_gettime, localtime_r.
#include "platform/proces.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

namespace zyl::platform {

std::expected<std::filesystem::path, BestandsFout> programmamap() {
    std::error_code fout;
    const std::filesystem::path programma = std::filesystem::read_symlink("/proc/self/exe", fout);
    if (fout) return std::unexpected(BestandsFout::van(fout.value()));
    return programma.parent_path();
}

std::optional<std::filesystem::path> thuismap() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    std::vector<char> buffer(1024);
    for (;;) {
        passwd invoer{};
        passwd* gevonden = nullptr;
        const int fout = ::getpwuid_r(::geteuid(), &invoer, buffer.data(), buffer.size(), &gevonden);
        if (fout == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (fout != 0 || !gevonden || !gevonden->pw_dir || !*gevonden->pw_dir) return std::nullopt;
        return std::filesystem::path(gevonden->pw_dir);
    }
}

void open_gesloten_standaardkanalen() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower ones are open by now, so the lowest free descriptor,
        // which open takes, is this one.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) return;
    }
}

void schrijf_standaardfout(std::string_view regel) {
    // Standard error may be a pipe nobody reads; the write must then fail
    // with EPIPE instead of ending the process with SIGPIPE. The signal is
    // held back on this thread only, and one that this write raised is
    // taken away again.
    sigset_t pijp;
    sigset_t oud;
    sigset_t al_wachtend;
    sigemptyset(&pijp);
    sigaddset(&pijp, SIGPIPE);
    sigpending(&al_wachtend);
    const bool was_wachtend = sigismember(&al_wachtend, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pijp, &oud);
    const ssize_t geschreven = ::write(STDERR_FILENO, regel.data(), regel.size());
    if (geschreven < 0 && errno == EPIPE && !was_wachtend) {
        const timespec niet_wachten{0, 0};
        sigtimedwait(&pijp, nullptr, &niet_wachten);  // drop the SIGPIPE this write raised
    }
    pthread_sigmask(SIG_SETMASK, &oud, nullptr);
}

UtcTijd utc_nu() {
    timespec nu{};
    ::clock_gettime(CLOCK_REALTIME, &nu);
    return {static_cast<std::int64_t>(nu.tv_sec), static_cast<std::uint32_t>(nu.tv_nsec)};
}

LokaleTijd lokale_tijd(std::chrono::sys_seconds moment) {
    // The seconds themselves: system_clock::to_time_t would take them through
    // the clock's nanoseconds, which end in 2262.
    const auto t = static_cast<std::time_t>(moment.time_since_epoch().count());
    std::tm lokaal{};
    if (!localtime_r(&t, &lokaal)) return {1900, 1, 0, 0, 0, 0, 0};
    return {lokaal.tm_year + 1900, lokaal.tm_mon + 1, lokaal.tm_mday, lokaal.tm_hour,
            lokaal.tm_min,         lokaal.tm_sec,     lokaal.tm_gmtoff};
}

}  // namespace zyl::platform
