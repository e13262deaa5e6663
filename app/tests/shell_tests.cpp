// The in-process shell: argument taking with its refusal texts, the reply
// channel, blocking work with its failures, and unknown commands.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>

#include "json/record.hpp"
#include "app/shell/in_proces.hpp"

namespace {

using namespace zyl::shell;
using namespace std::chrono_literals;

struct Invoer {
    std::string naam;
};

}  // namespace

template <>
struct zyl::json::RecordInfo<Invoer> {
    static constexpr std::string_view naam = "Invoer";
    static constexpr auto velden = std::tuple{veld("naam", &Invoer::naam)};
};

namespace {

struct Antwoord {
    bool gelukt;
    std::string json;
};

// Calls the shell and waits for the one answer.
Antwoord roep(InProcesShell& shell, std::string commando, std::variant<nlohmann::json, RuweBytes> args) {
    std::promise<Antwoord> belofte;
    auto uitkomst = belofte.get_future();
    shell.roep_aan(std::move(commando), std::move(args),
                   [&belofte](bool gelukt, std::string w) { belofte.set_value({gelukt, std::move(w)}); });
    return uitkomst.get();
}

bool lees_invoer(PaginaAanroep&& a) {
    if (a.commando != "lees") return false;
    auto invoer = neem_pagina_argument(a, "invoer", [](const nlohmann::json& w) {
        return zyl::json::lees_uit_boom<Invoer>(w);
    });
    if (!invoer)
        a.antwoord.fout(invoer.error());
    else
        a.antwoord.antwoord(zyl::shell::AntwoordKanaal::als_json_string(invoer->naam));
    return true;
}

TEST(Shell, TakesThePageArgumentOrRefusesWithItsOwnTexts) {
    InProcesShell shell(std::nullopt, nullptr, lees_invoer);
    auto r = roep(shell, "lees", nlohmann::json{{"invoer", {{"naam", "x"}}}, {"ander", 1}});
    EXPECT_TRUE(r.gelukt);
    EXPECT_EQ(r.json, R"("x")");

    r = roep(shell, "lees", nlohmann::json::object());
    EXPECT_FALSE(r.gelukt);
    EXPECT_EQ(r.json, R"("invalid argument `invoer` for command `lees`: command lees is missing the required key invoer")");

    r = roep(shell, "lees", RuweBytes{"\x01\x02"});
    EXPECT_EQ(r.json, R"("invalid argument `invoer` for command `lees`: expected a value for the key invoer, found raw bytes")");

    r = roep(shell, "lees", nlohmann::json{{"invoer", {{"naam", 3}}}});
    EXPECT_EQ(r.json, R"("invalid argument `invoer` for command `lees`: invalid type: integer `3`, expected a string")");

    r = roep(shell, "Lees", nlohmann::json::object());
    EXPECT_FALSE(r.gelukt);
    EXPECT_EQ(r.json, R"("command Lees not found")");
}

TEST(Shell, StateRegistryHandsOutTheRegisteredObject) {
    StateRegister reg;
    EXPECT_EQ(reg.zoek<int>(), nullptr);
    reg.registreer(std::make_shared<int>(7));
    EXPECT_EQ(*reg.zoek<int>(), 7);
    EXPECT_EQ(reg.zoek<double>(), nullptr);
}

TEST(Shell, AReplyChannelAnswersOnce) {
    int antwoorden = 0;
    AntwoordKanaal kanaal([&](bool, std::string) { ++antwoorden; });
    EXPECT_FALSE(kanaal.is_beantwoord());
    kanaal.antwoord("1");
    kanaal.fout("later");
    EXPECT_TRUE(kanaal.is_beantwoord());
    EXPECT_EQ(antwoorden, 1);
}

TEST(Shell, BlockingWorkResumesTheTaskWithItsResultOrWhatStoppedIt) {
    InProcesRuntime runtime(1, 1);
    std::promise<std::expected<int, std::string>> goed, kapot;
    blokkerend<int>(runtime, [] { return 42; }, [&](auto r) { goed.set_value(r); });
    blokkerend<int>(runtime, []() -> int { throw std::runtime_error("schijf weg"); }, [&](auto r) { kapot.set_value(r); });
    EXPECT_EQ(goed.get_future().get(), 42);
    EXPECT_EQ(kapot.get_future().get(), std::unexpected(std::string("schijf weg")));
}

TEST(Shell, BlockingWorkNotStartedWhenTheRuntimeStopsIsCancelled) {
    InProcesRuntime runtime(1, 1);
    std::latch bezig(1);
    std::promise<void> los;
    auto los_f = los.get_future();
    std::promise<std::expected<int, std::string>> eerste, tweede;
    blokkerend<int>(runtime, [&] { bezig.count_down(); los_f.wait(); return 1; }, [&](auto r) { eerste.set_value(r); });
    blokkerend<int>(runtime, [] { return 2; }, [&](auto r) { tweede.set_value(r); });
    bezig.wait();
    std::thread stopper([&] { runtime.stop(); });
    // The second job is cancelled while the first still runs.
    EXPECT_EQ(tweede.get_future().get(), std::unexpected(std::string("the task was cancelled")));
    los.set_value();
    stopper.join();
    EXPECT_EQ(eerste.get_future().get(), 1);
}

// A job that throws ends alone: the thread that ran it takes the next job.
TEST(Shell, AJobThatThrowsEndsAloneAndThePoolGoesOn) {
    InProcesRuntime runtime(1, 1);
    std::promise<int> taak, werk;
    runtime.start_taak([] { throw std::runtime_error("taak kapot"); });
    runtime.start_taak([&] { taak.set_value(1); });
    runtime.start_blokkerend({[] { throw std::runtime_error("werk kapot"); }, [] {}});
    runtime.start_blokkerend({[&] { werk.set_value(2); }, [] {}});
    auto t = taak.get_future();
    auto w = werk.get_future();
    ASSERT_EQ(t.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(w.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(t.get(), 1);
    EXPECT_EQ(w.get(), 2);
}

}  // namespace
