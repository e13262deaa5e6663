#include "scan_engine_tv/tijd.hpp"

#include <utility>

#include <fmt/format.h>

#include "platform/proces.hpp"
#include "witruimte.hpp"

namespace scan_engine_tv {

namespace {

using namespace std::chrono;

constexpr std::int64_t seconden_per_dag = 86'400;

std::int64_t deel_omlaag(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The day number of an instant's seconds and the second within that day,
// for every 64-bit value: the lowest day times its length lies below the
// 64-bit range, so the second of the day is not found by multiplying back.
std::pair<std::int64_t, std::int64_t> dag_en_seconde(std::int64_t seconden) {
    std::int64_t seconde = seconden % seconden_per_dag;
    if (seconde < 0) seconde += seconden_per_dag;
    return {deel_omlaag(seconden, seconden_per_dag), seconde};
}

struct Datum {
    std::int64_t jaar;
    unsigned maand;
    unsigned dag;
};

// The proleptic Gregorian date of a day number (days since 1970-01-01), for
// any 64-bit day (the well-known civil-from-days algorithm).
Datum datum_van_dagen(std::int64_t z) {
    z += 719'468;
    const std::int64_t era = deel_omlaag(z, 146'097);
    const std::int64_t doe = z - era * 146'097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return {era * 400 + yoe + (m <= 2), m, d};
}

// The day number (days since 1970-01-01) of a proleptic Gregorian date, for
// any year the month arithmetic reaches (the well-known days-from-civil
// algorithm).
std::int64_t dagen_van_datum(std::int64_t jaar, unsigned maand, unsigned dag) {
    jaar -= maand <= 2;
    const std::int64_t era = deel_omlaag(jaar, 400);
    const std::int64_t yoe = jaar - era * 400;
    const std::int64_t doy = (153 * (maand > 2 ? maand - 3 : maand + 9) + 2) / 5 + dag - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

bool is_schrikkeljaar(std::int64_t jaar) { return jaar % 4 == 0 && (jaar % 100 != 0 || jaar % 400 == 0); }

unsigned laatste_dag(std::int64_t jaar, unsigned maand) {
    constexpr unsigned dagen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return maand == 2 && is_schrikkeljaar(jaar) ? 29 : dagen[maand - 1];
}

// The earliest date the month arithmetic supports is 1 January of this year
// (-262144-01-01, proleptic Gregorian, year 0 being 1 BC): hundreds of
// thousands of years back, far beyond any date a contract can hold (years
// 0000 to 9999), while its instants stay well inside 64-bit seconds. Going
// back past it is an error, as is a month count of 2^31 or more.
constexpr std::int64_t vroegste_jaar = -262'144;

// Reads exactly `n` ASCII digits at `i`.
std::optional<unsigned> cijfers(std::string_view s, std::size_t& i, std::size_t n) {
    if (s.size() - i < n) return std::nullopt;
    unsigned waarde = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char c = s[i + k];
        if (c < '0' || c > '9') return std::nullopt;
        waarde = waarde * 10 + static_cast<unsigned>(c - '0');
    }
    i += n;
    return waarde;
}

bool neem(std::string_view s, std::size_t& i, char c) {
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

bool is_ascii_gelijk_zonder_hoofdletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char c = a[k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[k]) return false;
    }
    return true;
}

// The offset in seconds east of UTC, at `i`.
std::optional<std::int64_t> lees_offset(std::string_view s, std::size_t& i) {
    if (i >= s.size()) return std::nullopt;
    if (s[i] == 'Z' || s[i] == 'z') {
        ++i;
        return 0;
    }
    if (is_ascii_gelijk_zonder_hoofdletters(s.substr(i, 3), "UTC")) {
        i += 3;
        return 0;
    }
    int teken;
    if (s[i] == '+') {
        teken = 1;
        ++i;
    } else if (s[i] == '-') {
        teken = -1;
        ++i;
    } else if (s.substr(i, 3) == "\u2212") {
        teken = -1;
        i += 3;
    } else {
        return std::nullopt;
    }
    const auto uren = cijfers(s, i, 2);
    if (!uren) return std::nullopt;
    if (!neem(s, i, ':')) i += detail::witruimte_aan_begin(s.substr(i));
    const auto minuten = cijfers(s, i, 2);
    if (!minuten || *uren >= 24 || *minuten >= 60) return std::nullopt;
    return teken * static_cast<std::int64_t>(*uren * 3600 + *minuten * 60);
}

}  // namespace

Tijdstip Tijdstip::van(sys_time<nanoseconds> t) {
    const auto s = floor<seconds>(t);
    return {s.time_since_epoch().count(), static_cast<std::uint32_t>((t - s).count())};
}

const Klok& systeem_klok() {
    static const Klok klok = [] {
        const zyl::platform::UtcTijd nu = zyl::platform::utc_nu();
        return Tijdstip{nu.seconden, nu.nanoseconden};
    };
    return klok;
}

std::optional<Tijdstip> lees_datum_tijd(std::string_view s) {
    std::size_t i = 0;
    const auto jaar = cijfers(s, i, 4);
    if (!jaar || !neem(s, i, '-')) return std::nullopt;
    const auto maand = cijfers(s, i, 2);
    if (!maand || !neem(s, i, '-')) return std::nullopt;
    const auto dag = cijfers(s, i, 2);
    if (!dag) return std::nullopt;
    if (!(neem(s, i, 'T') || neem(s, i, 't') || neem(s, i, ' '))) return std::nullopt;
    const auto uur = cijfers(s, i, 2);
    if (!uur || !neem(s, i, ':')) return std::nullopt;
    const auto minuut = cijfers(s, i, 2);
    if (!minuut || !neem(s, i, ':')) return std::nullopt;
    const auto seconde = cijfers(s, i, 2);
    if (!seconde) return std::nullopt;
    std::uint32_t nanos = 0;
    if (neem(s, i, '.')) {
        std::size_t n = 0;
        std::uint32_t schaal = 100'000'000;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            nanos += static_cast<std::uint32_t>(s[i] - '0') * schaal;  // digits past the ninth count for nothing
            schaal /= 10;
            ++i;
            ++n;
        }
        if (n == 0) return std::nullopt;
    }
    i += detail::witruimte_aan_begin(s.substr(i));
    const auto offset = lees_offset(s, i);
    if (!offset) return std::nullopt;
    i += detail::witruimte_aan_begin(s.substr(i));
    if (i != s.size()) return std::nullopt;

    const year_month_day datum{year{static_cast<int>(*jaar)}, month{*maand}, day{*dag}};
    // A leap second (:60) is allowed as in RFC 3339; it counts as the next second.
    if (!datum.ok() || *uur > 23 || *minuut > 59 || *seconde > 60) return std::nullopt;
    const std::int64_t dagen = sys_days{datum}.time_since_epoch().count();
    const std::int64_t sec = dagen * seconden_per_dag + *uur * 3600 + *minuut * 60 + *seconde - *offset;
    return Tijdstip{sec, nanos};
}

std::optional<Tijdstip> maanden_terug(Tijdstip nu, std::uint32_t maanden) {
    if (maanden >= 2'147'483'648u) return std::nullopt;
    const auto [dagnummer, tijd_van_dag] = dag_en_seconde(nu.seconden);
    const Datum vandaag = datum_van_dagen(dagnummer);
    // No overflow: a 64-bit second count spans fewer than 2^39 years.
    const std::int64_t maand_index = vandaag.jaar * 12 + (vandaag.maand - 1) - maanden;
    const std::int64_t jaar = deel_omlaag(maand_index, 12);
    if (jaar < vroegste_jaar) return std::nullopt;
    const auto maand = static_cast<unsigned>(maand_index - jaar * 12 + 1);
    const std::int64_t dagen = dagen_van_datum(jaar, maand, std::min(vandaag.dag, laatste_dag(jaar, maand)));
    return Tijdstip{dagen * seconden_per_dag + tijd_van_dag, nu.nanoseconden};
}

std::string seconde_breuk(std::uint32_t nanoseconden) {
    if (nanoseconden == 0) return "";
    if (nanoseconden % 1'000'000 == 0) return fmt::format(".{:03}", nanoseconden / 1'000'000);
    if (nanoseconden % 1'000 == 0) return fmt::format(".{:06}", nanoseconden / 1'000);
    return fmt::format(".{:09}", nanoseconden);
}

std::string utc_tekst(Tijdstip t) {
    const auto [dagnummer, rest] = dag_en_seconde(t.seconden);
    const Datum d = datum_van_dagen(dagnummer);
    std::string uit = d.jaar >= 0 && d.jaar <= 9999 ? fmt::format("{:04}", d.jaar)
                                                     : fmt::format("{}{:04}", d.jaar < 0 ? '-' : '+',
                                                                   d.jaar < 0 ? -d.jaar : d.jaar);
    uit += fmt::format("-{:02}-{:02}T{:02}:{:02}:{:02}", d.maand, d.dag, rest / 3600, rest / 60 % 60, rest % 60);
    return uit + seconde_breuk(t.nanoseconden) + "+00:00";
}

}  // namespace scan_engine_tv
