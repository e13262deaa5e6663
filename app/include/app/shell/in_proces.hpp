// The in-process implementation of the shell layer: plain threads, no
// window. The tests and the probe drive the commands through it as the page
// would.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/shell.hpp"

namespace zyl::shell {

// A fixed set of threads taking jobs from one queue. An exception that
// leaves a job ends that job only.
class Werkpool {
public:
    struct Taak {
        std::move_only_function<void()> voer_uit;
        std::move_only_function<void()> annuleer;  // may be empty
    };

    explicit Werkpool(unsigned draden);
    ~Werkpool();  // runs what is queued, then joins

    void plaats(Taak taak);
    // Cancels every job still queued (calls its annuleer), lets the running
    // ones finish and joins the threads. Jobs placed afterwards are cancelled
    // at once.
    void stop_en_annuleer();

private:
    void werk();

    std::mutex mutex_;
    std::condition_variable wakker_;
    std::deque<Taak> wachtrij_;
    bool stoppen_ = false;
    std::vector<std::thread> draden_;
};

class InProcesRuntime final : public TaakRuntime {
public:
    InProcesRuntime(unsigned taak_draden = 2, unsigned blokkerende_draden = 4);
    ~InProcesRuntime() override;

    void start_taak(std::move_only_function<void()> taak) override;
    void start_blokkerend(BlokkerendWerk werk) override;

    // Cancels blocking work not yet started and waits for the rest, then
    // lets the tasks finish.
    void stop();

private:
    Werkpool taken_;
    Werkpool blokkerend_;
};

class InProcesApp final : public AppHandle {
public:
    using EventOntvanger = std::function<void(const std::string& naam, const std::string& payload_json)>;

    // Without a resource folder, resource_map() fails with `ontbreekt`.
    InProcesApp(std::optional<std::filesystem::path> resource_map, EventOntvanger ontvanger,
                std::string ontbreekt = std::string(teksten::shell::geen_resource_map));

    std::expected<std::filesystem::path, std::string> resource_map() const override;
    void emit(std::string_view naam, std::string payload_json) override;

private:
    std::optional<std::filesystem::path> resource_map_;
    EventOntvanger ontvanger_;
    std::string ontbreekt_;
};

// A whole in-process shell: application handle, state registry and runtime,
// handing page calls to the installed handler. A call the handler does not
// handle is answered with the shell's not-found refusal.
class InProcesShell {
public:
    InProcesShell(std::optional<std::filesystem::path> resource_map, InProcesApp::EventOntvanger events,
                  OpdrachtVerwerker verwerker);
    ~InProcesShell();

    StateRegister& state() { return register_; }
    InProcesApp& app() { return app_; }
    InProcesRuntime& runtime() { return runtime_; }

    void roep_aan(std::string commando, std::variant<nlohmann::json, RuweBytes> argumenten,
                  AntwoordKanaal::Ontvanger ontvanger);

private:
    InProcesApp app_;
    StateRegister register_;
    InProcesRuntime runtime_;
    OpdrachtVerwerker verwerker_;
};

}  // namespace zyl::shell
