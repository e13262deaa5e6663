// The update check's parts that need no server: decoding the manifest,
// writing the reply, hexadecimal and Ed25519 key decoding, the settings.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/update.hpp"
#include "app/versie.hpp"
#include "update/ed25519.hpp"
#include "update/hex.hpp"
#include "test_https_server.hpp"

namespace zyl::app {
namespace {

// One table row: a label for failure output, the raw body, and the expected line.
struct ManifestGeval {
    std::string_view naam;
    std::string_view body;
    std::string_view verwacht;  // "OK <compact JSON>" or "ERR <reader text>"
};

// On success the manifest is written back as JSON. The expected lines therefore show the fields in
// the order versie, verplicht, handtekening, whatever order the input used.
std::string als_regel(const zyl::json::Resultaat<UpdateManifest>& r) {
    if (!r) return "ERR " + r.error().tekst();
    return "OK " + zyl::json::naar_json_tekst(*r);
}

// Message positions point at the last character read. {"versie":"1.2.0","verplicht":"true" is 36
// characters, so column 36 is the closing quote of "true"; an empty body reports column 0. A
// fourth array element is reported as trailing characters at column 20, where "x" begins, not as a
// wrong length. A number version is shown as the parsed double, so 715363556907339.2 comes back as
// 715363556907339.3.
TEST(LeesUpdateManifest, ObjectAndArrayFormWithStrictTypes) {
    const ManifestGeval gevallen[] = {
        {"object", R"({"versie":"1.2.0","verplicht":true,"handtekening":"ab"})",
         R"(OK {"versie":"1.2.0","verplicht":true,"handtekening":"ab"})"},
        {"array", R"(["1.2.0",false,"ab"])", R"(OK {"versie":"1.2.0","verplicht":false,"handtekening":"ab"})"},
        {"extra key of any value, keys in any order",
         R"({"extra":{"a":[1,2,null]},"handtekening":"ab","verplicht":false,"versie":"1.2.0"})",
         R"(OK {"versie":"1.2.0","verplicht":false,"handtekening":"ab"})"},
        {"white space around", " \n\t{\"versie\":\"1.2.0\",\"verplicht\":true,\"handtekening\":\"ab\"}\r\n ",
         R"(OK {"versie":"1.2.0","verplicht":true,"handtekening":"ab"})"},
        {"non-ASCII version", R"({"versie":"1.\u00e9","verplicht":true,"handtekening":"ab"})",
         "OK {\"versie\":\"1.\xc3\xa9\",\"verplicht\":true,\"handtekening\":\"ab\"}"},
        {"verplicht as a string", R"({"versie":"1.2.0","verplicht":"true","handtekening":"ab"})",
         R"(ERR invalid type: string "true", expected a boolean at line 1 column 36)"},
        {"verplicht as a number", R"({"versie":"1.2.0","verplicht":1,"handtekening":"ab"})",
         "ERR invalid type: integer `1`, expected a boolean at line 1 column 31"},
        {"missing handtekening", R"({"versie":"1.2.0","verplicht":true})",
         "ERR missing field `handtekening` at line 1 column 35"},
        {"repeated key", R"({"versie":"1.2.0","versie":"1.3.0","verplicht":true,"handtekening":"ab"})",
         "ERR duplicate field `versie` at line 1 column 26"},
        {"array of two", R"(["1.2.0",true])",
         "ERR invalid length 2, expected struct UpdateManifest with 3 elements at line 1 column 14"},
        {"array of four", R"(["1.2.0",true,"ab","x"])", "ERR trailing characters at line 1 column 20"},
        {"empty array", "[]", "ERR invalid length 0, expected struct UpdateManifest with 3 elements at line 1 column 2"},
        {"null version", R"({"versie":null,"verplicht":true,"handtekening":"ab"})",
         "ERR invalid type: null, expected a string at line 1 column 14"},
        {"number version", R"({"versie":120,"verplicht":true,"handtekening":"ab"})",
         "ERR invalid type: integer `120`, expected a string at line 1 column 13"},
        {"version halfway between two shortest texts", R"({"versie":715363556907339.2,"verplicht":true,"handtekening":"ab"})",
         "ERR invalid type: floating point `715363556907339.3`, expected a string at line 1 column 27"},
        {"number signature on line 3", "{\"versie\":\"1.2.0\",\n\"verplicht\":true,\n\"handtekening\":7}",
         "ERR invalid type: integer `7`, expected a string at line 3 column 16"},
        {"a second value", R"({"versie":"1.2.0","verplicht":true,"handtekening":"ab"} x)",
         "ERR trailing characters at line 1 column 57"},
        {"malformed extra key", R"({"versie":"1.\u00e9","verplicht":true,"handtekening":"ab","extra":})",
         "ERR expected value at line 1 column 67"},
        {"a string", R"("1.2.0")", R"(ERR invalid type: string "1.2.0", expected struct UpdateManifest at line 1 column 7)"},
        {"HTML page", "<html><body>not found</body></html>", "ERR expected value at line 1 column 1"},
        {"empty body", "", "ERR EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(als_regel(lees_update_manifest(g.body)), g.verwacht) << g.naam;
}

// Output is compact with keys in declaration order. Text values are escaped, so a quote becomes \"
// and a newline \n.
TEST(SchrijfUpdateStatus, CompactInDeclaredOrder) {
    EXPECT_EQ(schrijf_update_status({"0.1.0", "1.2.0", true, false}),
              R"({"huidige_versie":"0.1.0","beschikbare_versie":"1.2.0","update_beschikbaar":true,"verplicht":false})");
    EXPECT_EQ(schrijf_update_status({"0.1.0", "1 \"x\"\n", false, true}),
              R"({"huidige_versie":"0.1.0","beschikbare_versie":"1 \"x\"\n","update_beschikbaar":false,"verplicht":true})");
}

// Two digits per byte in either case, and the empty text decodes to no bytes. Odd length, any
// non-hex character, a leading space, a 0x prefix, a sign and a non-ASCII character are all
// refused.
TEST(DecodeerHex, EitherCaseTwoDigitsPerByte) {
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(update::decodeer_hex(""), Bytes{});
    EXPECT_EQ(update::decodeer_hex("00ff7F0a"), (Bytes{0x00, 0xff, 0x7f, 0x0a}));
    EXPECT_EQ(update::decodeer_hex("ABCDEF"), (Bytes{0xab, 0xcd, 0xef}));
    for (std::string_view fout : {"0", "abc", "0g", "g0", " 00", "0x00", "+1", "\xc3\xa9"})
        EXPECT_FALSE(update::decodeer_hex(fout)) << fout;
}

// value() throws when decoding fails, so this helper is only for hex known to be well formed.
std::vector<unsigned char> bytes_van(std::string_view hex) { return update::decodeer_hex(hex).value(); }

// The span takes 32 bytes from the start of b, so the hex must have at least 64 digits; every call
// passes exactly 64.
bool is_punt(std::string_view hex) {
    const auto b = bytes_van(hex);
    return update::is_ed25519_punt(std::span<const unsigned char, 32>(b.data(), 32));
}

TEST(Ed25519Sleutel, OnlyEncodedCurvePointsAreKeys) {
    // Public keys of RFC 8032's test vectors and the base point.
    EXPECT_TRUE(is_punt("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
    EXPECT_TRUE(is_punt("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"));
    EXPECT_TRUE(is_punt("5866666666666666666666666666666666666666666666666666666666666666"));
    // y = 2: x² has no square root.
    EXPECT_FALSE(is_punt("0200000000000000000000000000000000000000000000000000000000000000"));
    // y = 1 and y = p - 1 give x = 0, which has no negative form.
    EXPECT_TRUE(is_punt("0100000000000000000000000000000000000000000000000000000000000000"));
    EXPECT_FALSE(is_punt("0100000000000000000000000000000000000000000000000000000000000080"));
    EXPECT_TRUE(is_punt("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"));
    EXPECT_FALSE(is_punt("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"));
    // y = p, y = p + 1 (a non-canonical 1) and 2^255 - 1 are not below p.
    EXPECT_FALSE(is_punt("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"));
    EXPECT_FALSE(is_punt("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"));
    EXPECT_FALSE(is_punt("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"));
    // Every key OpenSSL makes is one.
    for (int i = 0; i < 20; ++i) {
        test::TestSleutel sleutel;
        EXPECT_TRUE(is_punt(sleutel.publiek_hex()));
    }
}

TEST(Ed25519Sleutel, VerifiesExactlyTheSignedMessage) {
    test::TestSleutel sleutel;
    const auto publiek = bytes_van(sleutel.publiek_hex());
    // Decoding can refuse a 32-byte value, so the result is asserted before it is dereferenced.
    const auto k = update::Ed25519Sleutel::decodeer(std::span<const unsigned char, 32>(publiek.data(), 32));
    ASSERT_TRUE(k);
    auto handtekening = bytes_van(sleutel.onderteken_hex("1.2.0|true"));
    // h views handtekening's storage, so flipping a bit in handtekening below is seen through h
    // without building a new span.
    std::span<const unsigned char, 64> h(handtekening.data(), 64);
    EXPECT_TRUE(k->verifieer("1.2.0|true", h));
    // Changing the flag or adding a newline must fail, since the signature covers the exact bytes
    // of the message.
    EXPECT_FALSE(k->verifieer("1.2.0|false", h));
    EXPECT_FALSE(k->verifieer("1.2.0|true\n", h));
    // A single flipped bit in the signature must also fail.
    handtekening[10] ^= 1;
    EXPECT_FALSE(k->verifieer("1.2.0|true", h));
}

TEST(StandaardUpdateBron, BuildSettingsAndSystemRoots) {
    // The server tests expect huidige_versie "0.1.0" and depend on this value.
    EXPECT_EQ(APP_VERSIE, "0.1.0");
    const UpdateBron bron = standaard_update_bron();
    EXPECT_TRUE(bron.manifest_url.starts_with("https://"));
    EXPECT_TRUE(bron.manifest_url.ends_with("/zyl-triveld/manifest.json"));
    // An empty ca_bestand means the system's root certificates are used.
    EXPECT_FALSE(bron.ca_bestand);
    EXPECT_EQ(bron.antwoord_limiet, std::chrono::seconds(30));
    EXPECT_EQ(bron.body_limiet, std::chrono::seconds(30));
    // The key built in must be usable, or every check would fail.
    ASSERT_EQ(bron.publieke_sleutel_hex.size(), 64u);
    EXPECT_TRUE(is_punt(bron.publieke_sleutel_hex));
}

}  // namespace
}  // namespace zyl::app
