// The report generator's entry: a report record in, the bytes of the
// complete PDF report (or an error text) out.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "report_generator/model.hpp"
#include "report_generator/pdf_document.hpp"
#include "report_generator/secties.hpp"

namespace report_generator {

using PdfBytes = std::vector<std::uint8_t>;

// Draws the four sections into `document` (created with the model's
// organisation name as title and its first page) and saves it. Errors:
// "Font laden mislukt: {}", "PDF opslaan mislukt: {}", "Buffer flush mislukt: {}".
std::expected<PdfBytes, std::string> teken_rapport(const RapportModel& model, PdfDocument& document,
                                                   const LogoKandidaten& logo_kandidaten);
// The same into a new libharu document, with the standard logo places.
std::expected<PdfBytes, std::string> teken_rapport(const RapportModel& model);

std::expected<PdfBytes, std::string> genereer_rapport_pdf(const RapportInvoer& invoer);

}  // namespace report_generator
