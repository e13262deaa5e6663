#include "app/shell/in_proces.hpp"

namespace zyl::shell {

Werkpool::Werkpool(unsigned draden) {
    for (unsigned i = 0; i < draden; ++i) draden_.emplace_back([this] { werk(); });
}

Werkpool::~Werkpool() {
    {
        std::lock_guard slot(mutex_);
        stoppen_ = true;
    }
    wakker_.notify_all();
    for (auto& d : draden_)
        if (d.joinable()) d.join();
    // Jobs placed while the last ones ran.
    for (auto& t : wachtrij_)
        if (t.annuleer) t.annuleer();
}

void Werkpool::plaats(Taak taak) {
    {
        std::lock_guard slot(mutex_);
        if (!stoppen_) {
            wachtrij_.push_back(std::move(taak));
            wakker_.notify_one();
            return;
        }
    }
    if (taak.annuleer) taak.annuleer();
}

void Werkpool::stop_en_annuleer() {
    std::deque<Taak> geannuleerd;
    {
        std::lock_guard slot(mutex_);
        stoppen_ = true;
        geannuleerd.swap(wachtrij_);
    }
    wakker_.notify_all();
    for (auto& t : geannuleerd)
        if (t.annuleer) t.annuleer();
    for (auto& d : draden_)
        if (d.joinable()) d.join();
}

void Werkpool::werk() {
    for (;;) {
        Taak taak;
        {
            std::unique_lock slot(mutex_);
            wakker_.wait(slot, [this] { return stoppen_ || !wachtrij_.empty(); });
            if (wachtrij_.empty()) return;
            taak = std::move(wachtrij_.front());
            wachtrij_.pop_front();
        }
        // A job that throws ends alone; the thread goes on with the next.
        // Jobs answer their own failures (the scan task does), so nothing is
        // left to do with the exception here.
        try {
            taak.voer_uit();
        } catch (...) {
        }
    }
}

InProcesRuntime::InProcesRuntime(unsigned taak_draden, unsigned blokkerende_draden)
    : taken_(taak_draden), blokkerend_(blokkerende_draden) {}

InProcesRuntime::~InProcesRuntime() { stop(); }

void InProcesRuntime::start_taak(std::move_only_function<void()> taak) { taken_.plaats({std::move(taak), {}}); }

void InProcesRuntime::start_blokkerend(BlokkerendWerk werk) {
    blokkerend_.plaats({std::move(werk.voer_uit), std::move(werk.annuleer)});
}

void InProcesRuntime::stop() {
    // Blocking work first: its continuations still find the task pool.
    blokkerend_.stop_en_annuleer();
}

InProcesApp::InProcesApp(std::optional<std::filesystem::path> resource_map, EventOntvanger ontvanger,
                         std::string ontbreekt)
    : resource_map_(std::move(resource_map)), ontvanger_(std::move(ontvanger)), ontbreekt_(std::move(ontbreekt)) {}

std::expected<std::filesystem::path, std::string> InProcesApp::resource_map() const {
    if (!resource_map_) return std::unexpected(ontbreekt_);
    return *resource_map_;
}

void InProcesApp::emit(std::string_view naam, std::string payload_json) {
    if (ontvanger_) ontvanger_(std::string(naam), payload_json);
}

InProcesShell::InProcesShell(std::optional<std::filesystem::path> resource_map, InProcesApp::EventOntvanger events,
                             OpdrachtVerwerker verwerker)
    : app_(std::move(resource_map), std::move(events)), verwerker_(std::move(verwerker)) {}

InProcesShell::~InProcesShell() { runtime_.stop(); }

void InProcesShell::roep_aan(std::string commando, std::variant<nlohmann::json, RuweBytes> argumenten,
                             AntwoordKanaal::Ontvanger ontvanger) {
    bezorg_aanroep(verwerker_, std::move(commando), std::move(argumenten), std::move(ontvanger),
                   ShellContext{&app_, &register_, &runtime_});
}

}  // namespace zyl::shell
