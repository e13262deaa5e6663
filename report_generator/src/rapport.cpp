/*
 * Draws a full report into a PdfDocument in a fixed order: the cover on the first layer, then
 * summary, findings table and action list, each starting on a new page. It then saves the document
 * and turns save errors into message strings. Fonts are loaded again for each section.
 */
#include "report_generator/rapport.hpp"

#include <fmt/format.h>

#include "json/fout.hpp"
#include "teksten.hpp"

namespace report_generator {

std::expected<PdfBytes, std::string> teken_rapport(const RapportModel& model, PdfDocument& document,
                                                   const LogoKandidaten& logo_kandidaten) {
    std::uint32_t paginanummer = 1;

    const Lettertypen voorblad_fonts = ZYL_PROBEER(laad_fonts(document));
    Tekenstaat voorblad{document, paginanummer, document.eerste_laag(), voorblad_fonts};
    teken_voorblad(voorblad, model, logo_kandidaten);
    // Restores the count to 1 whatever the cover did to it, so the summary page added next is
    // numbered 2.
    paginanummer = 1;

    const Laag samenvatting_laag = nieuwe_pagina(document, paginanummer);
    Tekenstaat samenvatting{document, paginanummer, samenvatting_laag, ZYL_PROBEER(laad_fonts(document))};
    teken_samenvatting(samenvatting, model);

    const Lettertypen tabel_fonts = ZYL_PROBEER(laad_fonts(document));
    Tekenstaat tabel{document, paginanummer, nieuwe_pagina(document, paginanummer), tabel_fonts};
    teken_bevindingen(tabel, model);

    const Lettertypen actie_fonts = ZYL_PROBEER(laad_fonts(document));
    Tekenstaat acties{document, paginanummer, nieuwe_pagina(document, paginanummer), actie_fonts};
    teken_actielijst(acties, model);

    auto bytes = document.opslaan();
    if (!bytes) {
        const auto& fout = bytes.error();
        // Flush failures get their own message; every other save failure shares the general one.
        if (fout.soort == OpslaanFout::Soort::Flush)
            return std::unexpected(fmt::format(teksten::buffer_flush_mislukt, fout.tekst));
        return std::unexpected(fmt::format(teksten::pdf_opslaan_mislukt, fout.tekst));
    }
    return std::move(*bytes);
}

std::expected<PdfBytes, std::string> teken_rapport(const RapportModel& model) {
    auto document = maak_pdf_document(model.organisatie_naam, PAGINA_BREEDTE, PAGINA_HOOGTE, LAAG_NAAM);
    // Uses a document titled with the organisation name, plus the standard logo candidates.
    return teken_rapport(model, *document, standaard_logo_kandidaten());
}

std::expected<PdfBytes, std::string> genereer_rapport_pdf(const RapportInvoer& invoer) {
    const RapportModel model = bouw_rapport_model(invoer);
    return teken_rapport(model);
}

}  // namespace report_generator
