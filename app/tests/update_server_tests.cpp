// The update check end to end against a local HTTPS server with a test
// certificate authority and keys made in the test.
#include <chrono>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/update.hpp"
#include "test_https_server.hpp"

namespace zyl::app {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fetch failures are matched with StartsWith on this prefix because the text after it comes from
// the transport and varies. Only the response timeout of the "geen-antwoord" route is compared in
// full.
constexpr std::string_view ophalen_mislukt = "ZYL-UPDATE-003: manifest ophalen mislukt: ";
// This prefix also covers failures while reading the body, not only malformed JSON. A stalled
// body, a body over 65536 bytes and a connection closed early all arrive under it, not under
// ophalen_mislukt.
constexpr std::string_view parseren_mislukt = "ZYL-UPDATE-003: manifest parseren mislukt: ";

// Folds success and failure into one string so each EXPECT_EQ compares a single value. A failing
// case then prints both what came back and what was expected.
std::string als_regel(const std::expected<UpdateStatus, std::string>& r) {
    if (!r) return "ERR " + r.error();
    return "OK " + schrijf_update_status(*r);
}

// Only a to f are raised, which covers hexadecimal text: "0a9f" becomes "0A9F", and every other
// character stays as it is.
std::string hoofdletters(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// All tests share one HTTPS server and one signing key, made once per suite. Manifests are signed
// with that key and bron() configures its public key, so a signature verifies unless a case
// changes the body, the signature or the key.
class UpdateServer : public ::testing::Test {
protected:
    // Runs before the first test of the suite; until then both static pointers are null, so
    // server() and sleutel() may not be used earlier.
    static void SetUpTestSuite() {
        server_ = new test::TestHttpsServer;
        sleutel_ = new test::TestSleutel;
    }
    static void TearDownTestSuite() {
        delete server_;
        delete sleutel_;
        server_ = nullptr;
        sleutel_ = nullptr;
    }
    // ASSERT_TRUE in SetUp ends the test before its body when the server is not running, so no
    // case reports a misleading fetch error.
    void SetUp() override { ASSERT_TRUE(server_->gestart()); }

    static const test::TestHttpsServer& server() { return *server_; }
    static const test::TestSleutel& sleutel() { return *sleutel_; }

    // The same limiet bounds both the wait for a response and the wait for the body. Time-limit
    // tests pass 1s so a hang ends quickly; the rest use the 10s default. ca_bestand is the test
    // server's own authority, so its certificate is accepted.
    static UpdateBron bron(std::string url, std::chrono::milliseconds limiet = 10s) {
        return UpdateBron{
            .manifest_url = std::move(url),
            .publieke_sleutel_hex = sleutel_->publiek_hex(),
            .ca_bestand = server_->ca(),
            .antwoord_limiet = limiet,
            .body_limiet = limiet,
        };
    }

    // The signed message is the version, a bar and the flag as text: ("1.2.0", true) signs
    // "1.2.0|true". ManifestFaults shows that changing verplicht after signing breaks
    // verification, so the flag is covered.
    static std::string handtekening(std::string_view versie, bool verplicht) {
        return sleutel_->onderteken_hex(std::string(versie) + (verplicht ? "|true" : "|false"));
    }

    // Yields a compact, correctly signed object with the three fields the manifest reader
    // requires.
    static std::string manifest(std::string_view versie, bool verplicht) {
        return nlohmann::json{{"versie", versie}, {"verplicht", verplicht}, {"handtekening", handtekening(versie, verplicht)}}
            .dump();
    }

    // Serves the body under a new name and checks the manifest there.
    static std::string controleer(const std::string& body, int status = 200, std::string_view sleutel_hex = {}) {
        // The counter gives every call its own route, manifest1, manifest2 and so on, so each case
        // fetches only the body it registered itself.
        static int teller = 0;
        const std::string naam = "manifest" + std::to_string(++teller);
        server_->route(naam, {{"status", status}, {"body", body}, {"headers", {{"Content-Type", "application/json"}}}});
        UpdateBron b = bron(server_->url(naam));
        // An empty sleutel_hex means the fixture's key, so a case that wants an empty key must
        // build its UpdateBron itself.
        if (!sleutel_hex.empty()) b.publieke_sleutel_hex = sleutel_hex;
        return als_regel(controleer_update(b));
    }

private:
    // Owned by the fixture: allocated in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline test::TestHttpsServer* server_ = nullptr;
    static inline test::TestSleutel* sleutel_ = nullptr;
};

// The running version is 0.1.0, and update_beschikbaar is true whenever the offered version
// differs from it byte for byte: "0.0.9" is older yet counts, and so does "0.1.0 " with a trailing
// space. A 500 status is not an error here; its body is still read as a manifest.
TEST_F(UpdateServer, SignedManifestsAreAccepted) {
    // One valid signature for ("0.0.9", false), reused by the hand-written bodies so they differ
    // from a normal manifest only in layout or letter case.
    const std::string h090 = handtekening("0.0.9", false);
    const struct {
        std::string_view naam;
        std::string body;
        int status;
        std::string_view verwacht;
    } gevallen[] = {
        {"same version", manifest("0.1.0", false), 200,
         R"({"huidige_versie":"0.1.0","beschikbare_versie":"0.1.0","update_beschikbaar":false,"verplicht":false})"},
        {"older version counts as an update", manifest("0.0.9", false), 200,
         R"({"huidige_versie":"0.1.0","beschikbare_versie":"0.0.9","update_beschikbaar":true,"verplicht":false})"},
        {"mandatory", manifest("1.2.0", true), 200,
         R"({"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":true})"},
        {"version text compared byte for byte", manifest("0.1.0 ", false), 200,
         R"({"huidige_versie":"0.1.0","beschikbare_versie":"0.1.0 ","update_beschikbaar":true,"verplicht":false})"},
        {"upper-case signature", R"({"versie":"0.0.9","verplicht":false,"handtekening":")" + hoofdletters(h090) + "\"}",
         200, R"({"huidige_versie":"0.1.0","beschikbare_versie":"0.0.9","update_beschikbaar":true,"verplicht":false})"},
        {"status 500 is not examined", manifest("1.2.0", true), 500,
         R"({"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":true})"},
        {"extra key", R"({"notes":{"nl":"nieuw"},"versie":"0.0.9","handtekening":")" + h090 + R"(","verplicht":false})",
         200, R"({"huidige_versie":"0.1.0","beschikbare_versie":"0.0.9","update_beschikbaar":true,"verplicht":false})"},
        {"array form", R"(["0.0.9",false,")" + h090 + "\"]", 200,
         R"({"huidige_versie":"0.1.0","beschikbare_versie":"0.0.9","update_beschikbaar":true,"verplicht":false})"},
    };
    // Streaming g.naam labels the failing case in the test output.
    for (const auto& g : gevallen) EXPECT_EQ(controleer(g.body, g.status), "OK " + std::string(g.verwacht)) << g.naam;
}

TEST_F(UpdateServer, ManifestFaults) {
    const std::string h = handtekening("1.2.0", true);
    // A fresh key signs the very message the manifest carries, so only the key differs, and
    // verification against the fixture's public key fails.
    const std::string ander = test::TestSleutel().onderteken_hex("1.2.0|true");
    auto met_handtekening = [](std::string_view handtekening) {
        return R"({"versie":"1.2.0","verplicht":true,"handtekening":")" + std::string(handtekening) + "\"}";
    };
    // A valid signature is 128 hex digits, 64 bytes. 127 digits cannot be decoded and give the
    // invalid-signature message, as does a g in the last place. 126 digits decode to 63 bytes and
    // give the length message, as do 130 digits (65 bytes) and the empty text (0 bytes). So the
    // hex is decoded before its length is checked.
    const struct {
        std::string_view naam;
        std::string body;
        std::string verwacht;
    } gevallen[] = {
        {"verplicht changed after signing", R"({"versie":"1.2.0","verplicht":false,"handtekening":")" + h + "\"}",
         "ERR ZYL-UPDATE-001: handtekeningverificatie mislukt"},
        {"signed by another key", met_handtekening(ander), "ERR ZYL-UPDATE-001: handtekeningverificatie mislukt"},
        {"127 characters", met_handtekening(h.substr(0, 127)), "ERR ZYL-UPDATE-001: ongeldige handtekening in manifest"},
        {"not hexadecimal", met_handtekening(h.substr(0, 127) + "g"),
         "ERR ZYL-UPDATE-001: ongeldige handtekening in manifest"},
        {"126 characters", met_handtekening(h.substr(0, 126)), "ERR ZYL-UPDATE-001: handtekening heeft verkeerde lengte"},
        {"130 characters", met_handtekening(h + "00"), "ERR ZYL-UPDATE-001: handtekening heeft verkeerde lengte"},
        {"empty signature", met_handtekening(""), "ERR ZYL-UPDATE-001: handtekening heeft verkeerde lengte"},
        {"verplicht as a string", R"({"versie":"1.2.0","verplicht":"true","handtekening":")" + h + "\"}",
         "ERR " + std::string(parseren_mislukt) +
             R"(error decoding response body: invalid type: string "true", expected a boolean at line 1 column 36)"},
        {"missing handtekening", R"({"versie":"1.2.0","verplicht":true})",
         "ERR " + std::string(parseren_mislukt) +
             "error decoding response body: missing field `handtekening` at line 1 column 35"},
        {"not JSON", "<html><body>Service Unavailable</body></html>",
         "ERR " + std::string(parseren_mislukt) + "error decoding response body: expected value at line 1 column 1"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(controleer(g.body), g.verwacht) << g.naam;

    // A 404 with an HTML page is a body that is no manifest, not an HTTP error.
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("bestaat-niet")))),
              "ERR " + std::string(parseren_mislukt) + "error decoding response body: expected value at line 1 column 1");

    // Bytes that are not UTF-8 inside the version text.
    server().route("geen-utf8", {{"body_hex", "7b22766572736965223a2231ff222c2276657270"
                                              "6c69636874223a747275652c2268616e6474656b656e696e67223a226162227d"}});
    // The body is given as hex so it can hold bytes that are not valid UTF-8. The check reports
    // this as a decoding failure under parseren_mislukt, before any signature is looked at.
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("geen-utf8")))),
              "ERR " + std::string(parseren_mislukt) + "error decoding response body: stream did not contain valid UTF-8");
}

// The fixture key is 64 hex digits, 32 bytes. The checks run in order: decoding first (63 digits,
// or "zz"), then length (62 digits is 31 bytes, 66 digits is 33), then whether the bytes are a
// point on the curve.
TEST_F(UpdateServer, KeySettingFaults) {
    // Signed by the fixture key, so only the configured key varies between cases and the
    // upper-case case can succeed.
    const std::string goed = manifest("1.2.0", true);
    const std::string k = sleutel().publiek_hex();
    const struct {
        std::string_view naam;
        std::string sleutel_hex;
        std::string_view verwacht;
    } gevallen[] = {
        {"odd length", k.substr(0, 63), "ERR ZYL-UPDATE-001: ongeldige publieke sleutel configuratie"},
        {"not hexadecimal", k.substr(0, 62) + "zz", "ERR ZYL-UPDATE-001: ongeldige publieke sleutel configuratie"},
        {"31 bytes", k.substr(0, 62), "ERR ZYL-UPDATE-001: publieke sleutel heeft verkeerde lengte"},
        {"33 bytes", k + "00", "ERR ZYL-UPDATE-001: publieke sleutel heeft verkeerde lengte"},
        {"y = 2 is no curve point", "0200000000000000000000000000000000000000000000000000000000000000",
         "ERR ZYL-UPDATE-001: publieke sleutel is ongeldig"},
        {"upper-case key", hoofdletters(k),
         R"(OK {"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":true})"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(controleer(goed, 200, g.sleutel_hex), g.verwacht) << g.naam;

    // The key is examined only once a well-formed manifest has arrived.
    EXPECT_THAT(controleer("{}", 200, "0"), StartsWith("ERR " + std::string(parseren_mislukt)));
    // The signature "0" is odd-length hex and would give the invalid-signature message, yet the
    // key error comes out. So the key is checked before the signature is decoded.
    EXPECT_EQ(controleer(R"({"versie":"1","verplicht":true,"handtekening":"0"})", 200, "0"),
              "ERR ZYL-UPDATE-001: ongeldige publieke sleutel configuratie");
}

// keten-1 redirects to doel and keten-i to keten-(i-1), alternating 301 and 302. So keten-10 needs
// ten redirects and keten-11 eleven: ten are followed, and the eleventh fails the fetch.
TEST_F(UpdateServer, RedirectsAreFollowedOverHttpsOnly) {
    // keten-N redirects N times before the manifest.
    server().route("doel", {{"body", manifest("1.2.0", false)}});
    for (int i = 1; i <= 11; ++i) {
        const std::string volgende = i == 1 ? "doel" : "keten-" + std::to_string(i - 1);
        server().route("keten-" + std::to_string(i),
                       {{"status", i % 2 == 0 ? 302 : 301}, {"headers", {{"Location", "/" + volgende}}}, {"body", "moved"}});
    }
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("keten-10")))),
              R"(OK {"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":false})");
    EXPECT_THAT(als_regel(controleer_update(bron(server().url("keten-11")))),
                StartsWith("ERR " + std::string(ophalen_mislukt)));

    // A redirect to plain HTTP is refused as a fetch failure, even though it names the same server
    // and the same path.
    server().route("naar-http", {{"status", 302},
                                 {"headers", {{"Location", "http://127.0.0.1:" + std::to_string(server().poort()) + "/doel"}}}});
    EXPECT_THAT(als_regel(controleer_update(bron(server().url("naar-http")))),
                StartsWith("ERR " + std::string(ophalen_mislukt)));

    // A failure after a redirect is a failure to fetch, although the
    // redirect's own headers had arrived.
    server().route("stil", {{"gedrag", "geen_antwoord"}});
    // The 307 itself arrives, but its target never answers; with a 1s limit the wait ends quickly
    // and is reported under ophalen_mislukt.
    server().route("naar-stil", {{"status", 307}, {"headers", {{"Location", "/stil"}}}});
    EXPECT_THAT(als_regel(controleer_update(bron(server().url("naar-stil"), 1s))),
                StartsWith("ERR " + std::string(ophalen_mislukt)));
}

TEST_F(UpdateServer, AddressesAndCertificatesThatCannotBeUsed) {
    server().route("doel", {{"body", manifest("1.2.0", false)}});
    const std::string poort = std::to_string(server().poort());
    // Takes a copy of the settings and a callable that edits it, so each case changes one field of
    // an otherwise working source.
    auto met = [](UpdateBron b, auto wijzig) {
        wijzig(b);
        return als_regel(controleer_update(b));
    };
    const std::string fout = "ERR " + std::string(ophalen_mislukt);
    // Another authority, the system's roots, a host name the certificate
    // does not name.
    EXPECT_THAT(met(bron(server().url("doel")), [&](UpdateBron& b) { b.ca_bestand = server().ander_ca(); }),
                StartsWith(fout));
    // An empty ca_bestand selects the system's root certificates, under which the test server's
    // certificate is not accepted.
    EXPECT_THAT(met(bron(server().url("doel")), [](UpdateBron& b) { b.ca_bestand.reset(); }), StartsWith(fout));
    EXPECT_THAT(met(bron("https://localhost:" + poort + "/doel"), [](UpdateBron&) {}), StartsWith(fout));
    // Plain HTTP, another scheme, no address at all.
    for (std::string url : {"http://127.0.0.1:" + poort + "/doel", "ftp://127.0.0.1:" + poort + "/doel",
                            std::string("https://"), std::string("geen adres"), std::string()})
        EXPECT_THAT(met(bron(url), [](UpdateBron&) {}), StartsWith(fout)) << url;
}

TEST_F(UpdateServer, ResponseAndBodyHaveTheirOwnTimeLimits) {
    // Connection accepted, TLS handshake never answered.
    test::StilleLuisteraar stil;
    // StilleLuisteraar accepts the connection but never completes TLS, so only a time limit ends
    // the wait, well before any HTTP exchange.
    EXPECT_THAT(als_regel(controleer_update(bron("https://127.0.0.1:" + std::to_string(stil.poort()) + "/m", 1s))),
                StartsWith("ERR " + std::string(ophalen_mislukt)));

    // The request read, no response sent.
    server().route("geen-antwoord", {{"gedrag", "geen_antwoord"}});
    // The limit is printed in milliseconds: 1s becomes "1000 milliseconds".
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("geen-antwoord"), 1s))),
              "ERR " + std::string(ophalen_mislukt) + "no response within 1000 milliseconds");

    // Headers sent, then the body stalls.
    server().route("body-stokt", {{"gedrag", "body_stokt"}, {"body", R"({"versie":)"}});
    // The stalled body is a read failure under parseren_mislukt, and the message counts what
    // arrived: {"versie": is 10 bytes.
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("body-stokt"), 1s))),
              "ERR " + std::string(parseren_mislukt) +
                  "error reading response body: body not read within 1000 milliseconds (10 bytes received)");

    // Each wait below one limit, together above it: the two are separate.
    server().route("traag", {{"body", manifest("1.2.0", false)}, {"wacht_voor_headers", 2.5}, {"wacht_voor_body", 2.5}});
    // Headers come after 2.5 s and the body 2.5 s later, 5 s in all. Each wait stays under the 4 s
    // limit, so the check succeeds only because the two limits are measured separately.
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("traag"), 4s))),
              R"(OK {"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":false})");
}

TEST_F(UpdateServer, ABodyOfMoreThan64KiBIsNotRead) {
    // A signed manifest padded with white space to the given size.
    const std::string m = manifest("1.2.0", false);
    // Pads with spaces to exactly grootte bytes; grootte must be at least m.size().
    auto opgevuld = [&](std::size_t grootte) { return m + std::string(grootte - m.size(), ' '); };
    // Exactly 65536 bytes is still read, and the trailing white space is accepted by the reader.
    EXPECT_EQ(controleer(opgevuld(65536)),
              R"(OK {"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":false})");
    const std::string te_groot = "ERR " + std::string(parseren_mislukt) +
        "error reading response body: response body larger than 65536 bytes";
    // One byte more is refused before the body is parsed.
    EXPECT_EQ(controleer(opgevuld(65537)), te_groot);

    // A body without end, well within the time limit for reading it.
    server().route("eindeloos", {{"gedrag", "eindeloos"}, {"body", m}});
    // The result is the size error, not a timeout: the size limit is reached before the 2s limit
    // runs out.
    EXPECT_EQ(als_regel(controleer_update(bron(server().url("eindeloos"), 2s))), te_groot);
}

TEST_F(UpdateServer, BodyCutShortIsAReadFailure) {
    // The server closes the connection before the announced length.
    server().route("kort", {{"gedrag", "body_kort"}, {"body", R"({"versie":"1.2.0")"}});
    // Reported under parseren_mislukt, like the other failures that happen after the headers have
    // arrived.
    EXPECT_THAT(als_regel(controleer_update(bron(server().url("kort")))),
                StartsWith("ERR " + std::string(parseren_mislukt)));
}

}  // namespace
}  // namespace zyl::app
