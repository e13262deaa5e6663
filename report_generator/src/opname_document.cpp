/*
 * A PdfDocument that renders nothing: each drawing call is stored as a command in opdrachten_, in
 * call order, to be inspected later. Font loading and saving can be made to fail on purpose
 * through laat_lettertype_falen and laat_opslaan_falen.
 */
#include "report_generator/pdf_document.hpp"

#include <utility>

namespace report_generator {

OpnameDocument::OpnameDocument(std::string titel, float breedte, float hoogte, std::string_view laag_naam)
    : titel_(std::move(titel)) {
    // The constructor records the first page itself, so pages added later follow it in the command
    // list.
    opdrachten_.emplace_back(opname::Pagina{breedte, hoogte, std::string(laag_naam)});
}

Laag OpnameDocument::voeg_pagina_toe(float breedte, float hoogte, std::string_view laag_naam) {
    opdrachten_.emplace_back(opname::Pagina{breedte, hoogte, std::string(laag_naam)});
    // The returned layer carries the value paginas_ had before this call.
    return Laag{static_cast<std::uint32_t>(paginas_++)};
}

std::expected<Lettertype, std::string> OpnameDocument::laad_lettertype(std::string_view naam) {
    // Every call counts, failed ones included, so the nth load counted from zero is the one that
    // laat_lettertype_falen(n, …) makes fail.
    const std::size_t n = ladingen_++;
    if (lettertype_fout_ && lettertype_fout_->first == n) return std::unexpected(lettertype_fout_->second);
    return Lettertype{static_cast<std::uint32_t>(n), std::string(naam)};
}

void OpnameDocument::vul_rechthoek(Laag laag, Rechthoek r, Kleur vulkleur) {
    opdrachten_.emplace_back(opname::Vlak{laag, r, vulkleur});
}

void OpnameDocument::omlijn_rechthoek(Laag laag, Rechthoek r, Kleur lijnkleur, float lijndikte) {
    opdrachten_.emplace_back(opname::Omlijning{laag, r, lijnkleur, lijndikte});
}

void OpnameDocument::trek_lijn(Laag laag, float x1, float y1, float x2, float y2, Kleur lijnkleur, float lijndikte) {
    // Each line stores the dash pattern in force when it is drawn, as set by the last
    // zet_streeppatroon.
    opdrachten_.emplace_back(opname::Lijn{laag, x1, y1, x2, y2, lijnkleur, lijndikte, streep_});
}

void OpnameDocument::zet_streeppatroon(Laag laag, std::optional<Streeppatroon> patroon) {
    streep_ = patroon;
    opdrachten_.emplace_back(opname::Streep{laag, patroon});
}

void OpnameDocument::plaats_tekst(Laag laag, std::string_view tekst, float grootte, float x, float y,
                                  const Lettertype& lettertype, Kleur vulkleur) {
    opdrachten_.emplace_back(opname::Tekst{laag, std::string(tekst), grootte, x, y, lettertype.naam, vulkleur});
}

void OpnameDocument::plaats_afbeelding(Laag laag, const RgbaAfbeelding& afbeelding, float x, float y, float breedte,
                                       float hoogte) {
    opdrachten_.emplace_back(opname::Afbeelding{laag, afbeelding.breedte, afbeelding.hoogte, x, y, breedte, hoogte});
}

std::expected<std::vector<std::uint8_t>, OpslaanFout> OpnameDocument::opslaan() {
    if (opslaan_fout_) return std::unexpected(*opslaan_fout_);
    // Without a staged failure, saving yields just the four bytes of a PDF header.
    return std::vector<std::uint8_t>{'%', 'P', 'D', 'F'};
}

void OpnameDocument::laat_lettertype_falen(std::size_t n, std::string tekst) {
    lettertype_fout_ = std::pair{n, std::move(tekst)};
}

void OpnameDocument::laat_opslaan_falen(OpslaanFout fout) { opslaan_fout_ = std::move(fout); }

}  // namespace report_generator
