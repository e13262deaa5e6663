// The running program: its folder, its standard error, and threads with a
// stack of a chosen size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/draad.hpp"
#include "platform/proces.hpp"
#include "test_support/omgeving.hpp"

namespace {

TEST(Programmamap, IsTheFolderOfTheRunningProgram) {
    const auto map = zyl::platform::programmamap();
    ASSERT_TRUE(map) << map.error().tekst;
    EXPECT_EQ(std::filesystem::weakly_canonical(*map), std::filesystem::weakly_canonical(ZYL_TEST_PROGRAMMAMAP));
}

// Standard error on a pipe: the line arrives whole; with nobody reading, and
// with standard error closed, the write fails quietly and the process lives.
TEST(Standaardfout, OneLineInOneWriteAndABrokenPipeDoesNotEndTheProcess) {
    const int oud = ::dup(STDERR_FILENO);
    int pijp[2];
    ASSERT_EQ(::pipe(pijp), 0);
    ::dup2(pijp[1], STDERR_FILENO);
    ::close(pijp[1]);
    const std::string regel = "ZYL-METRICS: " + std::string(3000, 'x') + "\n";
    zyl::platform::schrijf_standaardfout(regel);
    std::string gelezen(regel.size() + 10, '\0');
    const ssize_t n = ::read(pijp[0], gelezen.data(), gelezen.size());
    gelezen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);

    ::close(pijp[0]);  // nobody reads any more
    zyl::platform::schrijf_standaardfout("niemand leest dit\n");
    sigset_t wachtend;
    sigpending(&wachtend);
    const bool pijp_signaal = sigismember(&wachtend, SIGPIPE) == 1;
    ::close(STDERR_FILENO);
    zyl::platform::schrijf_standaardfout("geen standaardfout\n");
    ::dup2(oud, STDERR_FILENO);
    ::close(oud);
    EXPECT_EQ(gelezen, regel);
    EXPECT_FALSE(pijp_signaal) << "the write left a SIGPIPE waiting";
}

// Started with descriptors 0, 1 or 2 closed, the program's next files would
// get them, and a note for standard error would land in one of them. Each
// closed one is opened on /dev/null (0 for reading, 1 and 2 for writing);
// an open one is left as it is. Checked in a child process, whose
// descriptors may be closed freely; its exit status names what is wrong.
TEST(Standaardkanalen, AClosedOneIsOpenedOnDevNullAndAnOpenOneIsLeftAlone) {
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    int pijp[2];
    ASSERT_EQ(::pipe(pijp), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::dup2(pijp[1], STDOUT_FILENO);
        ::close(pijp[0]);
        ::close(pijp[1]);
        ::close(STDIN_FILENO);
        ::close(STDERR_FILENO);
        zyl::platform::open_gesloten_standaardkanalen();
        int fout = 0;
        const auto is_null = [&](int fd, int toegang) {
            struct stat s {};
            return ::fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == null.st_rdev &&
                   (::fcntl(fd, F_GETFL) & O_ACCMODE) == toegang;
        };
        if (!is_null(STDIN_FILENO, O_RDONLY)) fout |= 1;
        if (!is_null(STDERR_FILENO, O_WRONLY)) fout |= 4;
        struct stat uit {};
        if (::fstat(STDOUT_FILENO, &uit) != 0 || !S_ISFIFO(uit.st_mode)) fout |= 2;
        const int volgende = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (volgende <= STDERR_FILENO) fout |= 8;
        ::_exit(fout);
    }
    ::close(pijp[0]);
    ::close(pijp[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: descriptor 0, 2: descriptor 1, 4: descriptor 2, 8: the next file";
}

// The clock read as seconds and nanoseconds is the system's clock.
TEST(UtcNu, IsTheSystemClockInSecondsAndNanoseconds) {
    const std::time_t voor = std::time(nullptr);
    const auto nu = zyl::platform::utc_nu();
    const std::time_t na = std::time(nullptr);
    EXPECT_GE(nu.seconden, voor);
    EXPECT_LE(nu.seconden, na);
    EXPECT_LT(nu.nanoseconden, 1'000'000'000u);
}

// Moments past 2262-04-11, where a count of nanoseconds since 1970 ends, are
// converted as any other: the year 9999 is 9999, not a year of the 1600s.
TEST(LokaleTijd, HoldsYearsPastTheEndOfNanosecondCounts) {
    using namespace std::chrono;
    const zyl_test::Tijdzone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct {
        sys_seconds moment;
        int jaar, maand, dag, uur;
        long offset;
    } gevallen[] = {
        {sys_days{year{2026} / 3 / 5} + 13h, 2026, 3, 5, 14, 3600},
        {sys_days{year{2262} / 4 / 12}, 2262, 4, 12, 2, 7200},
        {sys_days{year{9999} / 12 / 31} + 22h, 9999, 12, 31, 23, 3600},
    };
    for (const auto& g : gevallen) {
        const auto t = zyl::platform::lokale_tijd(g.moment);
        EXPECT_EQ((std::vector<long>{t.jaar, t.maand, t.dag, t.uur, t.utc_offset_seconden}),
                  (std::vector<long>{g.jaar, g.maand, g.dag, g.uur, g.offset}));
    }
}

// HOME when it is set and not empty, else the user database's home folder
// of the process's user.
TEST(Thuismap, IsHomeElseTheUserDatabasesFolder) {
    const passwd* gebruiker = ::getpwuid(::geteuid());
    const std::optional<std::filesystem::path> database =
        gebruiker && gebruiker->pw_dir && *gebruiker->pw_dir ? std::optional(std::filesystem::path(gebruiker->pw_dir))
                                                             : std::nullopt;
    zyl_test::Omgevingsvariabele home("HOME", "/ergens/thuis");
    EXPECT_EQ(zyl::platform::thuismap(), std::filesystem::path("/ergens/thuis"));
    home.zet("");
    EXPECT_EQ(zyl::platform::thuismap(), database);
    home.zet(std::nullopt);
    EXPECT_EQ(zyl::platform::thuismap(), database);
}

// The stack is the size asked for, the name is set, and the work has run
// when wacht returns (or the Draad is gone).
TEST(Draad, RunsTheWorkOnAThreadWithTheStackAndNameAskedFor) {
    std::size_t stapel = 0;
    std::string naam;
    std::thread::id id;
    auto draad = zyl::platform::Draad::start(8 * 1024 * 1024, "zyl-proef", [&] {
        pthread_attr_t a;
        if (pthread_getattr_np(pthread_self(), &a) == 0) {
            pthread_attr_getstacksize(&a, &stapel);
            pthread_attr_destroy(&a);
        }
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        naam = buf;
        id = std::this_thread::get_id();
    });
    ASSERT_TRUE(draad) << draad.error().tekst;
    EXPECT_TRUE(draad->wacht());
    EXPECT_FALSE(draad->wacht()) << "waited for twice";
    EXPECT_EQ(stapel, 8u * 1024 * 1024);
    EXPECT_EQ(naam, "zyl-proef");
    EXPECT_NE(id, std::this_thread::get_id());

    std::atomic<bool> gedaan = false;
    {
        auto d = zyl::platform::Draad::start(1024 * 1024, "zyl-nog-een-hele-lange-naam", [&] { gedaan = true; });
        ASSERT_TRUE(d) << d.error().tekst;
    }
    EXPECT_TRUE(gedaan) << "the Draad ended without waiting for its thread";
}

TEST(Draad, AStackTheSystemRefusesIsTheSystemError) {
    bool gedraaid = false;
    const auto d = zyl::platform::Draad::start(1, "zyl-proef", [&] { gedraaid = true; });
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error(), (zyl::platform::OsFout{EINVAL, "Invalid argument (os error 22)"}));
    EXPECT_FALSE(gedraaid);
}

}  // namespace
