/*
 * Turns system error numbers into readable text and into the OsFout and BestandsFout values the
 * platform returns; every built text goes through os_fout_tekst, so each error reads as the
 * system's description followed by its number.
 */
#include "platform/fout.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace zyl::platform {

// The GNU strerror_r may return buf or a fixed string of its own; either way the text is copied
// into the result before buf goes out of scope.
std::string os_beschrijving(int os_fout) {
    char buf[256];
    return strerror_r(os_fout, buf, sizeof buf);  // the GNU form: returns the text
}

// For ENOENT this gives "No such file or directory (os error 2)".
std::string os_fout_tekst(int os_fout) { return fmt::format("{} (os error {})", os_beschrijving(os_fout), os_fout); }

OsFout OsFout::van(int os_fout) { return {os_fout, os_fout_tekst(os_fout)}; }

// EACCES and EPERM both count as no access; any other number is Anders but keeps its code and
// text.
BestandsFout BestandsFout::van(int os_fout) {
    Soort soort = Soort::Anders;
    switch (os_fout) {
        case ENOENT: soort = Soort::NietGevonden; break;
        case EACCES:
        case EPERM: soort = Soort::GeenToegang; break;
        case EISDIR: soort = Soort::IsMap; break;
        default: break;
    }
    return {soort, os_fout, Bestandssoort::Onbekend, os_fout_tekst(os_fout)};
}

BestandsFout BestandsFout::geen_gewoon_bestand(Bestandssoort soort) {
    const char* wat = "an unknown kind of file";
    switch (soort) {
        case Bestandssoort::Fifo: wat = "a FIFO"; break;
        case Bestandssoort::Tekenapparaat: wat = "a character device"; break;
        case Bestandssoort::Blokapparaat: wat = "a block device"; break;
        case Bestandssoort::Socket: wat = "a socket"; break;
        case Bestandssoort::Link: wat = "a symbolic link"; break;
        default: break;
    }
    // No system call failed here, so the code is 0 and the kind of file is carried instead.
    return {Soort::GeenGewoonBestand, 0, soort, fmt::format("path names {}, not a regular file", wat)};
}

BestandsFout BestandsFout::andere_eigenaar(Bestandssoort soort) {
    const char* wat = soort == Bestandssoort::Link ? "a symbolic link" : "a file";
    // Reported with EACCES as its code, though the text names the foreign owner.
    return {Soort::AndereEigenaar, EACCES, soort, fmt::format("path names {} of another user in a shared folder", wat)};
}

BestandsFout BestandsFout::nul_in_pad() {
    return {Soort::Anders, EINVAL, Bestandssoort::Onbekend, std::string(nul_in_pad_tekst)};
}

}  // namespace zyl::platform
