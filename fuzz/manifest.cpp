// The update manifest as the update check takes it from a response body:
// decoded, then its signature's hex digits decoded and checked against the
// key built into the application. No network.
#include "hulp.hpp"

#include <span>

#include "app/update.hpp"
#include "json/record.hpp"
#include "update/ed25519.hpp"
#include "update/hex.hpp"

namespace {

using zyl::app::update::ed25519_handtekening_lengte;
using zyl::app::update::ed25519_sleutel_lengte;
using zyl::app::update::Ed25519Sleutel;

const std::optional<Ed25519Sleutel>& ingebouwde_sleutel() {
    static const std::optional<Ed25519Sleutel> sleutel = [] {
        const auto bytes = zyl::app::update::decodeer_hex(zyl::app::standaard_update_bron().publieke_sleutel_hex);
        if (!bytes || bytes->size() != ed25519_sleutel_lengte) zyl::fuzz::faal("the built-in key is 32 bytes");
        return Ed25519Sleutel::decodeer(std::span<const unsigned char, ed25519_sleutel_lengte>(bytes->data(), 32));
    }();
    return sleutel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tekst = zyl::fuzz::als_tekst(data, size);
    const auto manifest = zyl::app::lees_update_manifest(tekst);
    if (!manifest) return 0;

    // Round trip: the manifest written as JSON must read back and write out byte for byte the
    // same, so the writer and reader agree on every manifest the reader accepts.
    const std::string geschreven = zyl::json::naar_json_tekst(*manifest);
    const auto terug = zyl::app::lees_update_manifest(geschreven);
    if (!terug) zyl::fuzz::faal("the written manifest reads back", terug.error().tekst());
    zyl::fuzz::verwacht(zyl::json::naar_json_tekst(*terug) == geschreven, "the written manifest reads as itself",
                        geschreven);

    const auto handtekening = zyl::app::update::decodeer_hex(manifest->handtekening);
    if (!handtekening) return 0;
    // Twice the byte count equal to the digit count means every pair of digits became one byte,
    // with nothing skipped or left over.
    zyl::fuzz::verwacht(handtekening->size() * 2 == manifest->handtekening.size(), "two digits per byte");
    // The signature's first half is a point encoding; the key check reads
    // any 32 bytes.
    if (handtekening->size() >= ed25519_sleutel_lengte)
        (void)zyl::app::update::is_ed25519_punt(
            std::span<const unsigned char, ed25519_sleutel_lengte>(handtekening->data(), ed25519_sleutel_lengte));
    // Only a signature of exactly the Ed25519 length, with a built-in key that decoded, reaches
    // verification.
    if (handtekening->size() != ed25519_handtekening_lengte || !ingebouwde_sleutel()) return 0;
    // The signed message is the version, a '|' and the mandatory flag as text: version "1.2.0",
    // mandatory, gives "1.2.0|true"; the verdict is discarded because only the run through
    // verifieer matters here.
    const std::string bericht = manifest->versie + "|" + (manifest->verplicht ? "true" : "false");
    (void)ingebouwde_sleutel()->verifieer(
        bericht, std::span<const unsigned char, ed25519_handtekening_lengte>(handtekening->data(),
                                                                             ed25519_handtekening_lengte));
    return 0;
}
