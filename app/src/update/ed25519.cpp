/*
 * Wraps OpenSSL for Ed25519 signature checks. decodeer first uses BIGNUM arithmetic to test that
 * the 32 key bytes encode a point on the curve, then builds an EVP public key from them. verifieer
 * checks a signature over a whole message in one EVP_DigestVerify call. The deleter types let
 * unique_ptr free each OpenSSL object on every return path.
 */
#include "update/ed25519.hpp"

#include <array>

#include <openssl/bn.h>
#include <openssl/evp.h>

namespace zyl::app::update {

namespace {

struct BnCtxVrijgever {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct BnVrijgever {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct MdCtxVrijgever {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnVrijgever>;

Bn nieuw_bn() { return Bn(BN_new()); }

}  // namespace

// Recovers x² from y through the curve equation, and accepts the bytes only when x² has a square
// root mod p that the sign bit allows. Any OpenSSL allocation or arithmetic failure counts as not
// a point.
bool is_ed25519_punt(std::span<const unsigned char, ed25519_sleutel_lengte> bytes) {
    std::unique_ptr<BN_CTX, BnCtxVrijgever> ctx(BN_CTX_new());
    Bn p = nieuw_bn(), d = nieuw_bn(), y = nieuw_bn(), yy = nieuw_bn(), u = nieuw_bn(), v = nieuw_bn(),
       xx = nieuw_bn(), e = nieuw_bn(), t = nieuw_bn();
    if (!ctx || !p || !d || !y || !yy || !u || !v || !xx || !e || !t) return false;

    // p = 2^255 - 19
    if (!BN_set_bit(p.get(), 255) || !BN_sub_word(p.get(), 19)) return false;
    // d = -121665 / 121666 mod p
    if (!BN_set_word(t.get(), 121666) || !BN_mod_inverse(d.get(), t.get(), p.get(), ctx.get())) return false;
    if (!BN_mul_word(d.get(), 121665) || !BN_mod(d.get(), d.get(), p.get(), ctx.get())) return false;
    // Subtracting the reduced product from p negates it mod p.
    if (!BN_sub(d.get(), p.get(), d.get())) return false;

    // The encoding is y in little-endian order; its top bit is the sign of x.
    std::array<unsigned char, ed25519_sleutel_lengte> y_bytes;
    std::copy(bytes.begin(), bytes.end(), y_bytes.begin());
    // The sign bit is read and then cleared, so that y is read from the low 255 bits only.
    const bool x_teken = (y_bytes[31] & 0x80) != 0;
    y_bytes[31] &= 0x7f;
    if (!BN_lebin2bn(y_bytes.data(), static_cast<int>(y_bytes.size()), y.get())) return false;
    // A y at or above p is a non-canonical encoding and is refused.
    if (BN_cmp(y.get(), p.get()) >= 0) return false;

    // u = y² - 1, v = d·y² + 1, x² = u / v
    if (!BN_mod_sqr(yy.get(), y.get(), p.get(), ctx.get())) return false;
    if (!BN_mod_sub(u.get(), yy.get(), BN_value_one(), p.get(), ctx.get())) return false;
    if (!BN_mod_mul(v.get(), d.get(), yy.get(), p.get(), ctx.get())) return false;
    if (!BN_mod_add(v.get(), v.get(), BN_value_one(), p.get(), ctx.get())) return false;
    // A v without an inverse mod p makes the bytes count as no point.
    if (!BN_mod_inverse(t.get(), v.get(), p.get(), ctx.get())) return false;
    if (!BN_mod_mul(xx.get(), u.get(), t.get(), p.get(), ctx.get())) return false;

    if (BN_is_zero(xx.get())) return !x_teken;  // x = 0 has no negative form

    // A square root exists when x²^((p-1)/2) = 1 (Euler's criterion).
    if (!BN_sub(e.get(), p.get(), BN_value_one()) || !BN_rshift1(e.get(), e.get())) return false;
    if (!BN_mod_exp(t.get(), xx.get(), e.get(), p.get(), ctx.get())) return false;
    // Here xx is nonzero and p is prime, so t is either 1 or p-1, and only 1 passes.
    return BN_is_one(t.get());
}

void Ed25519Sleutel::Vrijgever::operator()(evp_pkey_st* sleutel) const { EVP_PKEY_free(sleutel); }

std::optional<Ed25519Sleutel> Ed25519Sleutel::decodeer(std::span<const unsigned char, ed25519_sleutel_lengte> bytes) {
    if (!is_ed25519_punt(bytes)) return std::nullopt;
    // OpenSSL gets the original bytes, sign bit included, not the cleared copy.
    EVP_PKEY* sleutel = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes.data(), bytes.size());
    if (!sleutel) return std::nullopt;
    return Ed25519Sleutel(sleutel);
}

bool Ed25519Sleutel::verifieer(std::string_view bericht,
                               std::span<const unsigned char, ed25519_handtekening_lengte> handtekening) const {
    std::unique_ptr<EVP_MD_CTX, MdCtxVrijgever> ctx(EVP_MD_CTX_new());
    if (!ctx) return false;
    // Ed25519 takes no separate digest, so the digest and engine arguments are null and the
    // message goes whole to EVP_DigestVerify.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, sleutel_.get()) != 1) return false;
    // Only a return of 1 is success; 0 and negative error codes both count as a failed check.
    return EVP_DigestVerify(ctx.get(), handtekening.data(), handtekening.size(),
                            reinterpret_cast<const unsigned char*>(bericht.data()), bericht.size()) == 1;
}

}  // namespace zyl::app::update
