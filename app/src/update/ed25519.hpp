// Ed25519 (RFC 8032) public keys and signature verification, on OpenSSL.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

struct evp_pkey_st;  // OpenSSL's EVP_PKEY

namespace zyl::app::update {

inline constexpr std::size_t ed25519_sleutel_lengte = 32;
inline constexpr std::size_t ed25519_handtekening_lengte = 64;

class Ed25519Sleutel {
public:
    // Decodes an encoded public key. Not every 32-byte value is one: the
    // bytes must encode a point of the curve.
    static std::optional<Ed25519Sleutel> decodeer(std::span<const unsigned char, ed25519_sleutel_lengte> bytes);

    // True when the signature is valid for the message under this key.
    bool verifieer(std::string_view bericht, std::span<const unsigned char, ed25519_handtekening_lengte> handtekening) const;

private:
    struct Vrijgever {
        void operator()(evp_pkey_st* sleutel) const;
    };
    explicit Ed25519Sleutel(evp_pkey_st* sleutel) : sleutel_(sleutel) {}
    std::unique_ptr<evp_pkey_st, Vrijgever> sleutel_;
};

// The point decoding of RFC 8032 section 5.1.3: y below p, a square root of
// x² = (y² − 1) / (d·y² + 1) exists, and x = 0 does not come with the sign bit
// set. OpenSSL accepts any 32 bytes as a key and refuses a non-point only at
// verification, so this check comes first.
bool is_ed25519_punt(std::span<const unsigned char, ed25519_sleutel_lengte> bytes);

}  // namespace zyl::app::update
