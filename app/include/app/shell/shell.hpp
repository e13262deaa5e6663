// The platform layer the commands see: the application handle, the registry
// of application-wide state objects, the task runtime and the page call.
// The desktop shell implements them with GTK; the tests and the probe use
// the in-process implementation (in_proces.hpp).
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/teksten.hpp"

namespace zyl::shell {

class AppHandle {
public:
    virtual ~AppHandle() = default;
    // The path of the folder that holds the application's resource files.
    virtual std::expected<std::filesystem::path, std::string> resourcemap_pad() const = 0;
    // Sends an event to the page; `payload_json` is compact JSON text (its
    // key order is the record's). May be called from any thread.
    virtual void emit(std::string_view naam, std::string payload_json) = 0;
};

// One object per type, registered at start-up and looked up by the commands.
class StateRegister {
public:
    template <class T>
    void registreer(std::shared_ptr<T> object) {
        std::lock_guard slot(mutex_);
        objecten_[std::type_index(typeid(T))] = std::move(object);
    }

    // Registers `object` unless an object of type T already is; false then,
    // and the registered one stays.
    template <class T>
    bool registreer_eenmalig(std::shared_ptr<T> object) {
        std::lock_guard slot(mutex_);
        return objecten_.try_emplace(std::type_index(typeid(T)), std::move(object)).second;
    }

    // nullptr when no object of type T is registered.
    template <class T>
    std::shared_ptr<T> zoek() const {
        std::lock_guard slot(mutex_);
        const auto it = objecten_.find(std::type_index(typeid(T)));
        if (it == objecten_.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> objecten_;
};

// Work for the blocking pool: run it, or, when the runtime stops before it
// ran, cancel it. Exactly one of the two is called.
struct BlokkerendWerk {
    std::move_only_function<void()> voer_uit;
    std::move_only_function<void()> annuleer;
};

// A task pool for asynchronous commands and a separate pool for long,
// blocking work, so that waiting for such work holds no task thread. A task
// that throws ends there and the runtime goes on; a task that answers a call
// answers its own failures.
class TaakRuntime {
public:
    virtual ~TaakRuntime() = default;
    virtual void start_taak(std::move_only_function<void()> taak) = 0;
    virtual void start_blokkerend(BlokkerendWerk werk) = 0;
};

// Runs `f`: what it returns, or the text of the exception that left it (its
// message, or teksten::onbekende_uitzondering). For the places where no
// exception may go further: a task, a page call, a thread of its own.
template <class F>
std::expected<std::invoke_result_t<F>, std::string> vang_uitzondering(F&& f) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            std::forward<F>(f)();
            return {};
        } else {
            return std::forward<F>(f)();
        }
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    } catch (...) {
        return std::unexpected(std::string(teksten::onbekende_uitzondering));
    }
}

// Runs `werk` on the blocking pool and resumes on the task pool with its
// result, or with the text of what stopped it (an exception's message, or
// the cancellation of the task).
template <class R>
void blokkerend(TaakRuntime& runtime, std::move_only_function<R()> werk,
                std::move_only_function<void(std::expected<R, std::string>)> verder) {
    auto gedeeld = std::make_shared<std::move_only_function<void(std::expected<R, std::string>)>>(std::move(verder));
    runtime.start_blokkerend(BlokkerendWerk{
        [&runtime, werk = std::move(werk), gedeeld]() mutable {
            std::expected<R, std::string> uitkomst = vang_uitzondering(werk);
            runtime.start_taak([gedeeld, uitkomst = std::move(uitkomst)]() mutable { (*gedeeld)(std::move(uitkomst)); });
        },
        [gedeeld]() { (*gedeeld)(std::unexpected(std::string(teksten::shell::taak_geannuleerd))); },
    });
}

// Answers a page call exactly once, with a reply or with an error; both
// travel as compact JSON text (an error is a JSON string holding its text).
// Later answers are ignored.
class AntwoordKanaal {
public:
    using Ontvanger = std::move_only_function<void(bool gelukt, std::string json)>;

    explicit AntwoordKanaal(Ontvanger ontvanger) : ontvanger_(std::move(ontvanger)) {}
    AntwoordKanaal(AntwoordKanaal&&) = default;
    AntwoordKanaal& operator=(AntwoordKanaal&&) = default;

    void antwoord(std::string json) { beantwoord(true, std::move(json)); }
    void fout(std::string_view tekst) { beantwoord(false, als_json_string(tekst)); }
    bool is_beantwoord() const { return !ontvanger_; }

    static std::string als_json_string(std::string_view tekst);

private:
    void beantwoord(bool gelukt, std::string json) {
        if (!ontvanger_) return;
        auto ontvanger = std::move(ontvanger_);
        ontvanger_ = nullptr;
        ontvanger(gelukt, std::move(json));
    }

    Ontvanger ontvanger_;
};

// What a command can reach of the shell besides its page arguments.
struct ShellContext {
    AppHandle* app;
    StateRegister* register_;
    TaakRuntime* runtime;
};

// Raw bytes sent by the page instead of an argument object.
struct RuweBytes {
    std::string bytes;
};

struct PaginaAanroep {
    std::string commando;
    std::variant<nlohmann::json, RuweBytes> argumenten;
    AntwoordKanaal antwoord;
    ShellContext context;
};

// A command handler as the dispatcher is: true when it handled the call.
using OpdrachtVerwerker = std::function<bool(PaginaAanroep&&)>;

// Hands one page call to `verwerker`; a call it does not handle (it returns
// false and answers nothing) is answered with the shell's not-found refusal
// through the same receiver.
void bezorg_aanroep(const OpdrachtVerwerker& verwerker, std::string commando,
                    std::variant<nlohmann::json, RuweBytes> argumenten, AntwoordKanaal::Ontvanger ontvanger,
                    ShellContext context);

// --- taking a command's arguments

inline AppHandle& neem_app(PaginaAanroep& aanroep) { return *aanroep.context.app; }

template <class T>
std::expected<std::shared_ptr<T>, std::string> neem_state(PaginaAanroep& aanroep, std::string_view argument,
                                                          std::string_view type_naam) {
    auto object = aanroep.context.register_->zoek<T>();
    if (!object)
        return std::unexpected(teksten::shell::state_niet_geregistreerd(argument, aanroep.commando, type_naam));
    return object;
}

// The member `argument` of the argument object, decoded by `decodeer`
// (nlohmann::json -> std::expected<T, E> where E has .tekst()).
template <class F>
auto neem_pagina_argument(PaginaAanroep& aanroep, std::string_view argument, F&& decodeer)
    -> std::expected<typename std::invoke_result_t<F, const nlohmann::json&>::value_type, std::string> {
    const auto* object = std::get_if<nlohmann::json>(&aanroep.argumenten);
    if (!object)
        return std::unexpected(
            teksten::shell::ongeldig_argument(argument, aanroep.commando, teksten::shell::waarde_verwacht(argument)));
    const auto it = object->is_object() ? object->find(std::string(argument)) : object->end();
    if (!object->is_object() || it == object->end())
        return std::unexpected(teksten::shell::ongeldig_argument(
            argument, aanroep.commando, teksten::shell::sleutel_ontbreekt(aanroep.commando, argument)));
    auto waarde = decodeer(*it);
    if (!waarde)
        return std::unexpected(teksten::shell::ongeldig_argument(argument, aanroep.commando, waarde.error().tekst()));
    return std::move(*waarde);
}

}  // namespace zyl::shell
