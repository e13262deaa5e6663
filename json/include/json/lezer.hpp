// The pull parser over UTF-8 JSON text.
//
// Every record of the system is read through this one reader so that all of
// them follow the same decoding rules and give the same error texts, with the
// same positions. Where an error points is part of the contract (users see
// it), so each step below stops at exactly the byte it documents:
// `positie()` counts the bytes consumed so far, `peek_positie()` includes the
// byte that was looked at but not consumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "json/fout.hpp"

namespace zyl::json {

// A number as read: unsigned when it is a non-negative integer that fits 64
// bits, signed when it is a negative one that fits, floating point otherwise.
struct Getal {
    enum class Soort : std::uint8_t { Unsigned, Signed, Float };
    Soort soort = Soort::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;

    std::string gevonden() const;  // how an error text names it
    nlohmann::json als_waarde() const;
};

inline constexpr int max_nesting = 128;

// Whether the bytes of the text are known to be UTF-8.
enum class Utf8 : std::uint8_t {
    // Any bytes (a command's arguments, a line from a pipe): each string's
    // bytes are checked where the string closes.
    Controleren,
    // Checked whole already (lees_utf8_bestand): not checked again.
    AlGecontroleerd,
};

class TekstLezer {
public:
    explicit TekstLezer(std::string_view tekst, Utf8 utf8 = Utf8::Controleren) : tekst_(tekst), utf8_(utf8) {}

    // --- bytes and positions
    std::optional<unsigned char> kijk() const {
        if (index_ < tekst_.size()) return static_cast<unsigned char>(tekst_[index_]);
        return std::nullopt;
    }
    unsigned char kijk_of_nul() const { return kijk().value_or(0); }
    void neem() { ++index_; }
    std::optional<unsigned char> volgende() {
        auto b = kijk();
        if (b) ++index_;
        return b;
    }
    std::size_t resterende_bytes() const { return tekst_.size() - index_; }
    Positie positie() const;
    Positie kijk_positie() const;
    Fout fout(Code code) const;        // at the bytes consumed so far
    Fout kijk_fout(Code code) const;   // including the byte looked at
    Fout met_positie(Fout f) const;    // gives a positionless error the current position

    // --- tokens
    std::optional<unsigned char> sla_witruimte_over();
    Status lees_ident(std::string_view rest);
    Resultaat<Getal> lees_getal(bool positief);  // after a '-' was consumed, or at the first digit
    Resultaat<std::string> lees_string_inhoud();  // after the opening quote
    // The same value as a view: of the text itself when the string holds no
    // escape, else of `opslag`, into which it was decoded. The view lasts
    // while the text does and `opslag` is not changed.
    Resultaat<std::string_view> lees_string_inhoud_in(std::string& opslag);
    Status sla_string_over();
    Status sla_waarde_over();
    Status lees_dubbele_punt();
    Status einde_lijst();
    Status einde_object();
    Status einde_invoer();  // only white space may follow the value

    // Names the value that stands here (consuming scalars) in an
    // invalid-type error, positioned.
    Fout ongeldig_type_hier(std::string_view verwacht);

    // Entering an array or object counts against the nesting limit.
    Status daal_af();
    void stijg_op() { ++resterende_diepte_; }

    // Element and member iteration; `eerste` is the iteration's own state.
    // True: a value (or a key's quote) stands at the current position.
    Resultaat<bool> volgend_element(bool& eerste);
    Resultaat<bool> volgende_sleutel(bool& eerste);
    Resultaat<std::string> lees_sleutel();  // at the key's quote
    Resultaat<std::string_view> lees_sleutel_in(std::string& opslag);  // as lees_string_inhoud_in

    // --- typed values
    Resultaat<std::string> lees_string();
    Status lees_string_in(std::string& doel);  // the same, into `doel`
    Resultaat<bool> lees_bool();
    Resultaat<std::uint32_t> lees_u32();
    Resultaat<std::uint64_t> lees_u64();
    Resultaat<double> lees_f64();  // any number; an integer is converted
    Status lees_unit();
    Resultaat<nlohmann::json> lees_waarde();  // any value, as a tree

    // A string value handed to `bezoek`, which may refuse it with a
    // positionless error; that error then points at the closing quote.
    template <class F>
    auto lees_str(std::string_view verwacht, F&& bezoek) -> std::invoke_result_t<F, std::string&&> {
        using R = std::invoke_result_t<F, std::string&&>;
        const auto peek = sla_witruimte_over();
        if (!peek) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
        R waarde = [&]() -> R {
            if (*peek != '"') return std::unexpected(ongeldig_type_hier(verwacht));
            neem();
            auto s = lees_string_inhoud();
            if (!s) return std::unexpected(std::move(s).error());
            return bezoek(std::move(*s));
        }();
        if (!waarde) return std::unexpected(met_positie(std::move(waarde).error()));
        return waarde;
    }

    // As lees_str, with the string handed to `bezoek` as a view (see
    // lees_string_inhoud_in).
    template <class F>
    auto lees_str_in(std::string_view verwacht, std::string& opslag, F&& bezoek)
        -> std::invoke_result_t<F, std::string_view> {
        using R = std::invoke_result_t<F, std::string_view>;
        const auto peek = sla_witruimte_over();
        if (!peek) return std::unexpected(kijk_fout(Code::EofWhileParsingValue));
        R waarde = [&]() -> R {
            if (*peek != '"') return std::unexpected(ongeldig_type_hier(verwacht));
            neem();
            auto s = lees_string_inhoud_in(opslag);
            if (!s) return std::unexpected(std::move(s).error());
            return bezoek(*s);
        }();
        if (!waarde) return std::unexpected(met_positie(std::move(waarde).error()));
        return waarde;
    }

private:
    // Steps over the comma before the next element or member; nullopt when
    // the container closes here, else the byte that starts the next one.
    Resultaat<std::optional<unsigned char>> naar_volgend_lid(bool& eerste, unsigned char sluit, Code eof,
                                                             Code komma_of_einde);
    // A number where a numeric field stands; `verwacht` names the field's
    // type in the error for anything else.
    Resultaat<Getal> lees_getal_veld(std::string_view verwacht);
    Resultaat<std::uint64_t> lees_unsigned(std::string_view verwacht, std::uint64_t max);
    // The one UTF-8 check of the reader: the raw bytes of a string that has
    // just closed, from `begin` (after its opening quote) to before its
    // closing quote.
    Status controleer_utf8(std::size_t begin) const;
    Status lees_escape(std::string& uit);
    Status sla_escape_over();
    Resultaat<std::uint16_t> lees_hex4();
    Resultaat<Getal> lees_getal_vervolg(bool positief, std::uint64_t significand);
    Resultaat<double> lees_decimalen(bool positief, std::uint64_t significand, int exponent);
    Resultaat<double> lees_exponent(bool positief, std::uint64_t significand, int begin_exponent);
    Resultaat<double> lees_lang_getal(bool positief, std::uint64_t significand);
    Resultaat<double> naar_double(bool positief, std::uint64_t significand, int exponent);
    Status sla_getal_over();
    Resultaat<nlohmann::json> lees_waarde_lijst();
    Resultaat<nlohmann::json> lees_waarde_object();
    Positie positie_van(std::size_t index) const;

    std::string_view tekst_;
    Utf8 utf8_;
    std::size_t index_ = 0;
    int resterende_diepte_ = max_nesting;
};

// Reads one whole JSON text as an untyped tree (objects keep their keys in
// byte order; a repeated key keeps its last value).
Resultaat<nlohmann::json> lees_waarde_uit_tekst(std::string_view tekst, Utf8 utf8 = Utf8::Controleren);

}  // namespace zyl::json
