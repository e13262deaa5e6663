// Start-up with a builder of the test's own: what is registered, the
// configuration and its thread, and the three ways start-up fails (exit code
// 101 with the message on standard error).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "app/lib.hpp"
#include "app/shell/in_proces.hpp"
#include "app/state.hpp"

namespace {

using namespace zyl::app;
namespace shell = zyl::shell;

// The configuration test expects this page as the single file `/index.html`, pointing at these
// same bytes and carrying the stated length 100 rather than the array's size 3.
const std::array<unsigned char, 3> pagina{1, 2, 3};
// The configuration test expects these 4096 bytes as the window icon, by size.
const std::array<unsigned char, 4096> icoon{};
const IngebeddeInhoud inhoud{pagina, 100, icoon};

// Ends the death-test child with exit code 3 and the reason when a check fails.
void eis(bool goed, const char* wat) {
    if (goed) return;
    // A failed check exits with code 3 and writes its reason to standard error. That breaks both
    // the code-0, empty-stderr expectation and the code-101 ones. `::_exit` ends the child at
    // once, without running static destructors.
    std::fprintf(stderr, "niet voldaan: %s\n", wat);
    ::_exit(3);
}

// Stands in for the real builder and records what `start_applicatie` registers. Its `draai` hands
// itself and the finished configuration to `bij_draaien`, so each test decides what running means
// and can inspect the register, dialog flag, dispatcher and setup step at that point.
class ProefBouwer final : public shell::AppBouwer {
public:
    // Must be set before `start_applicatie` reaches `draai`; calling an empty `std::function`
    // throws `std::bad_function_call`.
    std::function<std::expected<void, std::string>(ProefBouwer&, shell::ShellConfiguratie)> bij_draaien;
    shell::StateRegister register_;
    bool dialoog = false;
    shell::OpdrachtVerwerker verwerker;
    shell::Opstartstap opstartstap;

    // Whatever `start_applicatie` registers lands in `register_`, so a session placed here
    // beforehand meets the start-up's own registration.
    shell::StateRegister& state() override { return register_; }
    void voeg_dialoog_toe() override { dialoog = true; }
    void zet_opdracht_verwerker(shell::OpdrachtVerwerker v) override { verwerker = std::move(v); }
    void zet_opstartstap(shell::Opstartstap s) override { opstartstap = std::move(s); }
    std::expected<void, std::string> draai(shell::ShellConfiguratie c) override { return bij_draaien(*this, std::move(c)); }
};

// Runs only in the death-test child. The matching test requires this process to end with code 0
// and nothing on standard error, so every check below must hold.
[[noreturn]] void start_RegistersTheSessionTheDialogTheDispatcherAndTheSetupStepThenRuns() {
    ProefBouwer bouwer;
    const std::thread::id hoofd = std::this_thread::get_id();
    // These are static so the hook, the configuration thread and `bij_draaien` can share them
    // without captures. The hook and its thread set them, and `draai` reads them afterwards.
    static std::size_t stapel = 0;
    static bool eigen_draad = false;
    static bool elders_gebouwd = false;
    OpstartHaken haken;
    haken.maak_draad = [hoofd](std::size_t s, std::string_view naam, std::function<void()> werk) {
        stapel = s;
        eigen_draad = hoofd != std::this_thread::get_id();  // still the main thread here
        // Forwards to the real thread start with the same stack size and name. It wraps the work
        // so that, before building, it records whether it runs off the main thread.
        return zyl::platform::Draad::start(s, naam, [hoofd, werk = std::move(werk)] {
            elders_gebouwd = hoofd != std::this_thread::get_id();
            werk();
        });
    };
    // The in-process app handed to the setup step, created with no resource folder and no event
    // callback.
    static shell::InProcesApp app(std::nullopt, nullptr);
    bouwer.bij_draaien = [&](ProefBouwer& b, shell::ShellConfiguratie c) -> std::expected<void, std::string> {
        // The requested stack must be exactly 8u * 1024 * 1024 = 8388608 bytes.
        eis(stapel == 8u * 1024 * 1024, "a configuration thread with an 8 MiB stack");
        eis(!eigen_draad, "the thread is created from the main thread");
        eis(elders_gebouwd, "the configuration is built on that thread");
        eis(c.vensters.size() == 1 && c.vensters[0].label == "main", "the window main");
        auto sessie = b.register_.zoek<ScanSessie>();
        eis(sessie != nullptr, "a registered session");
        // A fresh session has its stop flag unset and no rule results stored.
        eis(!sessie->stop_gevraagd.is_ingedrukt() && !sessie->regel_resultaten.lees()->has_value(),
            "the session in its initial state");
        eis(b.dialoog, "the dialog facility");
        // The setup step must be present and must succeed when given the in-process app.
        eis(b.opstartstap && b.opstartstap(app).has_value(), "the setup step succeeds");
        // Only the register is given; `stop_scan`'s effect is then checked on the session held in
        // that register.
        shell::ShellContext context{nullptr, &b.register_, nullptr};
        std::string antwoord;
        // The dispatcher returns whether it handled the name, and it answers through the channel
        // with a success flag and JSON text. A success with `null` therefore reads "OK null".
        eis(b.verwerker(shell::PaginaAanroep{"stop_scan", nlohmann::json::object(),
                                             shell::AntwoordKanaal([&](bool g, std::string j) {
                                                 antwoord = (g ? "OK " : "ERR ") + j;
                                             }),
                                             context}),
            "the dispatcher handles stop_scan");
        eis(antwoord == "OK null" && sessie->stop_gevraagd.is_ingedrukt(), "stop_scan answered null and set the flag");
        // An unknown name makes the dispatcher return false; its channel is never inspected.
        eis(!b.verwerker(shell::PaginaAanroep{"onbekend", nlohmann::json::object(),
                                              shell::AntwoordKanaal([](bool, std::string) {}), context}),
            "an unknown name is not handled");
        // Success from `draai` is what lets start-up end with code 0.
        return {};
    };
    // Only this test passes hooks; the others use the two-argument form.
    start_applicatie(bouwer, inhoud, haken);
}

// The thread hook fails with `EAGAIN`, and `bij_draaien` would succeed. So the expected exit 101,
// with that OS error's text and number, comes from the thread failure alone.
[[noreturn]] void start_TheConfigurationThreadThatCannotBeCreatedEndsWith101() {
    ProefBouwer bouwer;
    bouwer.bij_draaien = [](ProefBouwer&, shell::ShellConfiguratie) -> std::expected<void, std::string> {
        return {};
    };
    OpstartHaken haken;
    haken.maak_draad = [](std::size_t, std::string_view, std::function<void()>) {
        return std::expected<zyl::platform::Draad, zyl::platform::OsFout>(
            std::unexpect, zyl::platform::OsFout::van(EAGAIN));
    };
    start_applicatie(bouwer, inhoud, haken);
}

// An empty page with length 0 makes building the configuration fail. A call to `draai` would exit
// with 3, so exit 101 shows start-up stops before running.
[[noreturn]] void start_AConfigurationThatFailsToBuildEndsWith101() {
    ProefBouwer bouwer;
    bouwer.bij_draaien = [](ProefBouwer&, shell::ShellConfiguratie) -> std::expected<void, std::string> {
        eis(false, "the application does not run");
        return {};
    };
    start_applicatie(bouwer, IngebeddeInhoud{{}, 0, icoon});
}

// The error text returned by `draai` appears verbatim at the end of the fatal message.
[[noreturn]] void start_AnApplicationThatCannotRunEndsWith101() {
    ProefBouwer bouwer;
    bouwer.bij_draaien = [](ProefBouwer&, shell::ShellConfiguratie) -> std::expected<void, std::string> {
        return std::unexpected(std::string("failed to initialize GTK: no display"));
    };
    start_applicatie(bouwer, inhoud);
}

// A session registered beforehand makes start-up's own registration refused; the message names the
// type, and `draai` is never reached.
[[noreturn]] void start_ASecondSessionIsRefusedAndStopsTheStartUp() {
    ProefBouwer bouwer;
    bouwer.register_.registreer(std::make_shared<ScanSessie>());
    bouwer.bij_draaien = [](ProefBouwer&, shell::ShellConfiguratie) -> std::expected<void, std::string> {
        eis(false, "the application does not run");
        return {};
    };
    start_applicatie(bouwer, inhoud);
}

class Opstart : public ::testing::Test {
protected:
    // The threadsafe style runs each death test in a freshly started copy of the test binary,
    // which suits children that create threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Opstart, TheConfigurationIsTheOneWindowMainShowingTheEmbeddedPage) {
    // Builds the configuration directly, without threads or a builder.
    auto c = bouw_configuratie(inhoud);
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_EQ(c->product_naam, "Morvane ZYL Triveld");
    EXPECT_EQ(c->versie, "0.1.0");
    EXPECT_EQ(c->frontend_map, "../ui");
    EXPECT_EQ(c->bundel_iconen, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico"}));
    EXPECT_EQ(c->venster_icoon_rgba.size(), 4096u);
    ASSERT_EQ(c->bestanden.size(), 1u);
    EXPECT_EQ(c->bestanden[0].sleutel, "/index.html");
    // Pointer equality: the file entry refers to the embedded page bytes themselves.
    EXPECT_EQ(c->bestanden[0].brotli.data(), pagina.data());
    EXPECT_EQ(c->bestanden[0].lengte, 100u);
    ASSERT_EQ(c->vensters.size(), 1u);
    const auto& v = c->vensters[0];
    EXPECT_EQ(v.label, "main");
    EXPECT_EQ(v.inhoud, "index.html");
    EXPECT_EQ(v.titel, "Morvane ZYL Triveld");
    EXPECT_EQ(v.breedte, 1200);
    EXPECT_EQ(v.hoogte, 800);
    EXPECT_TRUE(v.aanpasbaar);
    EXPECT_TRUE(v.gedecoreerd);
    EXPECT_FALSE(v.gecentreerd);
    EXPECT_TRUE(v.bestanden_neerzetten);
}

TEST_F(Opstart, RegistersTheSessionTheDialogTheDispatcherAndTheSetupStepThenRuns) {
    // "^$" demands an empty standard error, so a failed check reports even if its exit code
    // somehow matched.
    EXPECT_EXIT(start_RegistersTheSessionTheDialogTheDispatcherAndTheSetupStepThenRuns(), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(Opstart, TheConfigurationThreadThatCannotBeCreatedEndsWith101) {
    EXPECT_EXIT(start_TheConfigurationThreadThatCannotBeCreatedEndsWith101(), ::testing::ExitedWithCode(101),
        "^fatal error on the main thread: unable to create thread with 8MiB stack: Resource temporarily "
        "unavailable \\(os error 11\\)\n$");
}

TEST_F(Opstart, AConfigurationThatFailsToBuildEndsWith101) {
    EXPECT_EXIT(start_AConfigurationThatFailsToBuildEndsWith101(), ::testing::ExitedWithCode(101),
        "^building the generated configuration of the desktop shell failed during creation\n$");
}

TEST_F(Opstart, AnApplicationThatCannotRunEndsWith101) {
    EXPECT_EXIT(start_AnApplicationThatCannotRunEndsWith101(), ::testing::ExitedWithCode(101),
        "^fatal error on the main thread: error while running the desktop application \\(GTK shell\\): failed to "
        "initialize GTK: no display\n$");
}

TEST_F(Opstart, ASecondSessionIsRefusedAndStopsTheStartUp) {
    EXPECT_EXIT(start_ASecondSessionIsRefusedAndStopsTheStartUp(), ::testing::ExitedWithCode(101),
        "^fatal error on the main thread: a state object of type ScanSessie is already registered\n$");
}

}  // namespace
