// The update check: fetches the signed update manifest over HTTPS, verifies
// its Ed25519 signature against the key built into the application and tells
// whether another version is offered. It downloads, installs and stores
// nothing.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace zyl::app {

// The document at the manifest address. The signature covers
// "<versie>|true" or "<versie>|false".
struct UpdateManifest {
    std::string versie;
    bool verplicht = false;
    std::string handtekening;  // 64 bytes as 128 hexadecimal digits, either case
};

// The reply of the update check.
struct UpdateStatus {
    std::string huidige_versie;
    std::string beschikbare_versie;
    bool update_beschikbaar = false;  // versie differs from the running version, byte for byte
    bool verplicht = false;
};

// Decodes a response body: one JSON object or array holding the manifest and
// nothing but white space around it, as UTF-8 text (controleer_update checks
// the bytes first). The error is the JSON reader's text.
zyl::json::Resultaat<UpdateManifest> lees_update_manifest(std::string_view body);

// The reply as compact JSON, keys in declared order.
std::string schrijf_update_status(const UpdateStatus& status);

// Where the manifest comes from and which key verifies it. The application
// always uses standaard_update_bron(); tests point it at a local server.
struct UpdateBron {
    std::string manifest_url;
    std::string publieke_sleutel_hex;
    // Certificate authorities (PEM) trusted instead of the system's roots.
    std::optional<std::filesystem::path> ca_bestand;
    std::chrono::milliseconds antwoord_limiet{std::chrono::seconds(30)};  // until the response arrives
    std::chrono::milliseconds body_limiet{std::chrono::seconds(30)};      // then for reading its body
};

// The build settings MANIFEST_URL and PUBLIEKE_SLEUTEL_HEX, the system's
// trusted roots and 30 seconds for each limit.
UpdateBron standaard_update_bron();

// The command: one GET of the manifest, then the signature check. The error
// is the text handed to the caller ("ZYL-UPDATE-00x: ...").
std::expected<UpdateStatus, std::string> controleer_update();
std::expected<UpdateStatus, std::string> controleer_update(const UpdateBron& bron);

}  // namespace zyl::app

template <>
struct zyl::json::RecordInfo<zyl::app::UpdateManifest> {
    using T = zyl::app::UpdateManifest;
    static constexpr std::string_view naam = "UpdateManifest";
    static constexpr auto velden = std::tuple{
        veld("versie", &T::versie),
        veld("verplicht", &T::verplicht),
        veld("handtekening", &T::handtekening),
    };
};

template <>
struct zyl::json::RecordInfo<zyl::app::UpdateStatus> {
    using T = zyl::app::UpdateStatus;
    static constexpr std::string_view naam = "UpdateStatus";
    static constexpr auto velden = std::tuple{
        veld("huidige_versie", &T::huidige_versie),
        veld("beschikbare_versie", &T::beschikbare_versie),
        veld("update_beschikbaar", &T::update_beschikbaar),
        veld("verplicht", &T::verplicht),
    };
};
