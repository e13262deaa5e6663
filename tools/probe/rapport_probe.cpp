/*
 * Reads a report record from a JSON file, passes it to the report generator, writes the PDF bytes
 * to the output path and reports the page count found by scanning those bytes. A failure while
 * reading, decoding, generating or writing ends in one ERR line instead.
 */
#include "uitvoer.hpp"
#include "rapport_probe.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "json/tekst.hpp"
#include "platform/fout.hpp"
#include "rapport_record.hpp"
#include "report_generator/rapport.hpp"

namespace zyl::probe {

namespace {

using zyl::probe::ok;
using zyl::probe::err;

// Pages as the PDF's page tree counts them: every "/Type /Page" object that
// is not the "/Pages" node.
std::size_t tel_paginas(const std::vector<std::uint8_t>& pdf) {
    const std::string_view tekst(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    constexpr std::string_view sleutel = "/Type /Page";
    std::size_t n = 0;
    for (auto i = tekst.find(sleutel); i != std::string_view::npos; i = tekst.find(sleutel, i + 1)) {
        const auto na = i + sleutel.size();
        // A following 's' means the match is "/Type /Pages", the page tree node, so it is not
        // counted.
        if (na < tekst.size() && tekst[na] == 's') continue;
        ++n;
    }
    return n;
}

}  // namespace

int rapport(const char* invoer_pad, const char* pdf_pad) {
    auto tekst = zyl::json::lees_utf8_bestand(invoer_pad);
    if (!tekst) return err(tekst.error());
    auto invoer = zyl::json::lees_uit_tekst<report_generator::RapportInvoer>(*tekst);
    if (!invoer) return err(invoer.error().tekst());
    auto pdf = report_generator::genereer_rapport_pdf(*invoer);
    if (!pdf) return err(pdf.error());

    std::ofstream uit(pdf_pad, std::ios::binary | std::ios::trunc);
    if (uit) uit.write(reinterpret_cast<const char*>(pdf->data()), static_cast<std::streamsize>(pdf->size()));
    if (uit) uit.close();
    // The write and the close run only while the stream is still good, so this one check covers
    // the open, the write and the close.
    if (!uit) return err(zyl::platform::os_fout_tekst(errno));
    return ok(std::to_string(tel_paginas(*pdf)));
}

}  // namespace zyl::probe
