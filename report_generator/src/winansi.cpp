#include <array>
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

}  // namespace

void voeg_winansi_toe(std::string& uit, std::string_view utf8_tekst) {
    std::size_t i = 0;
    while (i < utf8_tekst.size()) {
        // Runs of printable ASCII as they are.
        std::size_t j = i;
        while (j < utf8_tekst.size() && utf8_tekst[j] >= 0x20 && utf8_tekst[j] < 0x7F) ++j;
        uit.append(utf8_tekst.substr(i, j - i));
        if (j == utf8_tekst.size()) return;
        std::size_t lengte;
        const char32_t c = utf8::decodeer(utf8_tekst, j, lengte);
        i = j + lengte;
        // Control characters have no glyph in the standard fonts.
        if (c >= 0xA0 && c <= 0xFF) {
            uit += static_cast<char>(c);
            continue;
        }
        char code = '?';
        for (const auto& [teken, waarde] : bijzonder) {
            if (teken == c) {
                code = static_cast<char>(waarde);
                break;
            }
        }
        uit += code;
    }
}

std::string naar_winansi(std::string_view utf8_tekst) {
    std::string uit;
    uit.reserve(utf8_tekst.size());
    voeg_winansi_toe(uit, utf8_tekst);
    return uit;
}

}  // namespace report_generator
