// The HTTPS client: one GET, the whole body read into memory up to a limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace zyl::app::update {

struct HttpsVerzoek {
    std::string url;
    // Certificate authorities (PEM) trusted instead of the system's roots.
    std::optional<std::filesystem::path> ca_bestand;
    // How long the response may take to arrive (redirects included), and
    // then, separately, how long reading its body may take.
    std::chrono::milliseconds antwoord_limiet{std::chrono::seconds(30)};
    std::chrono::milliseconds body_limiet{std::chrono::seconds(30)};
    // The most bytes of body that are read; a longer body ends the transfer
    // with a failure.
    std::size_t max_body_bytes = 65536;
};

// Where a failed transfer stopped: before the final response had arrived, or
// while its body was being read.
enum class HttpsFase { Antwoord, Body };

struct HttpsFout {
    HttpsFase fase;
    std::string beschrijving;
};

// Sends the GET without headers of our own and returns the final response's
// body, whatever its status, when it is no longer than max_body_bytes. Only https is spoken, redirects included (at
// most 10 are followed); the certificate and the host name are verified.
std::expected<std::string, HttpsFout> https_get(const HttpsVerzoek& verzoek);

}  // namespace zyl::app::update
