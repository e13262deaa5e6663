// The running program: its folder, its standard error, and threads with a
// stack of a chosen size.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/draad.hpp"
#include "platform/proces.hpp"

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
