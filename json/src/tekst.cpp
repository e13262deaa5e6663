#include "json/tekst.hpp"

#include <unicode/uchar.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace zyl::json {

namespace {

bool moet_escapen(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        case U_SPACE_SEPARATOR:
            return c != U' ';
        default:
            return false;
    }
}

// Shortest round-trip digits of a finite, non-zero |waarde|: the digits and
// the decimal exponent of the first digit's place plus one (value =
// 0.d1d2... x 10^punt).
struct Cijfers {
    std::string cijfers;
    int punt = 0;
};

Cijfers kortste_cijfers(double waarde) {
    char buf[64];
    auto [eind, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(waarde), std::chars_format::scientific);
    (void)ec;
    std::string_view t(buf, static_cast<std::size_t>(eind - buf));
    const auto e = t.find('e');
    Cijfers c;
    for (char ch : t.substr(0, e))
        if (ch != '.') c.cijfers.push_back(ch);
    int exp = 0;
    std::from_chars(t.data() + e + 1 + (t[e + 1] == '+' ? 1 : 0), t.data() + t.size(), exp);
    c.punt = exp + 1;
    return c;
}

}  // namespace

bool is_geldige_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Teken t = lees_utf8_teken(s, i);
        if (!t.geldig) return false;
        i += t.lengte;
    }
    return true;
}

std::string os_fout_tekst(int fout_nummer) {
    char buf[256];
    const char* beschrijving = strerror_r(fout_nummer, buf, sizeof buf);
    return fmt::format("{} (os error {})", beschrijving, fout_nummer);
}

std::expected<std::string, std::string> lees_utf8_bestand(const std::filesystem::path& pad) {
    const int fd = ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_fout_tekst(errno));
    std::string inhoud;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return std::unexpected(os_fout_tekst(e));
        }
        if (n == 0) break;
        inhoud.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!is_geldige_utf8(inhoud)) return std::unexpected(std::string(geen_utf8_tekst));
    return inhoud;
}

std::expected<void, std::string> schrijf_bestand(const std::filesystem::path& pad, std::string_view bytes,
                                                 Schrijfwijze wijze) {
    const int vlaggen = O_WRONLY | O_CREAT | O_CLOEXEC | (wijze == Schrijfwijze::Toevoegen ? O_APPEND : O_TRUNC);
    const int fd = ::open(pad.c_str(), vlaggen, 0666);
    if (fd < 0) return std::unexpected(os_fout_tekst(errno));
    std::size_t geschreven = 0;
    while (geschreven < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + geschreven, bytes.size() - geschreven);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return std::unexpected(os_fout_tekst(e));
        }
        geschreven += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return std::unexpected(os_fout_tekst(errno));
    return {};
}

std::expected<void, std::string> vervang_bestand(const std::filesystem::path& pad, std::string_view bytes) {
    using std::unexpected;
    // The folder part (up to and including the last "/") and the last component.
    const auto map_van = [](std::string_view p) {
        const auto i = p.rfind('/');
        return i == std::string_view::npos ? std::string_view{} : p.substr(0, i + 1);
    };
    const auto naam_van = [](std::string_view p) {
        const auto i = p.rfind('/');
        return i == std::string_view::npos ? p : p.substr(i + 1);
    };

    // The system calls would read the path only up to the NUL.
    if (pad.native().find('\0') != std::string::npos) return unexpected(std::string(nul_in_pad_tekst));

    // Follow the links of the last component to the file they name.
    std::string doel = pad.native();
    struct stat oud {};
    bool bestaat = false;
    for (int links = 0;; ++links) {
        const std::string_view naam = naam_van(doel);
        if (naam.empty() || naam == "." || naam == "..") return unexpected(os_fout_tekst(EISDIR));
        if (::lstat(doel.c_str(), &oud) != 0) {
            if (errno == ENOENT) break;  // a new file; a missing folder shows when the file is made
            return unexpected(os_fout_tekst(errno));
        }
        if (!S_ISLNK(oud.st_mode)) {
            bestaat = true;
            break;
        }
        if (links == 40) return unexpected(os_fout_tekst(ELOOP));
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(doel.c_str(), link.data(), link.size());
        if (n < 0) return unexpected(os_fout_tekst(errno));
        if (static_cast<std::size_t>(n) >= link.size()) return unexpected(os_fout_tekst(ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        doel = link.starts_with('/') ? link : std::string(map_van(doel)) + link;
    }
    if (bestaat) {
        // Only a regular file is replaced; opening anything else could block
        // (a FIFO without a reader) or write to a device.
        if (S_ISDIR(oud.st_mode)) return unexpected(os_fout_tekst(EISDIR));
        if (!S_ISREG(oud.st_mode)) {
            const char* soort = S_ISFIFO(oud.st_mode)   ? "a FIFO"
                                : S_ISCHR(oud.st_mode)  ? "a character device"
                                : S_ISBLK(oud.st_mode)  ? "a block device"
                                : S_ISSOCK(oud.st_mode) ? "a socket"
                                                        : "an unknown kind of file";
            return unexpected(fmt::format("path names {}, not a regular file", soort));
        }
        // A file that could not be written in place is not replaced either.
        if (::faccessat(AT_FDCWD, doel.c_str(), W_OK, AT_EACCESS) != 0) return unexpected(os_fout_tekst(errno));
    }

    // The new file, beside the old one so that the rename stays within one
    // file system. O_EXCL never opens what is already there, a link included.
    static std::atomic<unsigned> teller{0};
    const std::string map(map_van(doel));
    const std::string naam(naam_van(doel).substr(0, 200));
    std::string tijdelijk;
    int fd = -1;
    for (int poging = 0; fd < 0; ++poging) {
        const auto tik = std::chrono::steady_clock::now().time_since_epoch().count();
        tijdelijk = fmt::format("{}.{}.{}-{}-{:x}.tmp", map, naam, ::getpid(), teller.fetch_add(1), tik & 0xffffff);
        fd = ::open(tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || poging == 100)) return unexpected(os_fout_tekst(errno));
    }
    const auto mislukt = [&](int fout) {
        if (fd >= 0) ::close(fd);
        ::unlink(tijdelijk.c_str());
        return unexpected(os_fout_tekst(fout));
    };

    if (bestaat && ::fchmod(fd, oud.st_mode & 0777) != 0) return mislukt(errno);
    std::size_t geschreven = 0;
    while (geschreven < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + geschreven, bytes.size() - geschreven);
        if (n < 0) {
            if (errno == EINTR) continue;
            return mislukt(errno);
        }
        geschreven += static_cast<std::size_t>(n);
    }
    // On disk before the rename, so that no crash can leave an empty file in
    // the old one's place.
    if (::fsync(fd) != 0) return mislukt(errno);
    const int gesloten = ::close(fd);
    fd = -1;
    if (gesloten != 0) return mislukt(errno);
    if (::rename(tijdelijk.c_str(), doel.c_str()) != 0) return mislukt(errno);
    return {};
}

std::string debug_tekst(std::string_view tekst) {
    std::string uit = "\"";
    std::size_t i = 0;
    while (i < tekst.size()) {
        const std::size_t begin = i;
        const Utf8Teken t = lees_utf8_teken(tekst, i);
        i += t.lengte;
        if (!t.geldig) {
            uit += "\uFFFD";
            continue;
        }
        const char32_t c = t.code;
        switch (c) {
            case U'\0': uit += "\\0"; continue;
            case U'\t': uit += "\\t"; continue;
            case U'\r': uit += "\\r"; continue;
            case U'\n': uit += "\\n"; continue;
            case U'\\': uit += "\\\\"; continue;
            case U'"': uit += "\\\""; continue;
            default: break;
        }
        if (moet_escapen(c))
            uit += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else
            uit.append(tekst.substr(begin, i - begin));
    }
    uit += '"';
    return uit;
}

std::string json_getal_tekst(double waarde) {
    if (!std::isfinite(waarde)) return "null";
    std::string uit = std::signbit(waarde) ? "-" : "";
    if (waarde == 0) return uit + "0.0";
    const Cijfers c = kortste_cijfers(waarde);
    const int lengte = static_cast<int>(c.cijfers.size());
    const int kk = c.punt;
    const int k = kk - lengte;  // value = cijfers x 10^k
    if (k >= 0 && kk <= 16) {
        uit += c.cijfers;
        uit.append(static_cast<std::size_t>(kk - lengte), '0');
        uit += ".0";
    } else if (kk > 0 && kk <= 16) {
        uit += c.cijfers.substr(0, static_cast<std::size_t>(kk));
        uit += '.';
        uit += c.cijfers.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        uit += "0.";
        uit.append(static_cast<std::size_t>(-kk), '0');
        uit += c.cijfers;
    } else if (lengte == 1) {
        uit += c.cijfers;
        uit += fmt::format("e{}", kk - 1);
    } else {
        uit += c.cijfers[0];
        uit += '.';
        uit += c.cijfers.substr(1);
        uit += fmt::format("e{}", kk - 1);
    }
    return uit;
}

std::string decimaal_getal_tekst(double waarde) {
    if (std::isnan(waarde)) return "NaN";
    std::string uit = std::signbit(waarde) ? "-" : "";
    if (std::isinf(waarde)) return uit + "inf";
    if (waarde == 0) return uit + "0";
    const Cijfers c = kortste_cijfers(waarde);
    const int lengte = static_cast<int>(c.cijfers.size());
    if (c.punt <= 0) {
        uit += "0.";
        uit.append(static_cast<std::size_t>(-c.punt), '0');
        uit += c.cijfers;
    } else if (c.punt >= lengte) {
        uit += c.cijfers;
        uit.append(static_cast<std::size_t>(c.punt - lengte), '0');
    } else {
        uit += c.cijfers.substr(0, static_cast<std::size_t>(c.punt));
        uit += '.';
        uit += c.cijfers.substr(static_cast<std::size_t>(c.punt));
    }
    return uit;
}

void schrijf_json_string(std::string& uit, std::string_view tekst) {
    static constexpr char hex[] = "0123456789abcdef";
    uit += '"';
    for (char ch : tekst) {
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
            case '"': uit += "\\\""; break;
            case '\\': uit += "\\\\"; break;
            case '\b': uit += "\\b"; break;
            case '\f': uit += "\\f"; break;
            case '\n': uit += "\\n"; break;
            case '\r': uit += "\\r"; break;
            case '\t': uit += "\\t"; break;
            default:
                if (b < 0x20) {
                    uit += "\\u00";
                    uit += hex[b >> 4];
                    uit += hex[b & 0xF];
                } else {
                    uit += ch;
                }
        }
    }
    uit += '"';
}

}  // namespace zyl::json
