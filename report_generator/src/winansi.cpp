#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <array>
#include <optional>
#include <utility>

#include "winansi.hpp"

#include "report_generator/pdf_document.hpp"
#include "utf8.hpp"

namespace report_generator {

namespace {

// The characters that Windows-1252 places in 0x80–0x9F.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> bijzonder{{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

// Letters of Latin Extended-A that do not decompose, drawn as the letter they
// are written like; the modifier apostrophe (of ŉ, and of ʼs-Hertogenbosch
// where an input method writes it) as the closing quote it looks like.
constexpr std::array<std::pair<char32_t, unsigned char>, 13> zonder_ontleding{{
    {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'}, {0x0138, 'k'}, {0x0141, 'L'},
    {0x0142, 'l'}, {0x014A, 'N'}, {0x014B, 'n'}, {0x0166, 'T'}, {0x0167, 't'}, {0x02BC, 0x92},
}};

// The character's own byte in the encoding, or that of the table above.
std::optional<char> eigen_vorm(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (const auto& [teken, waarde] : bijzonder)
        if (teken == c) return static_cast<char>(waarde);
    for (const auto& [teken, waarde] : zonder_ontleding)
        if (teken == c) return static_cast<char>(waarde);
    return std::nullopt;
}

bool is_combinatieteken(char32_t c) {
    return c != utf8::ongeldig && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

const UNormalizer2* normalisator(const UNormalizer2* (*instantie)(UErrorCode*)) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = instantie(&status);
    return U_SUCCESS(status) ? n : nullptr;
}

const UNormalizer2* nfc() {
    static const UNormalizer2* n = normalisator(unorm2_getNFCInstance);
    return n;
}
const UNormalizer2* nfkc() {
    static const UNormalizer2* n = normalisator(unorm2_getNFKCInstance);
    return n;
}
const UNormalizer2* nfkd() {
    static const UNormalizer2* n = normalisator(unorm2_getNFKDInstance);
    return n;
}

// Calls stap(character) for each character of UTF-16 text.
template <class F>
void voor_elk(const UChar* s, int32_t lengte, F&& stap) {
    for (int32_t i = 0; i < lengte;) {
        UChar32 c;
        U16_NEXT(s, i, lengte, c);
        stap(static_cast<char32_t>(c));
    }
}

// A character of a compatibility form: its own form, or its decomposition
// without the combining marks when each letter of that has one. False when
// it has none.
bool voeg_deel_toe(std::string& uit, char32_t deel) {
    if (is_combinatieteken(deel)) return true;
    if (const auto eigen = eigen_vorm(deel)) {
        uit += *eigen;
        return true;
    }
    std::array<UChar, 32> ontleding;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = unorm2_getDecomposition(nfkd(), static_cast<UChar32>(deel), ontleding.data(),
                                              static_cast<int32_t>(ontleding.size()), &status);
    if (U_FAILURE(status) || n <= 0) return false;
    bool past = true;
    voor_elk(ontleding.data(), n, [&](char32_t letter) {
        if (!past || is_combinatieteken(letter)) return;
        const auto eigen = eigen_vorm(letter);
        past = eigen.has_value();
        if (past) uit += *eigen;
    });
    return past;
}

// A character in its own form or, failing that, in its compatibility form
// (NFKC) of which every character has a form; otherwise one "?".
void voeg_vorm_toe(std::string& uit, char32_t c) {
    if (const auto eigen = eigen_vorm(c)) {
        uit += *eigen;
        return;
    }
    const std::size_t begin = uit.size();
    // Control characters have no glyph in the standard fonts.
    if (c >= 0xA0 && c != utf8::ongeldig && nfkc() && nfkd()) {
        UChar bron[2];
        int32_t bron_lengte = 0;
        U16_APPEND_UNSAFE(bron, bron_lengte, static_cast<UChar32>(c));
        // The longest compatibility form of one character is 18 characters.
        std::array<UChar, 64> vorm;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t lengte = unorm2_normalize(nfkc(), bron, bron_lengte, vorm.data(),
                                                static_cast<int32_t>(vorm.size()), &status);
        bool past = U_SUCCESS(status);
        if (past) voor_elk(vorm.data(), lengte, [&](char32_t deel) { past = past && voeg_deel_toe(uit, deel); });
        if (past && uit.size() > begin) return;
    }
    uit.resize(begin);
    uit += '?';
}

// A character with the combining marks after it: composed (NFC) where the
// encoding has the letter with its marks, then each character in its form;
// marks that remain are dropped.
void voeg_samenstelling_toe(std::string& uit, char32_t letter, std::string_view tekens) {
    // Base and marks as UTF-16; beyond the 30 marks that stream-safe text
    // allows a character, marks are only dropped.
    constexpr int32_t max_tekens = 30;
    constexpr std::size_t bron_grootte = 2 + 2 * max_tekens;
    std::array<UChar, bron_grootte> bron;
    int32_t lengte = 0;
    U16_APPEND_UNSAFE(bron.data(), lengte, static_cast<UChar32>(letter));
    int32_t aantal = 0;
    utf8::voor_elk_teken(tekens, [&](char32_t c, std::string_view) {
        U16_APPEND_UNSAFE(bron.data(), lengte, static_cast<UChar32>(c));
        return ++aantal < max_tekens;
    });
    // Room for what composing gives back (a few characters decompose under NFC).
    std::array<UChar, 4 * bron_grootte> samengesteld;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = nfc() ? unorm2_normalize(nfc(), bron.data(), lengte, samengesteld.data(),
                                               static_cast<int32_t>(samengesteld.size()), &status)
                            : 0;
    if (!nfc() || U_FAILURE(status)) {
        voeg_vorm_toe(uit, letter);
        return;
    }
    voor_elk(samengesteld.data(), n, [&](char32_t c) {
        if (!is_combinatieteken(c)) voeg_vorm_toe(uit, c);
    });
}

}  // namespace

void Tekeneenheden::lees_eenheid() {
    std::size_t n;
    teken_ = utf8::decodeer(tekst_, begin_, n);
    // The combining marks that follow belong to the unit.
    std::size_t eind = begin_ + n;
    while (eind < tekst_.size() && static_cast<unsigned char>(tekst_[eind]) >= 0x80) {
        std::size_t m;
        if (!is_combinatieteken(utf8::decodeer(tekst_, eind, m))) break;
        eind += m;
    }
    lengte_ = eind - begin_;
    vorm_.clear();
    if (teken_ == utf8::ongeldig) {
        vorm_ = '?';
    } else if (is_combinatieteken(teken_)) {
        // Marks without a letter before them are dropped.
    } else if (eind == begin_ + n) {
        voeg_vorm_toe(vorm_, teken_);
    } else {
        voeg_samenstelling_toe(vorm_, teken_, tekst_.substr(begin_ + n, eind - begin_ - n));
    }
    getekend_ = vorm_;
}

void voeg_winansi_toe(std::string& uit, std::string_view utf8_tekst) {
    const auto& t = utf8_tekst;
    std::size_t i = 0;
    while (i < t.size()) {
        // Runs of printable ASCII as they are; the last character of a run
        // goes to the units when a character that may be a mark follows.
        std::size_t j = i;
        while (j < t.size() && t[j] >= 0x20 && t[j] < 0x7F) ++j;
        if (j > i && j < t.size() && static_cast<unsigned char>(t[j]) >= 0x80) --j;
        uit.append(t.substr(i, j - i));
        if (j == t.size()) return;
        Tekeneenheden eenheid(t, j);
        eenheid.volgende();
        uit += eenheid.getekend();
        i = j + eenheid.bron().size();
    }
}

std::size_t getekende_lengte(std::string_view utf8_tekst) {
    // Each ASCII character is drawn as one, a control character as "?".
    std::size_t i = 0;
    while (i < utf8_tekst.size() && static_cast<unsigned char>(utf8_tekst[i]) < 0x80) ++i;
    if (i == utf8_tekst.size()) return i;
    // The last of them may take combining marks.
    if (i > 0) --i;
    std::size_t n = i;
    Tekeneenheden eenheden(utf8_tekst, i);
    while (eenheden.volgende()) n += eenheden.getekend().size();
    return n;
}

std::string naar_winansi(std::string_view utf8_tekst) {
    std::string uit;
    uit.reserve(utf8_tekst.size());
    voeg_winansi_toe(uit, utf8_tekst);
    return uit;
}

}  // namespace report_generator
