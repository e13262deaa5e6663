// Threads on Linux: POSIX threads, for the stack size.
#include "platform/draad.hpp"

#include <pthread.h>

#include <exception>
#include <string>

namespace zyl::platform {

struct Draad::Gegevens {
    pthread_t draad{};
    bool te_wachten = true;
};

namespace {

struct Taak {
    std::string naam;
    std::function<void()> werk;
};

void* draai(void* p) {
    const std::unique_ptr<Taak> taak(static_cast<Taak*>(p));
    // Named by itself, so that the name is there before the work begins. A
    // name that the system refuses leaves the thread unnamed.
    ::pthread_setname_np(::pthread_self(), taak->naam.c_str());
    try {
        taak->werk();
    } catch (...) {
        std::terminate();  // as a std::thread whose function throws
    }
    return nullptr;
}

}  // namespace

std::expected<Draad, OsFout> Draad::start(std::size_t stapel, std::string_view naam, std::function<void()> werk) {
    pthread_attr_t attributen;
    int fout = ::pthread_attr_init(&attributen);
    if (fout != 0) return std::unexpected(OsFout::van(fout));
    fout = ::pthread_attr_setstacksize(&attributen, stapel);
    auto gegevens = std::make_unique<Gegevens>();
    std::unique_ptr<Taak> taak(new Taak{std::string(naam.substr(0, 15)), std::move(werk)});
    if (fout == 0) fout = ::pthread_create(&gegevens->draad, &attributen, draai, taak.get());
    ::pthread_attr_destroy(&attributen);
    if (fout != 0) return std::unexpected(OsFout::van(fout));
    taak.release();  // the thread's now
    return Draad(std::move(gegevens));
}

Draad::Draad(std::unique_ptr<Gegevens> gegevens) : gegevens_(std::move(gegevens)) {}

bool Draad::wacht() {
    if (!gegevens_ || !gegevens_->te_wachten) return false;
    gegevens_->te_wachten = false;
    return ::pthread_join(gegevens_->draad, nullptr) == 0;
}

Draad::Draad(Draad&& ander) noexcept = default;

Draad& Draad::operator=(Draad&& ander) noexcept {
    if (this != &ander) {
        wacht();
        gegevens_ = std::move(ander.gegevens_);
    }
    return *this;
}

Draad::~Draad() { wacht(); }

}  // namespace zyl::platform
