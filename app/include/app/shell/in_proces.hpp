// The in-process implementation of the shell layer: no window, the task
// runtime on plain threads. The tests, the probe and the fuzz targets drive
// the commands through it as the page would.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/shell/draad_runtime.hpp"
#include "app/shell/shell.hpp"

namespace zyl::shell {

class InProcesApp final : public AppHandle {
public:
    using EventOntvanger = std::function<void(const std::string& naam, const std::string& payload_json)>;

    // Without a resource folder, resourcemap_pad() fails with `ontbreekt`.
    InProcesApp(std::optional<std::filesystem::path> resourcemap_pad, EventOntvanger ontvanger,
                std::string ontbreekt = std::string(teksten::shell::geen_resource_map));

    std::expected<std::filesystem::path, std::string> resourcemap_pad() const override;
    void emit(std::string_view naam, std::string payload_json) override;

private:
    std::optional<std::filesystem::path> resourcemap_pad_;
    EventOntvanger ontvanger_;
    std::string ontbreekt_;
};

// A whole in-process shell: application handle, state registry and runtime,
// handing page calls to the installed handler. A call the handler does not
// handle is answered with the shell's not-found refusal.
class InProcesShell {
public:
    InProcesShell(std::optional<std::filesystem::path> resourcemap_pad, InProcesApp::EventOntvanger events,
                  OpdrachtVerwerker verwerker);
    ~InProcesShell();

    StateRegister& state() { return register_; }
    InProcesApp& app() { return app_; }
    DraadRuntime& runtime() { return runtime_; }

    void roep_aan(std::string commando, std::variant<nlohmann::json, RuweBytes> argumenten,
                  AntwoordKanaal::Ontvanger ontvanger);

private:
    InProcesApp app_;
    StateRegister register_;
    DraadRuntime runtime_;
    OpdrachtVerwerker verwerker_;
};

}  // namespace zyl::shell
