// Files: read whole, replaced whole by a rename, appended to, looked at,
// and read block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "platform/fout.hpp"

namespace zyl::platform {

// What the system keeps of a file.
struct Bestandsfeiten {
    Bestandssoort soort = Bestandssoort::Onbekend;
    std::uint64_t grootte = 0;  // bytes; meaningful for a regular file
    // Last write, since 1970-01-01T00:00:00 UTC.
    std::int64_t gewijzigd_seconden = 0;
    std::uint32_t gewijzigd_nanoseconden = 0;
};

// The facts of what `pad` names, symbolic links followed.
std::expected<Bestandsfeiten, BestandsFout> feiten_van(const std::filesystem::path& pad);

// The whole content of a regular file, opened as LeesBestand::open opens it:
// a folder is refused with IsMap and anything else that is no regular file
// (a FIFO, which could keep the read waiting for ever, a device such as
// /dev/zero, which never ends) with GeenGewoonBestand, before anything is
// read. It is read into a buffer of the size that the opened file's facts
// give, grown only when it turns out longer (a file of /proc tells no
// size). A file larger than `hoogstens` bytes is refused with EFBIG, before
// room is made for it.
std::expected<std::string, BestandsFout> lees_hele_bestand(
    const std::filesystem::path& pad, std::uint64_t hoogstens = std::numeric_limits<std::uint64_t>::max());

// Replaces the file at `pad` whole with `bytes`, or leaves it as it was: the
// bytes go to a new file beside it, which is renamed over it once they are
// all on disk; on any failure that file is removed again. Where the folder
// takes no new file (the process may not write it, or the file system
// refuses the longer name), the file is written in place instead: created,
// or truncated and written, so that a failure part-way leaves part of it.
// A symbolic link is followed (up to 40 in a row), and the file it names is
// replaced, not the link. In a shared folder (world-writable with the sticky
// bit, as /tmp) a link or file of another user is refused with
// AndereEigenaar, as the system's protection of such folders would refuse
// it: one that belongs neither to the process's user nor to the folder's
// owner, which anyone could have put under the name first; nothing is made
// where such a link points. A path with a NUL byte, a path whose last
// component is empty, "." or "..", and an existing folder, FIFO, device or
// socket are refused without touching anything. A new file gets 0666 less
// the umask; a replaced one keeps its permissions and, where the process may
// set them, its owner and group; one that may not be written is refused.
std::expected<void, BestandsFout> vervang_bestand(const std::filesystem::path& pad, std::string_view bytes);

// Writes `bytes` at the end of the file, which is made (0666 less the umask)
// when missing and never truncated; opened and closed for this one call.
// Only a regular file is written: a FIFO (whose open would wait for a
// reader), a device or a socket is refused with GeenGewoonBestand, without
// waiting and without writing.
std::expected<void, BestandsFout> voeg_toe_aan_bestand(const std::filesystem::path& pad, std::string_view bytes);

// A regular file opened for reading, with the facts of the opened file.
class LeesBestand {
public:
    // Opens `pad` without waiting (a FIFO without a writer would block an
    // ordinary open) and takes the facts from the opened file itself, so
    // that what is looked at and what is read are one file. A folder is
    // refused with IsMap, anything else that is no regular file with
    // GeenGewoonBestand; the file is then read as any file is.
    static std::expected<LeesBestand, BestandsFout> open(const std::filesystem::path& pad);

    const Bestandsfeiten& feiten() const { return feiten_; }

    // Reads at most buffer.size() bytes from where the last read ended: the
    // number read, 0 at the end of the file. An interrupted read is tried
    // again.
    std::expected<std::size_t, BestandsFout> lees(std::span<std::byte> buffer);

    LeesBestand(LeesBestand&& ander) noexcept;
    LeesBestand& operator=(LeesBestand&& ander) noexcept;
    LeesBestand(const LeesBestand&) = delete;
    LeesBestand& operator=(const LeesBestand&) = delete;
    ~LeesBestand();

private:
    LeesBestand(std::intptr_t handvat, const Bestandsfeiten& feiten) : handvat_(handvat), feiten_(feiten) {}

    std::intptr_t handvat_ = -1;
    Bestandsfeiten feiten_;
};

}  // namespace zyl::platform
