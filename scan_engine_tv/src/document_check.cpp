#include "scan_engine_tv/document_check.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <openssl/evp.h>

#include "json/hex.hpp"
#include "platform/bestand.hpp"
#include "scan_engine_tv/tijd.hpp"
#include "teksten.hpp"

namespace scan_engine_tv {

namespace {

using nlohmann::json;

std::string tekst_van_lid(const json& element, std::string_view sleutel) {
    if (!element.is_object()) return {};
    const auto& object = element.get_ref<const json::object_t&>();
    const auto lid = object.find(sleutel);
    if (lid == object.end() || !lid->second.is_string()) return {};
    return lid->second.get<std::string>();
}

using zyl::platform::Bestandssoort;
using zyl::platform::BestandsFout;

ScanFout onbereikbaar(std::string_view pad, std::string_view tekst) {
    return ScanFout::pad_onbereikbaar(std::string(pad) + ": " + std::string(tekst));
}

ScanFout onbereikbaar(std::string_view pad, int os_fout) {
    return onbereikbaar(pad, zyl::platform::os_fout_tekst(os_fout));
}

// What a path names when it is no regular file (and no folder).
std::string_view geen_gewoon_bestand(Bestandssoort soort) {
    switch (soort) {
        case Bestandssoort::Fifo: return teksten::geen_bestand_maar_fifo;
        case Bestandssoort::Tekenapparaat: return teksten::geen_bestand_maar_tekenapparaat;
        case Bestandssoort::Blokapparaat: return teksten::geen_bestand_maar_blokapparaat;
        case Bestandssoort::Socket: return teksten::geen_bestand_maar_socket;
        default: return teksten::geen_gewoon_bestand;
    }
}

struct EvpContextVrijgeven {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

GevondenDocument zoek_document(const json& invoercontract, std::string_view vereist_document_type) {
    if (!invoercontract.is_object()) return {};
    const auto& contract = invoercontract.get_ref<const json::object_t&>();
    const auto configuratie = contract.find("scan_configuratie");
    if (configuratie == contract.end() || !configuratie->second.is_object()) return {};
    const auto& velden = configuratie->second.get_ref<const json::object_t&>();
    const auto lijst = velden.find("deep_dive_documenten");
    if (lijst == velden.end() || !lijst->second.is_array()) return {};
    for (const json& element : lijst->second) {
        if (tekst_van_lid(element, "document_type") == vereist_document_type)
            return {tekst_van_lid(element, "bestandspad"), tekst_van_lid(element, "bestandsnaam")};
    }
    return {};
}

std::expected<DocumentResultaat, ScanFout> controleer_document(std::string_view bestandspad,
                                                              std::string_view bestandsnaam,
                                                              std::string_view rule_id,
                                                              const AnnuleerVlag& annuleer_vlag) {
    DocumentResultaat resultaat{std::string(bestandsnaam), std::string(bestandspad), {}, {}, std::string(rule_id),
                                RegelStatus::Verkeerd};
    // A path with a NUL byte cannot name a file; passing it on would cut it
    // short and test another file.
    if (bestandspad.find('\0') != std::string_view::npos) return std::unexpected(onbereikbaar(bestandspad, EINVAL));

    // One open that cannot wait (a named pipe without a writer would block
    // it), and the file's facts from that same open file, so that what is
    // tested, timed and hashed is one and the same file.
    auto bestand = zyl::platform::LeesBestand::open(std::string(bestandspad));
    if (!bestand) {
        const BestandsFout& fout = bestand.error();
        if (fout.soort == BestandsFout::Soort::NietGevonden) return resultaat;  // only "not found" means missing
        if (fout.soort == BestandsFout::Soort::GeenGewoonBestand)
            return std::unexpected(onbereikbaar(bestandspad, geen_gewoon_bestand(fout.bestandssoort)));
        return std::unexpected(onbereikbaar(bestandspad, fout.tekst));
    }
    const zyl::platform::Bestandsfeiten& feiten = bestand->feiten();
    resultaat.laatst_gewijzigd = utc_tekst(Tijdstip{feiten.gewijzigd_seconden, feiten.gewijzigd_nanoseconden});

    const std::unique_ptr<EVP_MD_CTX, EvpContextVrijgeven> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::unexpected(onbereikbaar(bestandspad, ENOMEM));
    std::vector<std::byte> buffer(document_blokgrootte);
    // No more than the size it had when opened: a file that grows meanwhile
    // cannot keep the check going, and one that shrinks gives the digest of
    // what was read.
    std::uint64_t over = feiten.grootte;
    while (over > 0) {
        if (annuleer_vlag && annuleer_vlag->load(std::memory_order_acquire))
            return std::unexpected(ScanFout::geannuleerd());
        const auto blok = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), over));
        const auto n = bestand->lees(std::span(buffer.data(), blok));
        if (!n) return std::unexpected(onbereikbaar(bestandspad, n.error().tekst));
        if (*n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), *n) != 1)
            return std::unexpected(onbereikbaar(bestandspad, ENOMEM));
        over -= *n;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int lengte = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &lengte) != 1) return std::unexpected(onbereikbaar(bestandspad, ENOMEM));
    resultaat.sha256 = zyl::json::hex_tekst(std::span<const unsigned char>(digest, lengte));
    resultaat.status = RegelStatus::Goed;
    return resultaat;
}

}  // namespace scan_engine_tv
