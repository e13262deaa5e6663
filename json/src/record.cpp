/*
 * Turns values of an nlohmann::json tree into the texts that name what a field found. It also
 * reads checked unsigned and floating numbers from the tree, returning a named error through
 * std::unexpected on a wrong type or range. A non-negative value stored as a signed integer is
 * treated like an unsigned one, both when naming it and when checking its range.
 */
#include "json/record.hpp"

#include <limits>

namespace zyl::json::detail {

std::string gevonden_in_boom(const nlohmann::json& waarde) {
    switch (waarde.type()) {
        case nlohmann::json::value_t::boolean: return gevonden_bool(waarde.get<bool>());
        case nlohmann::json::value_t::number_unsigned: return gevonden_unsigned(waarde.get<std::uint64_t>());
        case nlohmann::json::value_t::number_integer: {
            const auto i = waarde.get<std::int64_t>();
            // A non-negative signed value is named as unsigned, so 7 reads the same whichever of
            // the two number types the tree used.
            if (i >= 0) return gevonden_unsigned(static_cast<std::uint64_t>(i));
            return gevonden_signed(i);
        }
        case nlohmann::json::value_t::number_float: return gevonden_float(waarde.get<double>());
        case nlohmann::json::value_t::string: return gevonden_string(waarde.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: return std::string(gevonden_sequence);
        case nlohmann::json::value_t::object: return std::string(gevonden_map);
        default: return std::string(gevonden_null);
    }
}

namespace {

// A number of the tree for an unsigned field of at most `max`.
Resultaat<std::uint64_t> unsigned_uit_boom(const nlohmann::json& v, std::string_view verwacht, std::uint64_t max) {
    switch (v.type()) {
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = v.get<std::uint64_t>();
            if (u <= max) return u;
            return std::unexpected(ongeldige_waarde(gevonden_unsigned(u), verwacht));
        }
        case nlohmann::json::value_t::number_integer: {
            const auto i = v.get<std::int64_t>();
            if (i < 0) return std::unexpected(ongeldige_waarde(gevonden_signed(i), verwacht));
            // Rebuilt as an unsigned value so the range check against max stays in one place: a
            // signed 5 with max 4294967295 is accepted, while a signed -1 was already refused
            // above.
            return unsigned_uit_boom(nlohmann::json(static_cast<std::uint64_t>(i)), verwacht, max);
        }
        default:
            return std::unexpected(ongeldig_type(gevonden_in_boom(v), verwacht));
    }
}

}  // namespace

Resultaat<std::uint32_t> u32_uit_boom(const nlohmann::json& v) {
    const std::uint64_t u = ZYL_PROBEER(unsigned_uit_boom(v, "u32", std::numeric_limits<std::uint32_t>::max()));
    // Cannot truncate, because the value was checked against the u32 maximum.
    return static_cast<std::uint32_t>(u);
}

Resultaat<std::uint64_t> u64_uit_boom(const nlohmann::json& v) {
    return unsigned_uit_boom(v, "u64", std::numeric_limits<std::uint64_t>::max());
}

Resultaat<double> f64_uit_boom(const nlohmann::json& v) {
    switch (v.type()) {
        // Values above 2^53 may round here, so 2^53 + 1 becomes 2^53.
        case nlohmann::json::value_t::number_unsigned: return static_cast<double>(v.get<std::uint64_t>());
        case nlohmann::json::value_t::number_integer: return static_cast<double>(v.get<std::int64_t>());
        case nlohmann::json::value_t::number_float: return v.get<double>();
        default: return std::unexpected(ongeldig_type(gevonden_in_boom(v), "f64"));
    }
}

}  // namespace zyl::json::detail
