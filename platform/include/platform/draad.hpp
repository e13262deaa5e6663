// A thread with a stack of a chosen size, which the standard library's
// threads do not offer.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/fout.hpp"

namespace zyl::platform {

class Draad {
public:
    // Starts `werk` on a new thread with a stack of `stapel` bytes. Where the
    // system keeps thread names, the thread has the name `naam` (its first
    // 15 bytes) before `werk` begins. `werk` must not throw. The error is the
    // system's, when the thread cannot be made.
    static std::expected<Draad, OsFout> start(std::size_t stapel, std::string_view naam, std::function<void()> werk);

    // Waits until the thread has ended: false when it cannot be waited for
    // (or was waited for already).
    bool wacht();

    Draad(Draad&& ander) noexcept;
    Draad& operator=(Draad&& ander) noexcept;
    Draad(const Draad&) = delete;
    Draad& operator=(const Draad&) = delete;
    // Waits for the thread when nobody did.
    ~Draad();

private:
    struct Gegevens;
    explicit Draad(std::unique_ptr<Gegevens> gegevens);
    std::unique_ptr<Gegevens> gegevens_;
};

}  // namespace zyl::platform
