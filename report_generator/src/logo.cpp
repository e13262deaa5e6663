// The cover logo: looked up in fixed places, decoded and checked with libpng
// before anything of it reaches the PDF writer.
#include <png.h>

#include <fmt/format.h>
#include <system_error>

#include "platform/bestand.hpp"
#include "platform/proces.hpp"
#include "report_generator/secties.hpp"
#include "teksten.hpp"

#ifndef VAST_LOGO_PAD
#error "VAST_LOGO_PAD must be defined by the build"
#endif

namespace report_generator {

namespace {

// The pixel buffer is allocated from the size that the file's header
// declares, before any image data has been read and checked: without a
// limit, a damaged or hostile file of a few bytes could ask for gigabytes. A
// logo never comes near it.
constexpr std::uint64_t max_pixels = 64ull * 1024 * 1024;

// The logo file is read whole before it is decoded, so its size needs a
// limit of its own: a larger candidate (a damaged file, or a sparse one of
// 100 GiB, which no buffer could hold) is no logo. A logo is some kilobytes.
constexpr std::uint64_t max_logo_bytes = 16ull * 1024 * 1024;

std::optional<std::filesystem::path> programmamap() {
    auto map = zyl::platform::programmamap();
    if (!map || map->empty()) return std::nullopt;
    return std::move(*map);
}

std::optional<std::filesystem::path> werkmap() {
    std::error_code fout;
    auto map = std::filesystem::current_path(fout);
    if (fout) return std::nullopt;
    return map;
}

bool is_bestand(const std::filesystem::path& pad) {
    const auto feiten = zyl::platform::feiten_van(pad);
    return feiten && feiten->soort == zyl::platform::Bestandssoort::GewoonBestand;
}

}  // namespace

LogoKandidaten standaard_logo_kandidaten() {
    const std::filesystem::path naam{std::string(teksten::logo_bestandsnaam)};
    LogoKandidaten kandidaten;
    kandidaten.emplace_back(std::filesystem::path(VAST_LOGO_PAD));
    const auto programma = programmamap();
    kandidaten.push_back(programma ? std::optional(*programma / naam) : std::nullopt);
    const auto wd1 = werkmap();
    kandidaten.push_back(wd1 ? std::optional(*wd1 / "app" / "icons" / naam) : std::nullopt);
    const auto wd2 = werkmap();
    kandidaten.push_back(wd2 ? std::optional(*wd2 / "app" / naam) : std::nullopt);
    return kandidaten;
}

std::optional<RgbaAfbeelding> decodeer_png(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    png_image beeld{};
    beeld.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&beeld, bytes.data(), bytes.size())) return std::nullopt;
    if (beeld.width == 0 || beeld.height == 0 ||
        static_cast<std::uint64_t>(beeld.width) * beeld.height > max_pixels) {
        png_image_free(&beeld);
        return std::nullopt;
    }
    beeld.format = PNG_FORMAT_RGBA;
    RgbaAfbeelding uit;
    uit.breedte = beeld.width;
    uit.hoogte = beeld.height;
    uit.pixels.resize(PNG_IMAGE_SIZE(beeld));
    // Reads every row and checks every chunk's CRC; a truncated or damaged
    // file fails here.
    if (!png_image_finish_read(&beeld, nullptr, uit.pixels.data(), 0, nullptr)) {
        png_image_free(&beeld);
        return std::nullopt;
    }
    png_image_free(&beeld);
    return uit;
}

void plaats_logo(PdfDocument& document, Laag laag, const LogoKandidaten& kandidaten) {
    std::optional<RgbaAfbeelding> logo;
    for (const auto& kandidaat : kandidaten) {
        if (!kandidaat || !is_bestand(*kandidaat)) continue;
        if (const auto bytes = zyl::platform::lees_hele_bestand(*kandidaat, max_logo_bytes))
            logo = decodeer_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
        break;
    }
    if (logo) {
        const float h = 80;
        const float w = 80.0f * static_cast<float>(logo->breedte) / static_cast<float>(logo->hoogte);
        document.plaats_afbeelding(laag, *logo, (PAGINA_BREEDTE - w) * 0.5f, 505, w, h);
    }
    const std::string regel =
        fmt::format(teksten::logo_regel, logo ? teksten::logo_geladen : teksten::logo_niet_gevonden);
    zyl::platform::schrijf_standaardfout(regel);
}

void plaats_logo(PdfDocument& document, Laag laag) { plaats_logo(document, laag, standaard_logo_kandidaten()); }

}  // namespace report_generator
