// Files on Linux: open(2), read(2), write(2), fstat(2) and friends.
#include "platform/bestand.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace zyl::platform {

namespace {

// The system calls would read a path only up to its first NUL byte, and so
// name another file.
bool heeft_nul(const std::filesystem::path& pad) { return pad.native().find('\0') != std::string::npos; }

Bestandssoort soort_van(mode_t modus) {
    if (S_ISREG(modus)) return Bestandssoort::GewoonBestand;
    if (S_ISDIR(modus)) return Bestandssoort::Map;
    if (S_ISLNK(modus)) return Bestandssoort::Link;
    if (S_ISFIFO(modus)) return Bestandssoort::Fifo;
    if (S_ISCHR(modus)) return Bestandssoort::Tekenapparaat;
    if (S_ISBLK(modus)) return Bestandssoort::Blokapparaat;
    if (S_ISSOCK(modus)) return Bestandssoort::Socket;
    return Bestandssoort::Onbekend;
}

Bestandsfeiten feiten_uit(const struct stat& info) {
    return {soort_van(info.st_mode), static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
}

// Asks for huge pages under a large buffer not yet touched: a big file is then
// read with a page fault per 2 MiB instead of per 4 KiB, and its bytes are
// reached again without a page walk each 4 KiB (on a virtual machine both
// cost more than the copy). Only advice: where it is refused, nothing changes.
void vraag_grote_paginas(char* p, std::size_t n) {
    constexpr std::size_t groot = std::size_t{4} << 20;
    if (n < groot) return;
    const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + pagina - 1) & ~(pagina - 1);
    const auto einde = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(pagina - 1);
    if (einde > begin) ::madvise(reinterpret_cast<void*>(begin), einde - begin, MADV_HUGEPAGE);
}

// The facts of an opened file that is read or written whole, or why it is
// none: a folder (as reading it says) or anything else that is no regular
// file, such as a FIFO, a device or a socket.
std::expected<struct stat, BestandsFout> gewoon_bestand(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(BestandsFout::van(errno));
    if (S_ISDIR(info.st_mode)) return std::unexpected(BestandsFout::van(EISDIR));
    if (!S_ISREG(info.st_mode)) return std::unexpected(BestandsFout::geen_gewoon_bestand(soort_van(info.st_mode)));
    return info;
}

// The way out of a write that failed after its open: `fd` closed, `fout`
// given.
std::unexpected<BestandsFout> sluit_met(int fd, BestandsFout fout) {
    ::close(fd);
    return std::unexpected(std::move(fout));
}

// Takes O_NONBLOCK off again: it was for the open, and the file itself is
// read and written as ever. The error number, or 0.
int wacht_weer(int fd) {
    const int vlaggen = ::fcntl(fd, F_GETFL);
    if (vlaggen < 0 || ::fcntl(fd, F_SETFL, vlaggen & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

// Writes all bytes; an interrupted write goes on where it stopped. The error
// number, or 0.
int schrijf_alles(int fd, std::string_view bytes) {
    std::size_t geschreven = 0;
    while (geschreven < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + geschreven, bytes.size() - geschreven);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        geschreven += static_cast<std::size_t>(n);
    }
    return 0;
}

// Whether the system's protection of shared folders (fs.protected_symlinks,
// fs.protected_regular) would refuse to follow or to write what belongs to
// `eigenaar` in the folder `map`: a folder that anyone may write, with the
// sticky bit (as /tmp), where anyone may put a link or a file under a name
// first; what belongs to the process's user or to the folder's owner is
// used there all the same.
bool van_ander_in_gedeelde_map(const struct stat& map, uid_t eigenaar) {
    const bool gedeeld = (map.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return gedeeld && eigenaar != ::geteuid() && eigenaar != map.st_uid;
}

// A descriptor that is closed when it is replaced or goes out of scope.
class Handvat {
public:
    Handvat() = default;
    ~Handvat() { sluit(); }
    Handvat(const Handvat&) = delete;
    Handvat& operator=(const Handvat&) = delete;
    void zet(int fd) {
        sluit();
        fd_ = fd;
    }
    int fd() const { return fd_; }

private:
    void sluit() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd_ = -1;
};

// Writes `bytes` over the file `naam` in the folder `map_fd` (whose facts
// are `map`): truncated when it `bestaat` (opened without O_CREAT, which
// needs no new name in the folder), else made anew (O_EXCL). Never through a
// link, since any link of the name has been followed already. Opened without
// waiting, and refused unless it is a regular file, or when it is another
// user's in a shared folder: something else may have taken its place since
// it was looked at, and what was opened decides.
std::expected<void, BestandsFout> schrijf_ter_plaatse(int map_fd, const struct stat& map, const std::string& naam,
                                                      bool bestaat, std::string_view bytes) {
    const int fd = ::openat(map_fd, naam.c_str(),
                            O_WRONLY | (bestaat ? 0 : O_CREAT | O_EXCL) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            0666);
    if (fd < 0) return std::unexpected(BestandsFout::van(errno));
    const auto info = gewoon_bestand(fd);
    if (!info) return sluit_met(fd, info.error());
    if (van_ander_in_gedeelde_map(map, info->st_uid))
        return sluit_met(fd, BestandsFout::andere_eigenaar(Bestandssoort::GewoonBestand));
    if (::ftruncate(fd, 0) != 0) return sluit_met(fd, BestandsFout::van(errno));
    if (const int fout = schrijf_alles(fd, bytes); fout != 0) return sluit_met(fd, BestandsFout::van(fout));
    if (::fsync(fd) != 0) return sluit_met(fd, BestandsFout::van(errno));
    if (::close(fd) != 0) return std::unexpected(BestandsFout::van(errno));
    return {};
}

}  // namespace

std::expected<Bestandsfeiten, BestandsFout> feiten_van(const std::filesystem::path& pad) {
    if (heeft_nul(pad)) return std::unexpected(BestandsFout::nul_in_pad());
    struct stat info {};
    if (::stat(pad.c_str(), &info) != 0) return std::unexpected(BestandsFout::van(errno));
    return feiten_uit(info);
}

std::expected<std::string, BestandsFout> lees_hele_bestand(const std::filesystem::path& pad, std::uint64_t hoogstens) {
    auto bestand = LeesBestand::open(pad);
    if (!bestand) return std::unexpected(std::move(bestand.error()));
    const std::uint64_t grootte = bestand->feiten().grootte;
    if (grootte > hoogstens) return std::unexpected(BestandsFout::van(EFBIG));

    std::string inhoud;
    std::optional<BestandsFout> fout;
    bool einde = false;
    inhoud.resize_and_overwrite(static_cast<std::size_t>(grootte), [&](char* p, std::size_t n) {
        vraag_grote_paginas(p, n);
        std::size_t gelezen = 0;
        while (gelezen < n) {
            const auto r = bestand->lees({reinterpret_cast<std::byte*>(p + gelezen), n - gelezen});
            if (!r) {
                fout = r.error();
                break;
            }
            if (*r == 0) {
                einde = true;  // shorter than it was
                break;
            }
            gelezen += *r;
        }
        return gelezen;
    });
    // The file may have grown since, or told no size: read on until a read
    // finds its end.
    while (!fout && !einde) {
        std::byte blok[65536];
        const auto r = bestand->lees(blok);
        if (!r) {
            fout = r.error();
            break;
        }
        if (*r == 0) break;
        if (*r > hoogstens - inhoud.size()) return std::unexpected(BestandsFout::van(EFBIG));
        inhoud.append(reinterpret_cast<const char*>(blok), *r);
    }
    if (fout) return std::unexpected(std::move(*fout));
    return inhoud;
}

std::expected<void, BestandsFout> vervang_bestand(const std::filesystem::path& pad, std::string_view bytes) {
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

    if (heeft_nul(pad)) return unexpected(BestandsFout::nul_in_pad());

    // Follow the links of the last component to the file they name. Each
    // step opens the folder of the name and looks at the name in that
    // opened folder without following it, so that what is decided on (the
    // folder's and the link's owners, the link's text) is what is used: the
    // next folder is opened from this one, and the file is made in the last
    // one. Everything below is done relative to that folder, also because
    // the temporary name is longer than the file's own, and by its full path
    // it could pass the system's limit where the file's path does not.
    std::string doel = pad.native();
    Handvat map;
    int basis = AT_FDCWD;  // where a relative folder is looked up: a link is read from its own folder
    struct stat map_info {};
    struct stat oud {};
    std::string naam;
    bool bestaat = false;
    for (int links = 0;; ++links) {
        naam = naam_van(doel);
        if (naam.empty() || naam == "." || naam == "..") return unexpected(BestandsFout::van(EISDIR));
        const std::string map_deel(map_van(doel));
        const int map_fd = ::openat(basis, map_deel.empty() ? "." : map_deel.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (map_fd < 0) return unexpected(BestandsFout::van(errno));
        map.zet(map_fd);
        if (::fstat(map_fd, &map_info) != 0) return unexpected(BestandsFout::van(errno));
        if (::fstatat(map_fd, naam.c_str(), &oud, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) break;  // a new file
            return unexpected(BestandsFout::van(errno));
        }
        if (!S_ISLNK(oud.st_mode)) {
            bestaat = true;
            break;
        }
        // Where the system would not follow the link, neither does this,
        // and nothing is made where it points.
        if (van_ander_in_gedeelde_map(map_info, oud.st_uid))
            return unexpected(BestandsFout::andere_eigenaar(Bestandssoort::Link));
        if (links == 40) return unexpected(BestandsFout::van(ELOOP));
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(map_fd, naam.c_str(), link.data(), link.size());
        if (n < 0) return unexpected(BestandsFout::van(errno));
        if (static_cast<std::size_t>(n) >= link.size()) return unexpected(BestandsFout::van(ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        doel = std::move(link);
        basis = map_fd;
    }
    const int map_fd = map.fd();
    if (bestaat) {
        // Only a regular file is replaced; opening anything else could block
        // (a FIFO without a reader) or write to a device.
        if (S_ISDIR(oud.st_mode)) return unexpected(BestandsFout::van(EISDIR));
        if (!S_ISREG(oud.st_mode)) return unexpected(BestandsFout::geen_gewoon_bestand(soort_van(oud.st_mode)));
        // Another user's file in a shared folder may have been put there for
        // the report: it is neither written nor replaced (and so its owner
        // and mode are not given to the report).
        if (van_ander_in_gedeelde_map(map_info, oud.st_uid))
            return unexpected(BestandsFout::andere_eigenaar(Bestandssoort::GewoonBestand));
        // A file that could not be written in place is not replaced either.
        if (::faccessat(map_fd, naam.c_str(), W_OK, AT_EACCESS) != 0) return unexpected(BestandsFout::van(errno));
    }

    // The new file, beside the old one so that the rename stays within one
    // file system. O_EXCL never opens what is already there, a link included.
    static std::atomic<unsigned> teller{0};
    const std::string kort = naam.substr(0, 200);
    std::string tijdelijk;
    int fd = -1;
    for (int poging = 0; fd < 0; ++poging) {
        const auto tik = std::chrono::steady_clock::now().time_since_epoch().count();
        tijdelijk = fmt::format(".{}.{}-{}-{:x}.tmp", kort, ::getpid(), teller.fetch_add(1), tik & 0xffffff);
        // A file that replaces another is made readable by its owner only
        // until it has the old one's permissions: no one may open it in
        // between who could not read the old file.
        fd = ::openat(map_fd, tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bestaat ? 0600 : 0666);
        if (fd >= 0 || (errno == EEXIST && poging < 100)) continue;
        // A folder that takes no new file (one the process may not write, or
        // a file system whose names are shorter) may still hold a file that
        // the process may write: that one is written in place.
        if (errno == EACCES || errno == EPERM || errno == ENAMETOOLONG)
            return schrijf_ter_plaatse(map_fd, map_info, naam, bestaat, bytes);
        return unexpected(BestandsFout::van(errno));
    }
    const auto mislukt = [&](int fout) {
        if (fd >= 0) ::close(fd);
        ::unlinkat(map_fd, tijdelijk.c_str(), 0);
        return unexpected(BestandsFout::van(fout));
    };

    if (bestaat) {
        // The old file's owner and group where the process may set them
        // (root both, any other process only a group it belongs to), else
        // its group alone; then its permissions, which a change of owner
        // may clear.
        // Where neither can be set the new file keeps the process's own,
        // which is no failure of the write.
        [[maybe_unused]] const bool eigenaar_gezet =
            ::fchown(fd, oud.st_uid, oud.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), oud.st_gid) == 0;
        if (::fchmod(fd, oud.st_mode & 0777) != 0) return mislukt(errno);
    }
    if (const int fout = schrijf_alles(fd, bytes); fout != 0) return mislukt(fout);
    // On disk before the rename, so that no crash can leave an empty file in
    // the old one's place.
    if (::fsync(fd) != 0) return mislukt(errno);
    const int gesloten = ::close(fd);
    fd = -1;
    if (gesloten != 0) return mislukt(errno);
    if (::renameat(map_fd, tijdelijk.c_str(), map_fd, naam.c_str()) != 0) {
        // A folder with the sticky bit lets only a file's owner (and the
        // folder's) replace it; the folder owner's file, or one in a folder
        // that is not shared, that the process may write is written in
        // place.
        const int fout = errno;
        ::unlinkat(map_fd, tijdelijk.c_str(), 0);
        if (bestaat && (fout == EPERM || fout == EACCES))
            return schrijf_ter_plaatse(map_fd, map_info, naam, bestaat, bytes);
        return unexpected(BestandsFout::van(fout));
    }
    return {};
}

std::expected<void, BestandsFout> voeg_toe_aan_bestand(const std::filesystem::path& pad, std::string_view bytes) {
    if (heeft_nul(pad)) return std::unexpected(BestandsFout::nul_in_pad());
    // Without waiting: a FIFO without a reader then refuses the open (ENXIO,
    // as a socket does) instead of holding it until a reader comes.
    const int fd = ::open(pad.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int open_fout = errno;
        struct stat info {};
        if (open_fout == ENXIO && ::stat(pad.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return std::unexpected(BestandsFout::geen_gewoon_bestand(soort_van(info.st_mode)));
        return std::unexpected(BestandsFout::van(open_fout));
    }
    // Only a regular file takes the line (a FIFO with a reader, a device).
    if (auto info = gewoon_bestand(fd); !info) return sluit_met(fd, std::move(info.error()));
    if (const int fout = wacht_weer(fd); fout != 0) return sluit_met(fd, BestandsFout::van(fout));
    if (const int fout = schrijf_alles(fd, bytes); fout != 0) return sluit_met(fd, BestandsFout::van(fout));
    if (::close(fd) != 0) return std::unexpected(BestandsFout::van(errno));
    return {};
}

std::expected<LeesBestand, BestandsFout> LeesBestand::open(const std::filesystem::path& pad) {
    if (heeft_nul(pad)) return std::unexpected(BestandsFout::nul_in_pad());
    const int fd = ::open(pad.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(BestandsFout::van(errno));
    LeesBestand bestand(fd, {});
    const auto info = gewoon_bestand(fd);
    if (!info) return std::unexpected(info.error());
    if (const int fout = wacht_weer(fd); fout != 0) return std::unexpected(BestandsFout::van(fout));
    bestand.feiten_ = feiten_uit(*info);
    return bestand;
}

std::expected<std::size_t, BestandsFout> LeesBestand::lees(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handvat_), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(BestandsFout::van(errno));
    }
}

LeesBestand::LeesBestand(LeesBestand&& ander) noexcept : handvat_(ander.handvat_), feiten_(ander.feiten_) {
    ander.handvat_ = -1;
}

LeesBestand& LeesBestand::operator=(LeesBestand&& ander) noexcept {
    if (this != &ander) {
        if (handvat_ >= 0) ::close(static_cast<int>(handvat_));
        handvat_ = ander.handvat_;
        feiten_ = ander.feiten_;
        ander.handvat_ = -1;
    }
    return *this;
}

LeesBestand::~LeesBestand() {
    if (handvat_ >= 0) ::close(static_cast<int>(handvat_));
}

}  // namespace zyl::platform
