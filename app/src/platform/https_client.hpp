// The HTTPS client: one GET, the whole body read into memory.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace zyl::app::platform {

struct HttpsVerzoek {
    std::string url;
    // Certificate authorities (PEM) trusted instead of the system's roots.
    std::optional<std::filesystem::path> ca_bestand;
    // How long the response may take to arrive (redirects included), and
    // then, separately, how long reading its body may take.
    std::chrono::milliseconds antwoord_limiet{std::chrono::seconds(30)};
    std::chrono::milliseconds body_limiet{std::chrono::seconds(30)};
};

// Where a failed transfer stopped: before the final response had arrived, or
// while its body was being read.
enum class HttpsFase { Antwoord, Body };

struct HttpsFout {
    HttpsFase fase;
    std::string beschrijving;
};

// Sends the GET without headers of our own and returns the final response's
// body, whatever its status. Only https is spoken, redirects included (at
// most 10 are followed); the certificate and the host name are verified.
std::expected<std::string, HttpsFout> https_get(const HttpsVerzoek& verzoek);

}  // namespace zyl::app::platform
