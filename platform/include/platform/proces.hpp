// The running program: its folder, its user's home folder, its standard
// error, the clock and the local time.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/fout.hpp"

namespace zyl::platform {

// The folder that holds the running program's file, links resolved.
std::expected<std::filesystem::path, BestandsFout> programmamap();

// The home folder of the user who runs the program: HOME when it is set and
// not empty, as a shell's "~" and the desktop's folder picker read it (so
// that "~" names the same folder everywhere); else the home folder that the
// user database gives for the process's user. Empty when neither gives one.
std::optional<std::filesystem::path> thuismap();

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (0
// for reading, 1 and 2 for writing); an open one is left as it is. Called
// first thing at start-up: a program started with standard error closed
// would otherwise give descriptor 2 to the next file it opens, and a note
// for standard error would land inside that file. Where /dev/null cannot be
// opened, the descriptors stay as they are.
void open_gesloten_standaardkanalen();

// Writes `regel` (a whole line, its line feed included) to standard error in
// one write. A failure is ignored: the note is not part of any result.
// Standard error may be a pipe that nobody reads; the write then fails
// instead of ending the process with a broken-pipe signal.
void schrijf_standaardfout(std::string_view regel);

// The current time in UTC: whole seconds since 1970-01-01T00:00:00 UTC and
// the nanoseconds within that second. Read as seconds, it holds every year
// of a 64-bit count of them; a count of nanoseconds would end in 2262.
struct UtcTijd {
    std::int64_t seconden = 0;
    std::uint32_t nanoseconden = 0;  // 0 to 999,999,999
};
UtcTijd utc_nu();

// A moment in the system's local time zone.
struct LokaleTijd {
    int jaar = 0;
    int maand = 0;   // 1 to 12
    int dag = 0;     // 1 to 31
    int uur = 0;     // 0 to 23
    int minuut = 0;  // 0 to 59
    int seconde = 0; // 0 to 60
    long utc_offset_seconden = 0;  // local time less UTC; east of Greenwich positive
};

// The local date and time of `moment` and the zone's offset at that moment.
// A moment the system cannot convert gives jaar 1900, maand 1 and every
// other field 0.
LokaleTijd lokale_tijd(std::chrono::sys_seconds moment);

}  // namespace zyl::platform
