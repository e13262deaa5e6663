// Instants for the date window of a check expression and the modification
// time of a document: reading a date and time with its offset, going back a
// number of calendar months, and writing an instant as UTC text.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace scan_engine_tv {

// A UTC instant: seconds since the Unix epoch (floor) and the nanoseconds
// within that second. Wide enough for every date the month arithmetic reaches.
struct Tijdstip {
    std::int64_t seconden = 0;
    std::uint32_t nanoseconden = 0;  // 0 to 999,999,999

    friend auto operator<=>(const Tijdstip&, const Tijdstip&) = default;

    static Tijdstip van(std::chrono::sys_time<std::chrono::nanoseconds> t);
};

// The current UTC time, in a form that holds every year the month arithmetic
// reaches. Replaceable, so that a test can fix "now".
using Klok = std::function<Tijdstip()>;
// The system's clock, read as seconds and nanoseconds (not as one count of
// nanoseconds, which ends in 2262).
const Klok& systeem_klok();

// Reads a date and time with a UTC offset in the relaxed RFC 3339 form:
// "YYYY-MM-DD", then "T", "t" or a space, "hh:mm:ss", an optional fraction,
// then (optionally after white space) "Z", "z", "UTC" in any case, or a sign
// ("+", "-" or U+2212) with hh and mm, optionally separated by ":" or white
// space; the offset is below 24 hours; only white space may follow. A date
// alone, or a time without an offset, is refused.
std::optional<Tijdstip> lees_datum_tijd(std::string_view tekst);

// The same time of day on the same day of the month, `maanden` calendar
// months before `nu`; on the month's last day where that month is shorter.
// Empty when `maanden` is 2^31 or more, or the date lies before -262144-01-01,
// the earliest date the month arithmetic supports (proleptic Gregorian).
std::optional<Tijdstip> maanden_terug(Tijdstip nu, std::uint32_t maanden);

// The fraction of a second as RFC 3339 writes it here: "" for zero, else a
// point and 3, 6 or 9 digits, the fewest that show it exactly (".120",
// ".123456", ".123456700"). `nanoseconden` lies below 1,000,000,000.
std::string seconde_breuk(std::uint32_t nanoseconden);

// RFC 3339 in UTC: "YYYY-MM-DDThh:mm:ss", the fraction of the second (see
// seconde_breuk), and "+00:00". Years outside 0..9999 carry a sign.
std::string utc_tekst(Tijdstip t);

}  // namespace scan_engine_tv
