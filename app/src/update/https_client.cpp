/*
 * Performs one HTTPS GET with libcurl and keeps the final response's body in memory, with one time
 * limit for the wait for that response and another for reading its body. https_get fills one
 * Overdracht per call and hands its address to three callbacks: bij_header notes when the final
 * response's headers are complete, bij_data appends body bytes up to max_body_bytes, and
 * bij_voortgang aborts once the current phase's limit has passed. After curl_easy_perform returns,
 * the flags the callbacks left in Overdracht choose the failure and its phase; curl's own message
 * is used only when none of them is set.
 */
#include "update/https_client.hpp"

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include <curl/curl.h>
#include <fmt/format.h>

namespace zyl::app::update {

namespace {

using Klok = std::chrono::steady_clock;

// Passed as CURLOPT_MAXREDIRS; https_client.hpp promises callers this same count, so the two must
// change together.
constexpr long max_redirects = 10;

// Lets the unique_ptr in https_get release the easy handle on every return path.
struct CurlVrijgever {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// What the callbacks learn about the transfer as it goes.
struct Overdracht {
    // Needed by bij_header to ask curl for the status code of the response whose header block has
    // just ended.
    CURL* curl = nullptr;
    Klok::time_point begin;
    std::chrono::milliseconds antwoord_limiet;
    std::chrono::milliseconds body_limiet;
    // Reset at each status line, so a Location seen in an earlier redirect does not make a later
    // response count as a redirect.
    bool locatie_gezien = false;  // in the current header block
    bool antwoord_binnen = false;  // the final response's headers are complete
    // Set when antwoord_binnen turns true; the body limit is measured from here, not from begin.
    Klok::time_point body_begin;
    // Empty unless bij_voortgang aborted; https_get reads it after the transfer to tell a timeout
    // from other curl failures.
    std::optional<HttpsFase> verlopen;  // the limit that ended the transfer
    std::size_t max_body_bytes = 0;
    bool te_groot = false;  // the body went past max_body_bytes
    std::string body;
};

// Only the characters of s are folded to lower case, so prefix must be given in lower case:
// "Location: x" matches "location:", but a prefix "Location:" would never match.
bool begint_met_zonder_hoofdletters(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// At the back CR and LF are stripped too, because curl passes each header line with its line end;
// an empty result is the blank line that closes a header block.
std::string_view zonder_witruimte(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Tracks the phase: a header block that ends a redirect which will be
// followed, or an informational response, keeps the transfer waiting for
// the response; any other ends the wait and starts the body's limit.
std::size_t bij_header(char* data, std::size_t grootte, std::size_t aantal, void* gebruiker) {
    // gebruiker is the &o given as CURLOPT_HEADERDATA.
    auto& o = *static_cast<Overdracht*>(gebruiker);
    const std::size_t lengte = grootte * aantal;
    const std::string_view regel(data, lengte);
    // Once the final headers are in, later lines are trailers and must neither clear the body nor
    // restart the phase.
    if (o.antwoord_binnen) return lengte;  // trailers
    if (begint_met_zonder_hoofdletters(regel, "http/")) {
        // A status line opens a new header block, so the previous response's Location and any
        // bytes kept for it no longer count.
        o.locatie_gezien = false;
        o.body.clear();
    } else if (begint_met_zonder_hoofdletters(regel, "location:")) {
        // Only a Location with a value counts: a 3xx whose Location is empty is then taken as the
        // final response.
        o.locatie_gezien = !zonder_witruimte(regel.substr(std::strlen("location:"))).empty();
    } else if (zonder_witruimte(regel).empty()) {
        long status = 0;
        // If curl_easy_getinfo fails, status stays 0, which is neither informational nor a
        // redirect, so the block counts as final.
        curl_easy_getinfo(o.curl, CURLINFO_RESPONSE_CODE, &status);
        const bool informatief = status >= 100 && status < 200;
        // A 301 with a Location keeps the wait going; a 304 or a 301 without a Location ends it,
        // as does any 200 or 404.
        const bool doorverwijzing = status >= 300 && status < 400 && o.locatie_gezien;
        if (!informatief && !doorverwijzing) {
            o.antwoord_binnen = true;
            o.body_begin = Klok::now();
        }
    }
    return lengte;
}

std::size_t bij_data(char* data, std::size_t grootte, std::size_t aantal, void* gebruiker) {
    auto& o = *static_cast<Overdracht*>(gebruiker);
    const std::size_t lengte = grootte * aantal;
    // Stops before the body outgrows its limit: a server that sends without
    // end would otherwise fill the memory until the time limit.
    if (lengte > o.max_body_bytes - o.body.size()) {
        o.te_groot = true;
        return 0;  // anything but `lengte` ends the transfer
    }
    o.body.append(data, lengte);
    return lengte;
}

// Called by curl again and again while the transfer runs; a non-zero return aborts it. Before the
// final headers the answer limit is counted from begin, after them the body limit from body_begin.
int bij_voortgang(void* gebruiker, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& o = *static_cast<Overdracht*>(gebruiker);
    const auto nu = Klok::now();
    if (!o.antwoord_binnen && nu - o.begin >= o.antwoord_limiet) {
        o.verlopen = HttpsFase::Antwoord;
        return 1;
    }
    if (o.antwoord_binnen && nu - o.body_begin >= o.body_limiet) {
        o.verlopen = HttpsFase::Body;
        return 1;
    }
    return 0;
}

// curl_global_init must run once before any easy handle is used; call_once gives that even when
// several threads call https_get at the same time.
void initialiseer_curl() {
    static std::once_flag eenmaal;
    std::call_once(eenmaal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only failures in the Body phase get the prefix, so the message says that the response itself had
// arrived.
HttpsFout mislukt(HttpsFase fase, std::string beschrijving) {
    if (fase == HttpsFase::Body) beschrijving = "error reading response body: " + beschrijving;
    return {fase, std::move(beschrijving)};
}

}  // namespace

std::expected<std::string, HttpsFout> https_get(const HttpsVerzoek& verzoek) {
    // curl gets the URL as a C string, which would end at the NUL and name a different address.
    if (verzoek.url.find('\0') != std::string::npos)
        return std::unexpected(mislukt(HttpsFase::Antwoord, "URL contains a NUL byte"));
    initialiseer_curl();
    std::unique_ptr<CURL, CurlVrijgever> curl(curl_easy_init());
    if (!curl) return std::unexpected(mislukt(HttpsFase::Antwoord, "could not start the HTTP client"));
    // Raw pointer only for the setopt calls; ownership stays with the unique_ptr.
    CURL* c = curl.get();

    // The callbacks receive &o, so o must stay in scope until curl_easy_perform has returned,
    // which it does here.
    Overdracht o;
    o.curl = c;
    o.antwoord_limiet = verzoek.antwoord_limiet;
    o.body_limiet = verzoek.body_limiet;
    o.max_body_bytes = verzoek.max_body_bytes;
    // Zero-filled so that a first byte still zero after a failure means curl wrote no detail and
    // curl_easy_strerror is used instead.
    char foutbuffer[CURL_ERROR_SIZE] = {};
    // Held in a named string so the pointer given to CURLOPT_CAINFO stays valid until the transfer
    // is over.
    const std::string ca = verzoek.ca_bestand ? verzoek.ca_bestand->string() : std::string();

    // Joined with && so the first refused option skips the rest; any refusal gives the same single
    // error. The protocol lists limit both the first request and every redirect to https, NOSIGNAL
    // keeps curl's timeouts from using signals, and VERIFYHOST 2 demands that the certificate name
    // the host.
    bool ingesteld = curl_easy_setopt(c, CURLOPT_URL, verzoek.url.c_str()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, max_redirects) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, foutbuffer) == CURLE_OK &&
        // Connecting (name resolution and TLS included) is part of the wait
        // for the response; the progress callback enforces both limits.
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(verzoek.antwoord_limiet.count())) ==
            CURLE_OK &&
        // A proxy's answer to CONNECT is not the server's response.
        curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, bij_header) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &o) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, bij_data) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &o) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, bij_voortgang) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &o) == CURLE_OK;
    // With a CA file it replaces the default bundle, and CAPATH is set to null so no certificate
    // directory is searched besides it.
    if (ingesteld && verzoek.ca_bestand)
        ingesteld = curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<char*>(nullptr)) == CURLE_OK;
    if (!ingesteld) return std::unexpected(mislukt(HttpsFase::Antwoord, "the HTTP client refused its settings"));

    // Set just before the transfer, so the answer limit covers name resolution, connecting, TLS
    // and every redirect.
    o.begin = Klok::now();
    const CURLcode resultaat = curl_easy_perform(c);
    // FAILONERROR is not set, so a 404 or 500 also ends with CURLE_OK and its body is returned as
    // success.
    if (resultaat == CURLE_OK) return std::move(o.body);

    // Checked before curl's message: bij_data's refusal reaches curl as a write error whose own
    // text would not name the limit.
    if (o.te_groot)
        return std::unexpected(
            mislukt(HttpsFase::Body, fmt::format("response body larger than {} bytes", verzoek.max_body_bytes)));
    // An empty optional compares unequal to both phases, so only a real timeout takes these two
    // branches.
    if (o.verlopen == HttpsFase::Antwoord)
        return std::unexpected(mislukt(
            HttpsFase::Antwoord, fmt::format("no response within {} milliseconds", verzoek.antwoord_limiet.count())));
    if (o.verlopen == HttpsFase::Body)
        return std::unexpected(mislukt(HttpsFase::Body,
                                       fmt::format("body not read within {} milliseconds ({} bytes received)",
                                                   verzoek.body_limiet.count(), o.body.size())));
    // curl's error buffer, when filled, is more specific than the general text for the result
    // code.
    std::string beschrijving = foutbuffer[0] != '\0' ? std::string(foutbuffer) : curl_easy_strerror(resultaat);
    // Any failure after the final headers arrived counts as a Body failure and gets its prefix
    // from mislukt.
    return std::unexpected(mislukt(o.antwoord_binnen ? HttpsFase::Body : HttpsFase::Antwoord, std::move(beschrijving)));
}

}  // namespace zyl::app::update
