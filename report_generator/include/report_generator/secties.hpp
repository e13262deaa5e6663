// The four sections of the report: cover, summary, findings table and
// action list, and the cover logo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report_generator/model.hpp"
#include "report_generator/opmaak.hpp"

namespace report_generator {

// The places where the cover logo is looked for, in order; an absent one is
// nullopt.
using LogoKandidaten = std::vector<std::optional<std::filesystem::path>>;

// VAST_LOGO_PAD, the running program's folder, <cwd>/app/icons, <cwd>/app.
LogoKandidaten standaard_logo_kandidaten();

// Decodes a PNG with libpng; nullopt for anything that libpng cannot decode
// into a whole image (bytes after the image data play no part).
std::optional<RgbaAfbeelding> decodeer_png(std::span<const std::uint8_t> bytes);

// Finds, reads, decodes and places the cover logo, and writes the logo line
// to standard error.
void plaats_logo(PdfDocument& document, Laag laag, const LogoKandidaten& kandidaten);
void plaats_logo(PdfDocument& document, Laag laag);

void teken_voorblad(Tekenstaat& staat, const RapportModel& model, const LogoKandidaten& kandidaten);
void teken_voorblad(Tekenstaat& staat, const RapportModel& model);

void teken_samenvatting(Tekenstaat& staat, const RapportModel& model);

struct Detailregels {
    std::vector<std::string> regels;  // one or two
    float blokhoogte = 0;
    float regelhoogte = 0;
};

// The lines of a finding's detail block in the findings table.
Detailregels detailregels(const RapportBevinding& bevinding);

void teken_bevindingen(Tekenstaat& staat, const RapportModel& model);
void teken_actielijst(Tekenstaat& staat, const RapportModel& model);

}  // namespace report_generator
