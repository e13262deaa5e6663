// The in-process shell: argument taking with its refusal texts, the reply
// channel, blocking work with its failures, and unknown commands; the
// messages of the page interface as the desktop shell reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <new>
#include <stdexcept>
#include <thread>

#include "json/record.hpp"
#include "app/shell/in_proces.hpp"
#include "shell/pagina_bericht.hpp"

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

// A handler that throws instead of answering has its call answered by the
// shell, once, and the shell serves the calls after it.
TEST(Shell, AHandlerThatThrowsHasItsCallAnsweredOnce) {
    InProcesShell shell(std::nullopt, nullptr, [](PaginaAanroep&& a) -> bool {
        if (a.commando == "gooi") throw std::bad_alloc();
        if (a.commando == "antwoord_en_gooi") {
            a.antwoord.antwoord("1");
            throw std::runtime_error("daarna");
        }
        if (a.commando == "gooi_iets") throw 7;
        return lees_invoer(std::move(a));
    });
    auto r = roep(shell, "gooi", nlohmann::json::object());
    EXPECT_FALSE(r.gelukt);
    EXPECT_EQ(r.json, R"("the handler of command gooi failed: std::bad_alloc")");
    EXPECT_EQ(roep(shell, "gooi_iets", nlohmann::json::object()).json,
              R"("the handler of command gooi_iets failed: unknown exception")");

    std::vector<std::string> antwoorden;
    shell.roep_aan("antwoord_en_gooi", nlohmann::json::object(),
                   [&](bool, std::string json) { antwoorden.push_back(std::move(json)); });
    EXPECT_EQ(antwoorden, std::vector<std::string>{"1"});

    EXPECT_EQ(roep(shell, "lees", nlohmann::json{{"invoer", {{"naam", "x"}}}}).json, R"("x")");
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
    DraadRuntime runtime(1, 1);
    std::promise<std::expected<int, std::string>> goed, kapot;
    blokkerend<int>(runtime, [] { return 42; }, [&](auto r) { goed.set_value(r); });
    blokkerend<int>(runtime, []() -> int { throw std::runtime_error("schijf weg"); }, [&](auto r) { kapot.set_value(r); });
    EXPECT_EQ(goed.get_future().get(), 42);
    EXPECT_EQ(kapot.get_future().get(), std::unexpected(std::string("schijf weg")));
}

TEST(Shell, BlockingWorkNotStartedWhenTheRuntimeStopsIsCancelled) {
    DraadRuntime runtime(1, 1);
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

// stop() ends the whole runtime: the tasks still queued run to their end,
// and work that they hand to the blocking pool then is cancelled by that
// pool, stopped but still there. Once stop() returns nothing of the runtime
// runs, so what its tasks use may go.
TEST(Shell, StopRunsTheQueuedTasksAndCancelsTheBlockingWorkTheyStart) {
    DraadRuntime runtime(1, 1);
    std::latch bezig(1);
    std::promise<void> los;
    std::shared_future<void> los_f = los.get_future().share();
    std::promise<std::expected<int, std::string>> werk;
    auto werk_f = werk.get_future();
    runtime.start_taak([&bezig, los_f] {
        bezig.count_down();
        los_f.wait();
    });
    runtime.start_taak([&runtime, &werk] {
        blokkerend<int>(runtime, [] { return 1; }, [&werk](auto r) { werk.set_value(r); });
    });
    bezig.wait();
    auto gestopt = std::async(std::launch::async, [&runtime] { runtime.stop(); });
    // Once the blocking pool refuses work, stop() has come to the tasks.
    std::atomic<bool> geweigerd{false};
    while (!geweigerd) {
        runtime.start_blokkerend({[] {}, [&geweigerd] { geweigerd = true; }});
        std::this_thread::yield();
    }
    EXPECT_EQ(gestopt.wait_for(50ms), std::future_status::timeout);  // the first task still runs
    los.set_value();
    gestopt.get();
    ASSERT_EQ(werk_f.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(werk_f.get(), std::unexpected(std::string("the task was cancelled")));
}

// A job that throws ends alone: the thread that ran it takes the next job.
TEST(Shell, AJobThatThrowsEndsAloneAndThePoolGoesOn) {
    DraadRuntime runtime(1, 1);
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

// --- page messages

std::string weigering(const std::optional<PaginaBericht>& bericht) {
    if (!bericht) return "no answer";
    const auto* w = std::get_if<PaginaBericht::Weigering>(&bericht->inhoud);
    return w ? w->tekst : "not refused";
}

TEST(PaginaBericht, ACallCarriesItsNameAndItsArgumentObjectOrRawBytes) {
    auto b = lees_pagina_bericht(
        R"({"soort":"invoke","id":7,"commando":"lees","argumenten":"{\"invoer\":{\"naam\":\"\u00e9\"},\"n\":-1}"})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, 7);
    auto* a = std::get_if<PaginaBericht::Aanroep>(&b->inhoud);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->commando, "lees");
    EXPECT_EQ(std::get<nlohmann::json>(a->argumenten), (nlohmann::json{{"invoer", {{"naam", "\u00e9"}}}, {"n", -1}}));

    // JSON.stringify leaves out an argument object it cannot write (a function).
    b = lees_pagina_bericht(R"({"soort":"invoke","id":8,"commando":"stop_scan"})");
    ASSERT_TRUE(b);
    EXPECT_EQ(std::get<nlohmann::json>(std::get<PaginaBericht::Aanroep>(b->inhoud).argumenten),
              nlohmann::json::object());

    b = lees_pagina_bericht(R"({"soort":"invoke","id":9,"commando":"lees","ruw":[0,1,255]})");
    ASSERT_TRUE(b);
    EXPECT_EQ(std::get<RuweBytes>(std::get<PaginaBericht::Aanroep>(b->inhoud).argumenten).bytes,
              std::string("\x00\x01\xff", 3));

    b = lees_pagina_bericht(R"({"soort":"dialoog","id":10,"opties":"{\"directory\":true}"})");
    ASSERT_TRUE(b);
    EXPECT_EQ(std::get<PaginaBericht::Dialoog>(b->inhoud).opties, (nlohmann::json{{"directory", true}}));
}

// An argument object that cannot be read refuses the call, naming the member
// in which the reader stopped, with the reader's message and position.
TEST(PaginaBericht, AnArgumentObjectThatCannotBeReadRefusesTheCall) {
    const std::string diep = R"({"invoer":)" + std::string(130, '[') + std::string(130, ']') + "}";
    const std::pair<std::string, std::string> gevallen[] = {
        {R"({"invoer":"\ud800"})",
         "invalid argument `invoer` for command `c`: unexpected end of hex escape at line 1 column 18"},
        {R"({"invoer":{"invoercontract":{"naam":"\udc00"}}})",
         "invalid argument `invoer` for command `c`: lone leading surrogate in hex escape at line 1 column 43"},
        {R"({"a":1,"b":"\ud800"})", "invalid argument `b` for command `c`: unexpected end of hex escape at line 1 column 19"},
        {diep, "invalid argument `invoer` for command `c`: recursion limit exceeded at line 1 column 137"},
        // Outside every member's value: the argument object as a whole.
        {R"("\ud800")", "invalid argument `argumenten` for command `c`: unexpected end of hex escape at line 1 column 8"},
        {R"({"\ud800x":1})",
         "invalid argument `argumenten` for command `c`: unexpected end of hex escape at line 1 column 9"},
        {R"({"a":1)", "invalid argument `argumenten` for command `c`: EOF while parsing an object at line 1 column 6"},
    };
    for (const auto& [tekst, verwacht] : gevallen) {
        SCOPED_TRACE(tekst);
        EXPECT_EQ(lees_argumenten("c", tekst), std::unexpected(verwacht));
        const nlohmann::json bericht{{"soort", "invoke"}, {"id", 3}, {"commando", "c"}, {"argumenten", tekst}};
        const auto b = lees_pagina_bericht(bericht.dump());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->id, 3);
        EXPECT_EQ(weigering(b), verwacht);
    }
}

// Every message with an integer id is answered: either it is carried out,
// or it is refused through that id. Only one without such an id is not.
TEST(PaginaBericht, EveryMessageWithAnIdGetsAnAnswer) {
    const std::pair<std::string, std::string> geweigerd[] = {
        {R"({"id":1})", "the page message has no valid `soort`"},
        {R"({"id":1,"soort":"invoke"})", "the page message has no valid `commando`"},
        {R"({"id":1,"soort":"invoke","commando":5})", "the page message has no valid `commando`"},
        {R"({"id":1,"soort":"invoke","commando":"c","argumenten":{}})", "the page message has no valid `argumenten`"},
        {R"({"id":1,"soort":"invoke","commando":"c","ruw":[1,256]})", "the page message has no valid `ruw`"},
        {R"({"id":1,"soort":"dialoog","opties":"{\"title\":\"\\ud800\"}"})",
         "invalid dialog options: unexpected end of hex escape at line 1 column 17"},
        {R"({"id":1,"soort":"venster"})", "unknown page message kind `venster`"},
    };
    for (const auto& [tekst, verwacht] : geweigerd) {
        SCOPED_TRACE(tekst);
        const auto b = lees_pagina_bericht(tekst);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->id, 1);
        EXPECT_EQ(weigering(b), verwacht);
    }
    for (const char* zonder_id : {"", "[1]", R"({"soort":"invoke","commando":"c"})", R"({"id":"1","soort":"invoke"})",
                                  R"({"id":1.5,"soort":"invoke"})", R"({"id":1,"soort":"invoke")",
                                  R"({"id":18446744073709551615,"soort":"invoke"})"}) {
        SCOPED_TRACE(zonder_id);
        EXPECT_FALSE(lees_pagina_bericht(zonder_id));
    }
}

}  // namespace
