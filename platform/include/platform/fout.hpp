// Errors of the operating system as the rest of the system sees them: the
// error number with its text, and for files a kind that callers tell apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zyl::platform {

// The system's description of an error number ("No such file or
// directory").
std::string os_beschrijving(int os_fout);

// The text of an operating-system error: its description, then
// " (os error N)".
std::string os_fout_tekst(int os_fout);

// An error of the system that concerns no file: its number and text.
struct OsFout {
    int os_fout = 0;
    std::string tekst;  // os_fout_tekst(os_fout)

    static OsFout van(int os_fout);
    bool operator==(const OsFout&) const = default;
};

// What a path names.
enum class Bestandssoort : std::uint8_t {
    GewoonBestand,
    Map,
    Link,
    Fifo,
    Tekenapparaat,
    Blokapparaat,
    Socket,
    Onbekend,
};

inline constexpr std::string_view nul_in_pad_tekst = "path contains a NUL byte";

// Why a file could not be read, written or looked at.
struct BestandsFout {
    enum class Soort : std::uint8_t {
        NietGevonden,       // the file, or a folder on its path, does not exist
        GeenToegang,        // the system refuses access
        IsMap,              // a folder stands where a file is needed
        GeenGewoonBestand,  // a FIFO, device, socket, ...: refused before it is read or written
        // A link or file of another user in a shared folder (world-writable,
        // with the sticky bit, as /tmp), which the system's protection of
        // such folders would neither follow nor open for writing: it
        // belongs neither to the process's user nor to the folder's owner.
        AndereEigenaar,
        Anders,
    };
    Soort soort = Soort::Anders;
    // The system's error number; 0 for GeenGewoonBestand, which is this
    // module's own refusal, and EACCES for AndereEigenaar, as the system's
    // protection would refuse it.
    int os_fout = 0;
    // With GeenGewoonBestand and AndereEigenaar: what the path names.
    Bestandssoort bestandssoort = Bestandssoort::Onbekend;
    // os_fout_tekst(os_fout); for GeenGewoonBestand "path names a FIFO, not
    // a regular file" and the like, for AndereEigenaar "path names a
    // symbolic link of another user in a shared folder" (or "a file"), for a
    // path with a NUL byte nul_in_pad_tekst.
    std::string tekst;

    // The error of a system error number, its kind read from the number.
    static BestandsFout van(int os_fout);
    // The refusal of what is no regular file (and no folder).
    static BestandsFout geen_gewoon_bestand(Bestandssoort soort);
    // The refusal of a link (Link) or a file (GewoonBestand) of another user
    // in a shared folder.
    static BestandsFout andere_eigenaar(Bestandssoort soort);
    // The refusal of a path with a NUL byte, which the system would read
    // only up to the NUL (os_fout is the number for an invalid argument).
    static BestandsFout nul_in_pad();

    bool operator==(const BestandsFout&) const = default;
};

}  // namespace zyl::platform
