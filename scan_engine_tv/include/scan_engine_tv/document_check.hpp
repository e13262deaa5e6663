// The document check of document rules: find the user's document of the
// required kind in the input contract, and check it on disk (existence,
// last-write time, SHA-256 of the whole content).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "scan_engine_tv/engine.hpp"

namespace scan_engine_tv {

struct GevondenDocument {
    std::string bestandspad;   // "" when there was none
    std::string bestandsnaam;  // "" when there was none
};

// The first element of scan_configuratie.deep_dive_documenten whose
// document_type equals the required kind byte for byte. Cannot fail.
GevondenDocument zoek_document(const nlohmann::json& invoercontract, std::string_view vereist_document_type);

// Status 0 with time and digest when the path names a regular file, status
// 2 when it is not found; PadOnbereikbaar ("<path>: <system text> (os error
// N)") when it cannot be opened or read, and ("<path>: geen gewoon bestand
// ...") when it names a named pipe, a device or another thing that is no
// regular file. The time and the digest describe the file as it was opened:
// at most the size it had then is read. `annuleer_vlag`, when given, is
// tested before each block; found set, the check ends with Geannuleerd.
std::expected<DocumentResultaat, ScanFout> controleer_document(std::string_view bestandspad,
                                                              std::string_view bestandsnaam,
                                                              std::string_view rule_id,
                                                              const AnnuleerVlag& annuleer_vlag = {});

// Blocks in which a document is read for hashing.
inline constexpr std::size_t document_blokgrootte = 65'536;

}  // namespace scan_engine_tv
