// The report generator into memory. An input that starts with '{' or '['
// is a report record in JSON, as zyl-probe rapport reads it; any other input
// is cut into the record's fields directly, so that texts of any bytes and
// any length reach the layout.
#include "hulp.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "json/record.hpp"
#include "rapport_record.hpp"
#include "report_generator/opmaak.hpp"
#include "report_generator/pdf_document.hpp"
#include "report_generator/rapport.hpp"

namespace {

// The status and risk texts the report command writes, and now and then
// anything else.
std::string keuze(FuzzedDataProvider& bron, std::initializer_list<const char*> bekend) {
    const std::size_t i = bron.ConsumeIntegralInRange<std::size_t>(0, bekend.size());
    if (i < bekend.size()) return *(bekend.begin() + i);
    return bron.ConsumeRandomLengthString();
}

report_generator::RapportInvoer uit_bytes(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider bron(data, size);
    report_generator::RapportInvoer r;
    r.conformiteit = bron.ConsumeFloatingPoint<double>();
    r.hoog = bron.ConsumeIntegral<std::uint64_t>();
    r.midden = bron.ConsumeIntegral<std::uint64_t>();
    r.laag = bron.ConsumeIntegral<std::uint64_t>();
    r.organisatie_naam = bron.ConsumeRandomLengthString();
    r.scan_id = bron.ConsumeRandomLengthString();
    r.datum = bron.ConsumeRandomLengthString();
    r.uitgevoerd_door = bron.ConsumeRandomLengthString();
    while (bron.remaining_bytes() > 0) {
        report_generator::RapportBevinding b;
        b.status = keuze(bron, {"goed", "deels", "verkeerd"});
        b.risico = keuze(bron, {"laag", "midden", "hoog"});
        b.artikel = bron.ConsumeRandomLengthString();
        b.titel = bron.ConsumeRandomLengthString();
        b.toelichting = bron.ConsumeRandomLengthString();
        b.aanbeveling = bron.ConsumeRandomLengthString();
        r.bevindingen.push_back(std::move(b));
    }
    return r;
}

// The layout measures a text as it is drawn: one character a WinAnsi byte,
// and a cut text fits its width.
void meet_zoals_getekend(std::string_view tekst) {
    const std::string getekend = report_generator::naar_winansi(tekst);
    zyl::fuzz::verwacht(report_generator::geschatte_breedte(tekst, 2) == static_cast<float>(getekend.size()),
                        "the width estimate counts the characters drawn", tekst);
    zyl::fuzz::verwacht(report_generator::geschatte_breedte(report_generator::kap_af(tekst, 59), 8.5f) <= 59,
                        "a cut text fits its width", tekst);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    report_generator::RapportInvoer invoer;
    if (size > 0 && (data[0] == '{' || data[0] == '[')) {
        const auto tekst = zyl::fuzz::als_tekst(data, size);
        auto r = zyl::json::lees_uit_tekst<report_generator::RapportInvoer>(tekst);
        if (!r) return 0;
        invoer = std::move(*r);
    } else {
        invoer = uit_bytes(data, size);
    }
    meet_zoals_getekend(invoer.organisatie_naam);
    for (const auto& b : invoer.bevindingen) {
        meet_zoals_getekend(b.titel);
        meet_zoals_getekend(b.toelichting);
    }
    const auto pdf = report_generator::genereer_rapport_pdf(invoer);
    if (pdf) {
        const std::string_view bytes(reinterpret_cast<const char*>(pdf->data()), pdf->size());
        zyl::fuzz::verwacht(bytes.starts_with("%PDF-"), "a report is a PDF");
    }
    return 0;
}
