/*
 * Checks for an update. It fetches a small manifest over HTTPS, checks that the body is UTF-8 and
 * parses it, and decodes the configured Ed25519 public key from hex. It then verifies the
 * manifest's signature over its version and mandatory flag, and reports whether that version
 * differs from the running one. Each failure comes back as one text: a fixed message from
 * teksten::update, sometimes followed by a detail.
 */
#include "app/update.hpp"

#include <span>
#include <utility>

#include "app/teksten.hpp"
#include "app/versie.hpp"
#include "json/tekst.hpp"
#include "update/ed25519.hpp"
#include "update/hex.hpp"
#include "update/https_client.hpp"
#include "update_instellingen.hpp"

namespace zyl::app {

namespace {

namespace tekst = teksten::update;

// The detail is appended with nothing between; an empty detail leaves the fixed text alone.
std::unexpected<std::string> fout(std::string_view tekst, std::string_view detail = {}) {
    std::string uit(tekst);
    uit += detail;
    return std::unexpected(std::move(uit));
}

// A manifest is a few hundred bytes; a body longer than this is not read.
constexpr std::size_t max_manifest_bytes = 64 * 1024;

// The signed message: the version, a vertical bar, and the flag in words.
std::string ondertekend_bericht(const UpdateManifest& manifest) {
    // Example: a mandatory manifest for version 1.2.0 must be signed over the text 1.2.0|true.
    return manifest.versie + "|" + (manifest.verplicht ? "true" : "false");
}

}  // namespace

zyl::json::Resultaat<UpdateManifest> lees_update_manifest(std::string_view body) {
    return zyl::json::lees_uit_tekst<UpdateManifest>(body);
}

std::string schrijf_update_status(const UpdateStatus& status) { return zyl::json::naar_json_tekst(status); }

// The default source comes from build-time settings, with no CA file given.
UpdateBron standaard_update_bron() {
    return UpdateBron{
        .manifest_url = std::string(instellingen::MANIFEST_URL),
        .publieke_sleutel_hex = std::string(instellingen::PUBLIEKE_SLEUTEL_HEX),
        .ca_bestand = std::nullopt,
    };
}

std::expected<UpdateStatus, std::string> controleer_update() { return controleer_update(standaard_update_bron()); }

std::expected<UpdateStatus, std::string> controleer_update(const UpdateBron& bron) {
    // The manifest first: a faulty key setting shows only once a well-formed
    // manifest has arrived.
    auto body = update::https_get({
        .url = bron.manifest_url,
        .ca_bestand = bron.ca_bestand,
        .antwoord_limiet = bron.antwoord_limiet,
        .body_limiet = bron.body_limiet,
        .max_body_bytes = max_manifest_bytes,
    });
    if (!body) {
        const auto& f = body.error();
        // Only a failure in the answer phase counts as a failed fetch; every other phase is
        // reported as a parse failure, with the client's description as detail.
        return fout(f.fase == update::HttpsFase::Antwoord ? tekst::ophalen_mislukt : tekst::parseren_mislukt,
                    f.beschrijving);
    }
    // Checked before parsing, so a body that is not UTF-8 gets its own detail text.
    if (!zyl::json::is_geldige_utf8(*body))
        return fout(tekst::parseren_mislukt, std::string(tekst::body_decoderen) + std::string(zyl::json::geen_utf8_tekst));
    auto manifest = lees_update_manifest(*body);
    if (!manifest) return fout(tekst::parseren_mislukt, std::string(tekst::body_decoderen) + manifest.error().tekst());

    const auto sleutel_bytes = update::decodeer_hex(bron.publieke_sleutel_hex);
    if (!sleutel_bytes) return fout(tekst::sleutel_configuratie);
    // The length is checked first, so the fixed-size span never reaches past the decoded bytes.
    if (sleutel_bytes->size() != update::ed25519_sleutel_lengte) return fout(tekst::sleutel_lengte);
    const auto sleutel = update::Ed25519Sleutel::decodeer(
        std::span<const unsigned char, update::ed25519_sleutel_lengte>(sleutel_bytes->data(),
                                                                        update::ed25519_sleutel_lengte));
    // decodeer refuses 32 bytes that do not encode a curve point.
    if (!sleutel) return fout(tekst::sleutel_ongeldig);

    const std::string bericht = ondertekend_bericht(*manifest);

    const auto handtekening = update::decodeer_hex(manifest->handtekening);
    if (!handtekening) return fout(tekst::handtekening_hex);
    if (handtekening->size() != update::ed25519_handtekening_lengte) return fout(tekst::handtekening_lengte);
    // The signature covers only the version and the flag, so no other manifest member is checked
    // by it.
    if (!sleutel->verifieer(bericht, std::span<const unsigned char, update::ed25519_handtekening_lengte>(
                                         handtekening->data(), update::ed25519_handtekening_lengte)))
        return fout(tekst::verificatie_mislukt);

    return UpdateStatus{
        .huidige_versie = std::string(APP_VERSIE),
        .beschikbare_versie = manifest->versie,
        .update_beschikbaar = manifest->versie != APP_VERSIE,
        .verplicht = manifest->verplicht,
    };
}

}  // namespace zyl::app
