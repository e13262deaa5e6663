// An environment variable set (or unset) for one test and restored after it,
// and the time zone (TZ) that way.
#pragma once

#include <optional>
#include <string>

namespace zyl_test {

class Omgevingsvariabele {
public:
    // Sets `naam` to `waarde`, or unsets it for nullopt.
    Omgevingsvariabele(std::string naam, std::optional<std::string> waarde);
    ~Omgevingsvariabele() { herstel(); }
    Omgevingsvariabele(const Omgevingsvariabele&) = delete;
    Omgevingsvariabele& operator=(const Omgevingsvariabele&) = delete;

    void zet(const std::optional<std::string>& waarde);
    // Gives the variable the value it had before, or unsets it again.
    void herstel() { zet(oud_); }

private:
    std::string naam_;
    std::optional<std::string> oud_;
};

// TZ set for one test, the C library told of it (tzset) both ways.
class Tijdzone {
public:
    explicit Tijdzone(std::string tz);
    ~Tijdzone();
    Tijdzone(const Tijdzone&) = delete;
    Tijdzone& operator=(const Tijdzone&) = delete;

private:
    Omgevingsvariabele tz_;
};

}  // namespace zyl_test
