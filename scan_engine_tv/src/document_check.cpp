#include "scan_engine_tv/document_check.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "json/tekst.hpp"
#include "scan_engine_tv/tijd.hpp"
#include "teksten.hpp"

namespace scan_engine_tv {

namespace {

using nlohmann::json;

std::string tekst_van_lid(const json& element, std::string_view sleutel) {
    if (!element.is_object()) return {};
    const auto& object = element.get_ref<const json::object_t&>();
    const auto lid = object.find(sleutel);
    if (lid == object.end() || !lid->second.is_string()) return {};
    return lid->second.get<std::string>();
}

ScanFout onbereikbaar(std::string_view pad, int fout_nummer) {
    return ScanFout::pad_onbereikbaar(std::string(pad) + ": " + zyl::json::os_fout_tekst(fout_nummer));
}

// What a path names when it is no regular file (and no folder).
std::string_view geen_gewoon_bestand(mode_t soort) {
    if (S_ISFIFO(soort)) return teksten::geen_bestand_maar_fifo;
    if (S_ISCHR(soort)) return teksten::geen_bestand_maar_tekenapparaat;
    if (S_ISBLK(soort)) return teksten::geen_bestand_maar_blokapparaat;
    if (S_ISSOCK(soort)) return teksten::geen_bestand_maar_socket;
    return teksten::geen_gewoon_bestand;
}

struct SluitBestand {
    int fd;
    ~SluitBestand() { ::close(fd); }
};

struct EvpContextVrijgeven {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::string hex(const unsigned char* bytes, unsigned int lengte) {
    static constexpr char cijfers[] = "0123456789abcdef";
    std::string uit;
    uit.reserve(lengte * 2);
    for (unsigned int i = 0; i < lengte; ++i) {
        uit += cijfers[bytes[i] >> 4];
        uit += cijfers[bytes[i] & 0x0F];
    }
    return uit;
}

}  // namespace

GevondenDocument zoek_document(const json& invoercontract, std::string_view vereist_document_type) {
    if (!invoercontract.is_object()) return {};
    const auto& contract = invoercontract.get_ref<const json::object_t&>();
    const auto configuratie = contract.find("scan_configuratie");
    if (configuratie == contract.end() || !configuratie->second.is_object()) return {};
    const auto& velden = configuratie->second.get_ref<const json::object_t&>();
    const auto lijst = velden.find("deep_dive_documenten");
    if (lijst == velden.end() || !lijst->second.is_array()) return {};
    for (const json& element : lijst->second) {
        if (tekst_van_lid(element, "document_type") == vereist_document_type)
            return {tekst_van_lid(element, "bestandspad"), tekst_van_lid(element, "bestandsnaam")};
    }
    return {};
}

std::expected<DocumentResultaat, ScanFout> controleer_document(std::string_view bestandspad,
                                                              std::string_view bestandsnaam,
                                                              std::string_view rule_id,
                                                              const AnnuleerVlag& annuleer_vlag) {
    DocumentResultaat resultaat{std::string(bestandsnaam), std::string(bestandspad), {}, {}, std::string(rule_id),
                                RegelStatus::Verkeerd};
    // A path with a NUL byte cannot name a file; passing it on would cut it
    // short and test another file.
    if (bestandspad.find('\0') != std::string_view::npos) return std::unexpected(onbereikbaar(bestandspad, EINVAL));
    const std::string pad(bestandspad);

    // One open that cannot wait (a named pipe without a writer would block
    // it), and the file's facts from that same descriptor, so that what is
    // tested, timed and hashed is one and the same file.
    const int fd = ::open(pad.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return resultaat;  // only "not found" means missing
        return std::unexpected(onbereikbaar(bestandspad, errno));
    }
    const SluitBestand sluit{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(onbereikbaar(bestandspad, errno));
    if (S_ISDIR(info.st_mode)) return std::unexpected(onbereikbaar(bestandspad, EISDIR));  // as reading it says
    if (!S_ISREG(info.st_mode))
        return std::unexpected(ScanFout::pad_onbereikbaar(std::string(bestandspad) + ": " +
                                                          std::string(geen_gewoon_bestand(info.st_mode))));
    // The flag was for the open; the file itself is read as ever.
    const int vlaggen = ::fcntl(fd, F_GETFL);
    if (vlaggen < 0 || ::fcntl(fd, F_SETFL, vlaggen & ~O_NONBLOCK) != 0)
        return std::unexpected(onbereikbaar(bestandspad, errno));
    resultaat.laatst_gewijzigd = utc_tekst(Tijdstip{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                                                    static_cast<std::uint32_t>(info.st_mtim.tv_nsec)});

    const std::unique_ptr<EVP_MD_CTX, EvpContextVrijgeven> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::unexpected(onbereikbaar(bestandspad, ENOMEM));
    std::vector<unsigned char> buffer(document_blokgrootte);
    // No more than the size it had when opened: a file that grows meanwhile
    // cannot keep the check going, and one that shrinks gives the digest of
    // what was read.
    auto over = static_cast<std::uint64_t>(info.st_size);
    while (over > 0) {
        if (annuleer_vlag && annuleer_vlag->load(std::memory_order_acquire))
            return std::unexpected(ScanFout::geannuleerd());
        const auto blok = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), over));
        const ssize_t n = ::read(fd, buffer.data(), blok);
        if (n < 0) {
            if (errno == EINTR) continue;  // interrupted before anything was read: not a failure
            return std::unexpected(onbereikbaar(bestandspad, errno));
        }
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1)
            return std::unexpected(onbereikbaar(bestandspad, ENOMEM));
        over -= static_cast<std::uint64_t>(n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int lengte = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &lengte) != 1) return std::unexpected(onbereikbaar(bestandspad, ENOMEM));
    resultaat.sha256 = hex(digest, lengte);
    resultaat.status = RegelStatus::Goed;
    return resultaat;
}

}  // namespace scan_engine_tv
