/*
 * Sets and restores environment variables for tests; the time-zone guard calls tzset after each
 * change so the C library rereads TZ.
 */
#include "test_support/omgeving.hpp"

#include <cstdlib>
#include <ctime>
#include <utility>

namespace zyl_test {

Omgevingsvariabele::Omgevingsvariabele(std::string naam, std::optional<std::string> waarde) : naam_(std::move(naam)) {
    // Captured before zet overwrites it; an unset variable leaves oud_ empty, so herstel unsets it
    // again.
    if (const char* oud = std::getenv(naam_.c_str())) oud_ = oud;
    zet(waarde);
}

void Omgevingsvariabele::zet(const std::optional<std::string>& waarde) {
    if (waarde)
        ::setenv(naam_.c_str(), waarde->c_str(), 1);
    else
        ::unsetenv(naam_.c_str());
}

Tijdzone::Tijdzone(std::string tz) : tz_("TZ", std::move(tz)) { ::tzset(); }

Tijdzone::~Tijdzone() {
    tz_.herstel();
    ::tzset();
}

}  // namespace zyl_test
