// The desktop shell on GTK 3 and WebKitGTK: one window with one web view
// showing the embedded page, the page interface `window.shell`, the task
// runtime's pools and the folder picker.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/desktop.hpp"
#include "app/shell/draad_runtime.hpp"
#include "app/shell/shell.hpp"

namespace zyl::shell {

class PaginaPost;

// The resource folder: the folder of the running program joined with a
// relative path fixed at build time (the same in the build tree and in an
// installation).
std::expected<std::filesystem::path, std::string> resourcemap_pad_naast_programma(
    const std::filesystem::path& relatief);

class GtkShell final : public AppBouwer, public AppHandle {
public:
    GtkShell();
    ~GtkShell() override;

    // AppBouwer
    StateRegister& state() override { return register_; }
    void voeg_dialoog_toe() override { dialoog_ = true; }
    void zet_opdracht_verwerker(OpdrachtVerwerker verwerker) override { verwerker_ = std::move(verwerker); }
    void zet_opstartstap(Opstartstap stap) override { opstartstap_ = std::move(stap); }
    std::expected<void, std::string> draai(ShellConfiguratie configuratie) override;

    // AppHandle
    std::expected<std::filesystem::path, std::string> resourcemap_pad() const override;
    void emit(std::string_view naam, std::string payload_json) override;

    // A message from the page's `window.shell` (JSON text, read as in
    // pagina_bericht.hpp); answered once through its id. Main thread.
    void ontvang_bericht(const std::string& bericht);
    // The embedded file served at `pad`; nullptr when there is none.
    const IngebedBestand* zoek_bestand(std::string_view pad) const;

private:
    void roep_aan(long long id, std::string commando, std::variant<nlohmann::json, RuweBytes> argumenten);
    void open_dialoog(long long id, const nlohmann::json& opties);

    StateRegister register_;
    std::unique_ptr<DraadRuntime> runtime_;
    OpdrachtVerwerker verwerker_;
    Opstartstap opstartstap_;
    bool dialoog_ = false;
    ShellConfiguratie configuratie_;
    std::shared_ptr<PaginaPost> post_;
    void* venster_ = nullptr;  // GtkWindow*
};

}  // namespace zyl::shell
