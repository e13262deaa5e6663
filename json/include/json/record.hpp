// Decoding records from JSON text or from a value tree, and writing them back.
//
// A record type describes itself by specialising RecordInfo: its name (as
// error texts name it) and its fields in declared order. An enumeration
// specialises EnumInfo with its value texts in number order. The rules, the
// same for every record of the system:
//   - object form: keys in any order, unknown keys skipped (their value must
//     still be well-formed), a repeated key refused, the first missing
//     required field (declared order) named; std::optional fields may be
//     missing or null;
//   - array form: exactly one element per field, in declared order;
//   - an enumeration value is its value text as a string, or an object with
//     that text as its one member holding null.
#pragma once

#include <array>
#include <bitset>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/fout.hpp"
#include "json/lezer.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"

namespace zyl::json {

template <class T>
struct RecordInfo;  // static constexpr std::string_view naam; static constexpr auto velden;

template <class E>
struct EnumInfo;  // static constexpr std::array<std::string_view, N> waarden;

template <class T, class M>
struct Veld {
    std::string_view naam;
    M T::*lid;
    using Type = M;
};

template <class T, class M>
constexpr Veld<T, M> veld(std::string_view naam, M T::*lid) {
    return {naam, lid};
}

template <class T>
concept IsRecord = requires {
    RecordInfo<T>::naam;
    RecordInfo<T>::velden;
};

template <class E>
concept IsEnum = std::is_enum_v<E> && requires { EnumInfo<E>::waarden; };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// A list of X read from text reserves room for one element per
// `bytes_per_element` bytes of text left, when a specialisation says about
// how few bytes of text an element takes in the usual file (0: no reserve).
// Too high an estimate costs address space that is never touched; too low
// one costs the growth that no reserve would have cost.
template <class X>
struct LijstRuimte {
    static constexpr std::size_t bytes_per_element = 0;
};

namespace detail {

template <class T>
constexpr std::size_t aantal_velden() {
    return std::tuple_size_v<std::remove_cvref_t<decltype(RecordInfo<T>::velden)>>;
}

template <class T>
std::string verwacht_struct() {
    return fmt::format("struct {}", RecordInfo<T>::naam);
}

template <class T>
std::string verwacht_elementen() {
    constexpr std::size_t n = aantal_velden<T>();
    if constexpr (n == 1) return fmt::format("struct {} with 1 element", RecordInfo<T>::naam);
    return fmt::format("struct {} with {} elements", RecordInfo<T>::naam, n);
}

// Calls stap(veld, index) for each field in declared order until it returns
// false; returns whether all returned true.
template <class T, class F>
bool voor_elk_veld(F&& stap) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (stap(std::get<I>(RecordInfo<T>::velden), I) && ...);
    }(std::make_index_sequence<aantal_velden<T>()>{});
}

// The index of the field named `sleutel`, or the number of fields when none
// is. The field at `eerst` is tried first: keys mostly come in declared order.
template <class T>
std::size_t veld_index(std::string_view sleutel, std::size_t eerst) {
    static constexpr auto namen = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, sizeof...(I)>{std::get<I>(RecordInfo<T>::velden).naam...};
    }(std::make_index_sequence<aantal_velden<T>()>{});
    if (eerst < namen.size() && namen[eerst] == sleutel) return eerst;
    for (std::size_t i = 0; i < namen.size(); ++i)
        if (namen[i] == sleutel) return i;
    return namen.size();
}

// Calls stap(veld) for the field at `index`.
template <class T, class F>
void bij_veld(std::size_t index, F&& stap) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((I == index ? (stap(std::get<I>(RecordInfo<T>::velden)), true) : false) || ...);
    }(std::make_index_sequence<aantal_velden<T>()>{});
}

template <class E>
Resultaat<E> enum_uit_naam(std::string_view naam) {
    constexpr auto& waarden = EnumInfo<E>::waarden;
    for (std::size_t i = 0; i < waarden.size(); ++i)
        if (waarden[i] == naam) return static_cast<E>(i);
    return std::unexpected(onbekende_variant(naam, waarden));
}

// How an error text names a value of the tree.
std::string gevonden_in_boom(const nlohmann::json& waarde);

}  // namespace detail

// ======================================================== from JSON text
//
// Each value is decoded into its place (a record's field, a list's new
// element), which starts as a default value; a value that fails leaves it
// half filled, and the whole decode fails with it.

template <class M>
Status lees_in(TekstLezer& l, M& doel);

template <class M>
Resultaat<M> lees_uit(TekstLezer& l) {
    M waarde{};
    ZYL_PROBEER(lees_in(l, waarde));
    return waarde;
}

template <IsEnum E>
Resultaat<E> lees_enum(TekstLezer& l) {
    auto naar_variant = [](std::string_view s) { return detail::enum_uit_naam<E>(s); };
    std::string opslag;
    const auto peek = l.sla_witruimte_over();
    if (!peek) return std::unexpected(l.kijk_fout(Code::EofWhileParsingValue));
    if (*peek == '"') return l.lees_str_in("variant identifier", opslag, naar_variant);
    if (*peek != '{') return std::unexpected(l.kijk_fout(Code::ExpectedSomeValue));
    ZYL_PROBEER(l.daal_af());
    l.neem();
    const E waarde = ZYL_PROBEER(l.lees_str_in("variant identifier", opslag, naar_variant));
    ZYL_PROBEER(l.lees_dubbele_punt());
    ZYL_PROBEER(l.lees_unit());
    l.stijg_op();
    const auto einde = l.sla_witruimte_over();
    if (!einde) return std::unexpected(l.fout(Code::EofWhileParsingObject));
    if (*einde != '}') return std::unexpected(l.fout(Code::ExpectedSomeValue));
    l.neem();
    return waarde;
}

namespace detail {

template <class T>
Status lees_record_lijst(TekstLezer& l, T& record) {
    bool eerste = true;
    Status status;
    voor_elk_veld<T>([&](const auto& v, std::size_t index) {
        auto heeft = l.volgend_element(eerste);
        if (!heeft) {
            status = std::unexpected(std::move(heeft).error());
            return false;
        }
        if (!*heeft) {
            status = std::unexpected(ongeldige_lengte(index, verwacht_elementen<T>()));
            return false;
        }
        status = lees_in(l, record.*(v.lid));
        return status.has_value();
    });
    return status;
}

template <class T>
Status lees_record_object(TekstLezer& l, T& record) {
    std::bitset<aantal_velden<T>()> gezien;
    bool eerste = true;
    std::string opslag;  // a key with escapes, decoded
    std::size_t volgend = 0;
    for (;;) {
        if (!ZYL_PROBEER(l.volgende_sleutel(eerste))) break;
        const std::string_view sleutel = ZYL_PROBEER(l.lees_sleutel_in(opslag));
        const std::size_t index = veld_index<T>(sleutel, volgend);
        if (index == aantal_velden<T>()) {
            ZYL_PROBEER(l.lees_dubbele_punt());
            ZYL_PROBEER(l.sla_waarde_over());
            continue;
        }
        Status status;
        bij_veld<T>(index, [&](const auto& v) {
            if (gezien[index]) {
                status = std::unexpected(dubbel_veld(v.naam));
                return;
            }
            status = l.lees_dubbele_punt();
            if (status) status = lees_in(l, record.*(v.lid));
        });
        if (!status) return status;
        gezien.set(index);
        volgend = index + 1;
    }
    Status status;
    voor_elk_veld<T>([&](const auto& v, std::size_t index) {
        using M = typename std::remove_cvref_t<decltype(v)>::Type;
        if (!gezien[index] && !is_optional<M>::value) {
            status = std::unexpected(ontbrekend_veld(v.naam));
            return false;
        }
        return true;
    });
    return status;
}

template <IsRecord T>
Status lees_record_in(TekstLezer& l, T& record) {
    const auto peek = l.sla_witruimte_over();
    if (!peek) return std::unexpected(l.kijk_fout(Code::EofWhileParsingValue));
    Status waarde = [&]() -> Status {
        if (*peek != '[' && *peek != '{') return std::unexpected(l.ongeldig_type_hier(verwacht_struct<T>()));
        ZYL_PROBEER(l.daal_af());
        l.neem();
        Status r = *peek == '[' ? lees_record_lijst<T>(l, record) : lees_record_object<T>(l, record);
        l.stijg_op();
        const Status einde = *peek == '[' ? l.einde_lijst() : l.einde_object();
        if (!r) return r;
        return einde;
    }();
    if (!waarde) return std::unexpected(l.met_positie(std::move(waarde).error()));
    return {};
}

template <class X>
Status lees_lijst_in(TekstLezer& l, std::vector<X>& lijst) {
    const auto peek = l.sla_witruimte_over();
    if (!peek) return std::unexpected(l.kijk_fout(Code::EofWhileParsingValue));
    Status waarde = [&]() -> Status {
        if (*peek != '[') return std::unexpected(l.ongeldig_type_hier("a sequence"));
        ZYL_PROBEER(l.daal_af());
        l.neem();
        if constexpr (LijstRuimte<X>::bytes_per_element > 0)
            lijst.reserve(l.resterende_bytes() / LijstRuimte<X>::bytes_per_element);
        bool eerste = true;
        const Status inhoud = [&]() -> Status {
            while (ZYL_PROBEER(l.volgend_element(eerste))) ZYL_PROBEER(lees_in(l, lijst.emplace_back()));
            return {};
        }();
        l.stijg_op();
        const Status einde = l.einde_lijst();
        if (!inhoud) return inhoud;
        return einde;
    }();
    if (!waarde) return std::unexpected(l.met_positie(std::move(waarde).error()));
    return {};
}

}  // namespace detail

template <class M>
Status lees_in(TekstLezer& l, M& doel) {
    if constexpr (std::same_as<M, std::string>) {
        return l.lees_string_in(doel);
    } else if constexpr (std::same_as<M, bool>) {
        doel = ZYL_PROBEER(l.lees_bool());
    } else if constexpr (std::same_as<M, std::uint32_t>) {
        doel = ZYL_PROBEER(l.lees_u32());
    } else if constexpr (std::same_as<M, std::uint64_t>) {
        doel = ZYL_PROBEER(l.lees_u64());
    } else if constexpr (std::same_as<M, double>) {
        doel = ZYL_PROBEER(l.lees_f64());
    } else if constexpr (std::same_as<M, nlohmann::json>) {
        doel = ZYL_PROBEER(l.lees_waarde());
    } else if constexpr (is_optional<M>::value) {
        if (l.sla_witruimte_over() == 'n') {
            l.neem();
            doel.reset();
            return l.lees_ident("ull");
        }
        return lees_in(l, doel.emplace());
    } else if constexpr (is_vector<M>::value) {
        return detail::lees_lijst_in(l, doel);
    } else if constexpr (IsEnum<M>) {
        doel = ZYL_PROBEER(lees_enum<M>(l));
    } else {
        static_assert(IsRecord<M>, "no JSON decoding for this type");
        return detail::lees_record_in(l, doel);
    }
    return {};
}

// Decodes one whole JSON text as a T; only white space may follow it.
template <class T>
Resultaat<T> lees_uit_tekst(std::string_view tekst, Utf8 utf8 = Utf8::Controleren) {
    TekstLezer lezer(tekst, utf8);
    T waarde = ZYL_PROBEER(lees_uit<T>(lezer));
    ZYL_PROBEER(lezer.einde_invoer());
    return waarde;
}

// ======================================================== from a value tree
//
// The same rules on an already parsed tree; errors carry no position. An
// object's members are visited in the tree's key order.

template <class M>
Resultaat<M> lees_uit_boom(const nlohmann::json& v);

namespace detail {

template <class T>
Resultaat<T> record_uit_boom(const nlohmann::json& v) {
    constexpr std::size_t n = aantal_velden<T>();
    T record{};
    Status status;
    if (v.is_array()) {
        voor_elk_veld<T>([&](const auto& veld, std::size_t index) {
            if (index >= v.size()) {
                status = std::unexpected(ongeldige_lengte(index, verwacht_elementen<T>()));
                return false;
            }
            using M = typename std::remove_cvref_t<decltype(veld)>::Type;
            auto w = lees_uit_boom<M>(v[index]);
            if (!w) {
                status = std::unexpected(std::move(w).error());
                return false;
            }
            record.*(veld.lid) = std::move(*w);
            return true;
        });
        if (!status) return std::unexpected(std::move(status).error());
        if (v.size() > n) return std::unexpected(ongeldige_lengte(v.size(), "fewer elements in array"));
        return record;
    }
    if (!v.is_object()) return std::unexpected(ongeldig_type(gevonden_in_boom(v), verwacht_struct<T>()));
    std::bitset<n> gezien;
    for (const auto& [sleutel, waarde] : v.items()) {
        voor_elk_veld<T>([&](const auto& veld, std::size_t index) {
            if (veld.naam != sleutel) return true;
            using M = typename std::remove_cvref_t<decltype(veld)>::Type;
            auto w = lees_uit_boom<M>(waarde);
            if (!w) {
                status = std::unexpected(std::move(w).error());
                return false;
            }
            record.*(veld.lid) = std::move(*w);
            gezien.set(index);
            return false;
        });
        if (!status) return std::unexpected(std::move(status).error());
    }
    voor_elk_veld<T>([&](const auto& veld, std::size_t index) {
        using M = typename std::remove_cvref_t<decltype(veld)>::Type;
        if (!gezien[index] && !is_optional<M>::value) {
            status = std::unexpected(ontbrekend_veld(veld.naam));
            return false;
        }
        return true;
    });
    if (!status) return std::unexpected(std::move(status).error());
    return record;
}

template <class E>
Resultaat<E> enum_uit_boom(const nlohmann::json& v) {
    if (v.is_string()) return enum_uit_naam<E>(v.get_ref<const std::string&>());
    if (!v.is_object()) return std::unexpected(ongeldig_type(gevonden_in_boom(v), "string or map"));
    if (v.size() != 1) return std::unexpected(ongeldige_waarde(gevonden_map, "map with a single key"));
    const auto lid = v.begin();
    const E waarde = ZYL_PROBEER(enum_uit_naam<E>(lid.key()));
    if (!lid.value().is_null()) return std::unexpected(ongeldig_type(gevonden_in_boom(lid.value()), "unit"));
    return waarde;
}

Resultaat<std::uint32_t> u32_uit_boom(const nlohmann::json& v);
Resultaat<std::uint64_t> u64_uit_boom(const nlohmann::json& v);
Resultaat<double> f64_uit_boom(const nlohmann::json& v);

}  // namespace detail

template <class M>
Resultaat<M> lees_uit_boom(const nlohmann::json& v) {
    if constexpr (std::same_as<M, std::string>) {
        if (v.is_string()) return v.get<std::string>();
        return std::unexpected(ongeldig_type(detail::gevonden_in_boom(v), "a string"));
    } else if constexpr (std::same_as<M, bool>) {
        if (v.is_boolean()) return v.get<bool>();
        return std::unexpected(ongeldig_type(detail::gevonden_in_boom(v), "a boolean"));
    } else if constexpr (std::same_as<M, std::uint32_t>) {
        return detail::u32_uit_boom(v);
    } else if constexpr (std::same_as<M, std::uint64_t>) {
        return detail::u64_uit_boom(v);
    } else if constexpr (std::same_as<M, double>) {
        return detail::f64_uit_boom(v);
    } else if constexpr (std::same_as<M, nlohmann::json>) {
        return v;
    } else if constexpr (is_optional<M>::value) {
        if (v.is_null()) return M{};
        return M{ZYL_PROBEER(lees_uit_boom<typename M::value_type>(v))};
    } else if constexpr (is_vector<M>::value) {
        if (!v.is_array()) return std::unexpected(ongeldig_type(detail::gevonden_in_boom(v), "a sequence"));
        M lijst;
        for (const auto& element : v) lijst.push_back(ZYL_PROBEER(lees_uit_boom<typename M::value_type>(element)));
        return lijst;
    } else if constexpr (IsEnum<M>) {
        return detail::enum_uit_boom<M>(v);
    } else {
        static_assert(IsRecord<M>, "no JSON decoding for this type");
        return detail::record_uit_boom<M>(v);
    }
}

// ======================================================== writing
//
// Compact JSON: records as objects in declared field order, enumerations as
// their value texts, an absent optional as null.

template <class M>
void schrijf_waarde(std::string& uit, const M& v) {
    if constexpr (std::same_as<M, std::string>) {
        schrijf_json_string(uit, v);
    } else if constexpr (std::same_as<M, bool>) {
        uit += v ? "true" : "false";
    } else if constexpr (std::same_as<M, std::uint32_t> || std::same_as<M, std::uint64_t>) {
        uit += std::to_string(v);
    } else if constexpr (std::same_as<M, double>) {
        uit += json_getal_tekst(v);
    } else if constexpr (std::same_as<M, nlohmann::json>) {
        schrijf_compact(uit, v);
    } else if constexpr (is_optional<M>::value) {
        if (v)
            schrijf_waarde(uit, *v);
        else
            uit += "null";
    } else if constexpr (is_vector<M>::value) {
        uit += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) uit += ',';
            schrijf_waarde(uit, v[i]);
        }
        uit += ']';
    } else if constexpr (IsEnum<M>) {
        schrijf_json_string(uit, EnumInfo<M>::waarden[static_cast<std::size_t>(v)]);
    } else {
        static_assert(IsRecord<M>, "no JSON writing for this type");
        uit += '{';
        detail::voor_elk_veld<M>([&](const auto& veld, std::size_t index) {
            if (index > 0) uit += ',';
            schrijf_json_string(uit, veld.naam);
            uit += ':';
            schrijf_waarde(uit, v.*(veld.lid));
            return true;
        });
        uit += '}';
    }
}

template <class M>
std::string naar_json_tekst(const M& v) {
    std::string uit;
    schrijf_waarde(uit, v);
    return uit;
}

}  // namespace zyl::json
