// Files: read whole, replaced by a rename, appended to, looked at and read
// block by block, and the kinds of error they give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/bestand.hpp"
#include "test_support/tijdelijke_map.hpp"

namespace {

namespace fs = std::filesystem;
using zyl::platform::Bestandsfeiten;
using zyl::platform::BestandsFout;
using zyl::platform::Bestandssoort;
using Soort = zyl::platform::BestandsFout::Soort;

class Bestanden : public ::testing::Test {
protected:
    fs::path schrijf(const std::string& naam, const std::string& inhoud) const {
        return tijdelijk_.schrijf(naam, inhoud);
    }
    static std::string lees(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> namen() const {
        std::vector<std::string> uit;
        for (const auto& e : fs::directory_iterator(map_)) uit.push_back(e.path().filename().string());
        std::sort(uit.begin(), uit.end());
        return uit;
    }

    const zyl_test::TijdelijkeMap tijdelijk_{"zyl-platform"};
    const fs::path map_ = tijdelijk_.pad();
};

std::string willekeurig(std::size_t n) {
    std::mt19937 gen(static_cast<unsigned>(n));
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

void verwacht_fout(const BestandsFout& f, Soort soort, int os_fout, const std::string& tekst) {
    EXPECT_EQ(f.soort, soort) << f.tekst;
    EXPECT_EQ(f.os_fout, os_fout) << f.tekst;
    EXPECT_EQ(f.tekst, tekst);
}

TEST(BestandsFout, TellsTheKindsApartAndCarriesTheSystemText) {
    struct G {
        int os_fout;
        Soort soort;
        const char* tekst;
    };
    const G gevallen[] = {
        {ENOENT, Soort::NietGevonden, "No such file or directory (os error 2)"},
        {EACCES, Soort::GeenToegang, "Permission denied (os error 13)"},
        {EPERM, Soort::GeenToegang, "Operation not permitted (os error 1)"},
        {EISDIR, Soort::IsMap, "Is a directory (os error 21)"},
        {ENOTDIR, Soort::Anders, "Not a directory (os error 20)"},
        {ELOOP, Soort::Anders, "Too many levels of symbolic links (os error 40)"},
    };
    for (const G& g : gevallen) verwacht_fout(BestandsFout::van(g.os_fout), g.soort, g.os_fout, g.tekst);
    EXPECT_EQ(zyl::platform::os_beschrijving(ENOENT), "No such file or directory");
    EXPECT_EQ(zyl::platform::os_fout_tekst(99999), "Unknown error 99999 (os error 99999)");
}

// Sizes around the block of the read after the file's end, a file much
// larger than it, and files past the size from which the buffer is read
// into huge pages (4 MiB), one not a whole number of pages: every byte comes
// back, whatever the size.
TEST_F(Bestanden, ReadsAFileWholeWhateverItsSize) {
    for (const std::size_t n : {0u, 1u, 65'535u, 65'536u, 65'537u, 3'000'001u, 4'194'304u, 9'000'001u}) {
        SCOPED_TRACE(n);
        const std::string inhoud = willekeurig(n);
        const auto r = zyl::platform::lees_hele_bestand(schrijf("f" + std::to_string(n), inhoud));
        ASSERT_TRUE(r) << r.error().tekst;
        EXPECT_TRUE(*r == inhoud) << "read " << r->size() << " bytes";
    }
}

// A file of /proc tells no size (0) and has content all the same: it is
// read to its end.
TEST_F(Bestanden, AFileThatTellsNoSizeIsReadToItsEnd) {
    const auto status = zyl::platform::lees_hele_bestand("/proc/self/status");
    ASSERT_TRUE(status) << status.error().tekst;
    EXPECT_NE(status->find("Name:"), std::string::npos);
}

// Only a regular file is read whole, and anything else is refused at once:
// a FIFO without a writer would keep the open waiting for ever, and a device
// such as /dev/zero never ends. A read still waiting after 10 s is set free
// by a writer that comes and goes, and fails the test.
TEST_F(Bestanden, AWholeReadRefusesWhatIsNoRegularFileAtOnce) {
    const auto pijp = map_ / "pijp";
    ASSERT_EQ(::mkfifo(pijp.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", map_ / "naar-null");
    struct G {
        fs::path pad;
        Bestandssoort soort;
        std::string tekst;
    };
    const G gevallen[] = {
        {pijp, Bestandssoort::Fifo, "path names a FIFO, not a regular file"},
        {"/dev/null", Bestandssoort::Tekenapparaat, "path names a character device, not a regular file"},
        {map_ / "naar-null", Bestandssoort::Tekenapparaat, "path names a character device, not a regular file"},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.pad);
        auto lezing = std::async(std::launch::async, [&] { return zyl::platform::lees_hele_bestand(g.pad); });
        if (lezing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open(pijp.c_str(), O_WRONLY | O_CLOEXEC));
            lezing.wait();
            ADD_FAILURE() << "the read was still waiting";
            continue;
        }
        const auto r = lezing.get();
        ASSERT_FALSE(r) << "read " << r->size() << " bytes";
        verwacht_fout(r.error(), Soort::GeenGewoonBestand, 0, g.tekst);
        EXPECT_EQ(r.error().bestandssoort, g.soort);
    }
}

// A limit on the size: a file up to it is read, a larger one is refused
// before its content is read or room is made for it (here a sparse file of
// 100 GiB, which no buffer could hold).
TEST_F(Bestanden, AWholeReadWithALimitRefusesALargerFile) {
    const auto klein = schrijf("klein", "12345");
    const auto r = zyl::platform::lees_hele_bestand(klein, 5);
    ASSERT_TRUE(r) << r.error().tekst;
    EXPECT_EQ(*r, "12345");
    verwacht_fout(zyl::platform::lees_hele_bestand(klein, 4).error(), Soort::Anders, EFBIG,
                  "File too large (os error 27)");
    const auto groot = schrijf("groot", "");
    fs::resize_file(groot, std::uint64_t{100} << 30);
    verwacht_fout(zyl::platform::lees_hele_bestand(groot, std::uint64_t{16} << 20).error(), Soort::Anders, EFBIG,
                  "File too large (os error 27)");
}

TEST_F(Bestanden, AFileThatCannotBeReadGivesTheSystemError) {
    const auto bestand = schrijf("f", "x");
    verwacht_fout(zyl::platform::lees_hele_bestand(map_ / "weg").error(), Soort::NietGevonden, ENOENT,
                  "No such file or directory (os error 2)");
    verwacht_fout(zyl::platform::lees_hele_bestand(map_).error(), Soort::IsMap, EISDIR, "Is a directory (os error 21)");
    verwacht_fout(zyl::platform::lees_hele_bestand(bestand / "x").error(), Soort::Anders, ENOTDIR,
                  "Not a directory (os error 20)");
    // Passed on, the path would be cut at the NUL and name the file "f".
    verwacht_fout(zyl::platform::lees_hele_bestand(bestand.string() + std::string("\0x", 2)).error(), Soort::Anders,
                  EINVAL, "path contains a NUL byte");
}

TEST_F(Bestanden, FactsOfAPathFollowTheLinks) {
    const auto bestand = schrijf("f", "12345");
    fs::create_symlink(bestand, map_ / "link");
    const timespec ts[2] = {{1'700'000'000, 0}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, bestand.c_str(), ts, 0), 0);
    const auto f = zyl::platform::feiten_van(map_ / "link");
    ASSERT_TRUE(f) << f.error().tekst;
    EXPECT_EQ(f->soort, Bestandssoort::GewoonBestand);
    EXPECT_EQ(f->grootte, 5u);
    EXPECT_EQ(f->gewijzigd_seconden, 1'700'000'000);
    EXPECT_EQ(f->gewijzigd_nanoseconden, 123'456'789u);
    EXPECT_EQ(zyl::platform::feiten_van(map_)->soort, Bestandssoort::Map);
    EXPECT_EQ(zyl::platform::feiten_van("/dev/null")->soort, Bestandssoort::Tekenapparaat);
    verwacht_fout(zyl::platform::feiten_van(map_ / "weg").error(), Soort::NietGevonden, ENOENT,
                  "No such file or directory (os error 2)");
}

// The opened file's own facts, then its bytes block after block to the end.
TEST_F(Bestanden, AnOpenedFileHasItsFactsAndIsReadInBlocks) {
    const std::string inhoud = willekeurig(100'000);
    const auto pad = schrijf("f", inhoud);
    const timespec ts[2] = {{1'700'000'000, 0}, {1'234'567'890, 999'999'999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, pad.c_str(), ts, 0), 0);
    auto bestand = zyl::platform::LeesBestand::open(pad);
    ASSERT_TRUE(bestand) << bestand.error().tekst;
    EXPECT_EQ(bestand->feiten().soort, Bestandssoort::GewoonBestand);
    EXPECT_EQ(bestand->feiten().grootte, 100'000u);
    EXPECT_EQ(bestand->feiten().gewijzigd_seconden, 1'234'567'890);
    EXPECT_EQ(bestand->feiten().gewijzigd_nanoseconden, 999'999'999u);
    std::string gelezen;
    std::vector<std::byte> blok(65'536);
    for (;;) {
        const auto n = bestand->lees(blok);
        ASSERT_TRUE(n) << n.error().tekst;
        if (*n == 0) break;
        gelezen.append(reinterpret_cast<const char*>(blok.data()), *n);
    }
    EXPECT_TRUE(gelezen == inhoud);
}

// Opening never waits: a FIFO without a writer, a device or a folder is
// refused at once, each with its kind.
TEST_F(Bestanden, OpeningForBlockReadsRefusesWhatIsNoRegularFile) {
    const auto pijp = map_ / "pijp";
    ASSERT_EQ(::mkfifo(pijp.c_str(), 0600), 0);
    struct G {
        fs::path pad;
        Soort soort;
        Bestandssoort bestandssoort;
        int os_fout;
        std::string tekst;
    };
    const G gevallen[] = {
        {pijp, Soort::GeenGewoonBestand, Bestandssoort::Fifo, 0, "path names a FIFO, not a regular file"},
        {"/dev/zero", Soort::GeenGewoonBestand, Bestandssoort::Tekenapparaat, 0,
         "path names a character device, not a regular file"},
        {map_, Soort::IsMap, Bestandssoort::Onbekend, EISDIR, "Is a directory (os error 21)"},
        {map_ / "weg", Soort::NietGevonden, Bestandssoort::Onbekend, ENOENT, "No such file or directory (os error 2)"},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.pad);
        const auto b = zyl::platform::LeesBestand::open(g.pad);
        ASSERT_FALSE(b);
        verwacht_fout(b.error(), g.soort, g.os_fout, g.tekst);
        EXPECT_EQ(b.error().bestandssoort, g.bestandssoort);
    }
}

// The new content appears whole under the old name, through a link, with the
// old file's permissions; nothing else is left in the folder.
TEST_F(Bestanden, ReplacesAFileByARename) {
    const auto doel = schrijf("doel.pdf", "oud");
    fs::permissions(doel, fs::perms(0640));
    fs::create_symlink("doel.pdf", map_ / "link.pdf");
    ASSERT_TRUE(zyl::platform::vervang_bestand(map_ / "link.pdf", "nieuw"));
    EXPECT_EQ(lees(doel), "nieuw");
    EXPECT_TRUE(fs::is_symlink(map_ / "link.pdf"));
    EXPECT_EQ(fs::status(doel).permissions(), fs::perms(0640));
    ASSERT_TRUE(zyl::platform::vervang_bestand(map_ / "nieuw.pdf", ""));
    EXPECT_EQ(lees(map_ / "nieuw.pdf"), "");
    EXPECT_EQ(namen(), (std::vector<std::string>{"doel.pdf", "link.pdf", "nieuw.pdf"}));
}

// The file's inode number: the same one after a write in place, a new one
// after a rename.
ino_t inode_van(const fs::path& p) {
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
    return info.st_ino;
}

// Runs `werk` in a child process as the user `uid` (root may take any; any
// other process only itself). What `werk` returns comes back as text.
std::string als_gebruiker(uid_t uid, const std::function<std::string()>& werk) {
    int pijp[2];
    if (::pipe(pijp) != 0) return "pipe failed";
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(pijp[0]);
        if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        const std::string uit = werk();
        const bool geschreven = ::write(pijp[1], uit.data(), uit.size()) == static_cast<ssize_t>(uit.size());
        ::_exit(geschreven ? 0 : 3);
    }
    ::close(pijp[1]);
    std::string uit;
    char blok[4096];
    for (ssize_t n; (n = ::read(pijp[0], blok, sizeof blok)) > 0;) uit.append(blok, static_cast<std::size_t>(n));
    ::close(pijp[0]);
    int status = 0;
    if (kind < 0 || ::waitpid(kind, &status, 0) != kind || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: " + std::to_string(status);
    return uit;
}

// Runs `werk` in a child process as a user without privileges: as root the
// child takes the unprivileged user 65534 (root may write in any folder),
// otherwise it stays who it is.
std::string als_gewone_gebruiker(const std::function<std::string()>& werk) {
    return als_gebruiker(::geteuid() == 0 ? 65534 : ::geteuid(), werk);
}

std::string uitkomst(const std::expected<void, BestandsFout>& r) { return r ? "OK" : r.error().tekst; }

// The names in a folder.
std::set<std::string> namen_in(const fs::path& map) {
    std::set<std::string> uit;
    for (const auto& e : fs::directory_iterator(map)) uit.insert(e.path().filename().string());
    return uit;
}

// A folder in which the process may make no file, with a report in it that
// it may write: the report is written in place (same inode), and a new file
// there is still refused with the system's error, leaving nothing behind.
TEST_F(Bestanden, WritesInPlaceWhereTheFolderTakesNoNewFile) {
    fs::permissions(map_, fs::perms(0755));
    const fs::path map = map_ / "alleen-lezen";
    fs::create_directory(map);
    const auto rapport = schrijf("alleen-lezen/rapport.pdf", "het vorige rapport, langer dan het nieuwe");
    fs::permissions(rapport, fs::perms(0666));
    const ino_t inode = inode_van(rapport);
    fs::permissions(map, fs::perms(0555));
    const std::string uit = als_gewone_gebruiker([&] {
        return uitkomst(zyl::platform::vervang_bestand(rapport, "nieuw")) + "|" +
               uitkomst(zyl::platform::vervang_bestand(map / "ander.pdf", "x"));
    });
    fs::permissions(map, fs::perms(0755));
    EXPECT_EQ(uit, "OK|Permission denied (os error 13)");
    EXPECT_EQ(lees(rapport), "nieuw");
    EXPECT_EQ(inode_van(rapport), inode);
    EXPECT_EQ(fs::status(rapport).permissions(), fs::perms(0666));
    std::vector<std::string> in_map;
    for (const auto& e : fs::directory_iterator(map)) in_map.push_back(e.path().filename().string());
    EXPECT_EQ(in_map, std::vector<std::string>{"rapport.pdf"});
}

// A shared folder with the sticky bit (as /tmp): another user's report,
// which the process may write, may not be replaced by a rename there, and is
// written in place; the temporary file is gone again.
TEST_F(Bestanden, WritesInPlaceWhereTheFolderLetsOnlyTheOwnerReplaceTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a report of another user";
    fs::permissions(map_, fs::perms(0755));
    const fs::path map = map_ / "gedeeld";
    fs::create_directory(map);
    fs::permissions(map, fs::perms(01777));
    const auto rapport = schrijf("gedeeld/rapport.pdf", "het vorige rapport");
    fs::permissions(rapport, fs::perms(0666));
    const ino_t inode = inode_van(rapport);
    EXPECT_EQ(als_gewone_gebruiker([&] { return uitkomst(zyl::platform::vervang_bestand(rapport, "nieuw")); }), "OK");
    EXPECT_EQ(lees(rapport), "nieuw");
    EXPECT_EQ(inode_van(rapport), inode);
    EXPECT_EQ(std::distance(fs::directory_iterator(map), fs::directory_iterator()), 1);
}

// A shared folder with the sticky bit (as /tmp), where anyone may put a link
// or a file under the report's name first. A link there is followed only
// where the system's own protection of such folders (fs.protected_symlinks)
// would follow it: when it belongs to the user or to the folder's owner;
// another user's file there is neither replaced nor written
// (fs.protected_regular). What is refused stays as it was, and nothing is
// made where a refused link points. Outside such a folder a link is followed
// whoever made it. Run as root and as a user without privileges: the folder
// belongs to a third user, the foreign links and files to a fourth.
TEST_F(Bestanden, InASharedFolderOnlyTheLinksAndFilesOfTheUserOrTheFolderOwnerAreUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs links and files of other users";
    constexpr uid_t map_eigenaar = 4201;
    constexpr uid_t vreemde = 4202;
    const std::string vreemde_link = "path names a symbolic link of another user in a shared folder";
    const std::string vreemd_bestand = "path names a file of another user in a shared folder";
    fs::permissions(map_, fs::perms(0755));
    for (const uid_t gebruiker : {uid_t{0}, uid_t{65534}}) {
        SCOPED_TRACE("as user " + std::to_string(gebruiker));
        const fs::path basis = map_ / std::to_string(gebruiker);
        const fs::path gedeeld = basis / "gedeeld";  // 01777, of the folder's owner
        const fs::path open = basis / "open";        // 0777 without the sticky bit
        const fs::path eigen = basis / "eigen";      // the user's own
        for (const auto& [map, eigenaar, modus] : {std::tuple{gedeeld, map_eigenaar, 01777},
                                                   std::tuple{open, map_eigenaar, 0777},
                                                   std::tuple{eigen, gebruiker, 0755}}) {
            fs::create_directories(map);
            ASSERT_EQ(::chown(map.c_str(), eigenaar, eigenaar), 0);
            ASSERT_EQ(::chmod(map.c_str(), static_cast<mode_t>(modus)), 0);
        }
        const auto link = [](const fs::path& doel, const fs::path& pad, uid_t eigenaar) {
            fs::create_symlink(doel, pad);
            EXPECT_EQ(::lchown(pad.c_str(), eigenaar, eigenaar), 0);
        };
        const auto bestand = [&](const fs::path& pad, uid_t eigenaar, mode_t modus) {
            schrijf(pad.lexically_relative(map_).string(), "oud");
            EXPECT_EQ(::chown(pad.c_str(), eigenaar, eigenaar), 0);
            EXPECT_EQ(::chmod(pad.c_str(), modus), 0);
        };
        struct G {
            const char* wat;
            fs::path pad;   // the report's path
            fs::path doel;  // what it names in the end
            std::string verwacht;
        };
        const G gevallen[] = {
            {"the user's link", gedeeld / "eigen-link.pdf", eigen / "a.pdf", "OK"},
            {"the folder owner's link", gedeeld / "eigenaar-link.pdf", eigen / "b.pdf", "OK"},
            {"a foreign link", gedeeld / "vreemde-link.pdf", eigen / "c.pdf", vreemde_link},
            {"a foreign dangling link", gedeeld / "losse-link.pdf", eigen / "d.pdf", vreemde_link},
            {"the user's link to a foreign link", eigen / "keten.pdf", eigen / "e.pdf", vreemde_link},
            {"a foreign link outside a sticky folder", open / "vreemde-link.pdf", eigen / "f.pdf", "OK"},
            {"a foreign file", gedeeld / "vreemd.pdf", gedeeld / "vreemd.pdf", vreemd_bestand},
            {"the user's old report", gedeeld / "eigen.pdf", gedeeld / "eigen.pdf", "OK"},
        };
        for (const char* naam : {"a.pdf", "b.pdf", "c.pdf", "e.pdf", "f.pdf"}) bestand(eigen / naam, gebruiker, 0600);
        link(eigen / "a.pdf", gevallen[0].pad, gebruiker);
        link(eigen / "b.pdf", gevallen[1].pad, map_eigenaar);
        link(eigen / "c.pdf", gevallen[2].pad, vreemde);
        link(eigen / "d.pdf", gevallen[3].pad, vreemde);
        link(eigen / "e.pdf", gedeeld / "vreemde-link-e.pdf", vreemde);
        link("../gedeeld/vreemde-link-e.pdf", gevallen[4].pad, gebruiker);
        link(eigen / "f.pdf", gevallen[5].pad, vreemde);
        bestand(gevallen[6].pad, vreemde, 0666);
        bestand(gevallen[7].pad, gebruiker, 0640);
        const auto inode_vreemd = inode_van(gevallen[6].pad);
        const auto voor_gedeeld = namen_in(gedeeld);

        const std::string uit = als_gebruiker(gebruiker, [&] {
            std::string s;
            for (const G& g : gevallen) s += std::string(g.wat) + ": " + uitkomst(zyl::platform::vervang_bestand(g.pad, "nieuw")) + "\n";
            return s;
        });
        std::string verwacht;
        for (const G& g : gevallen) verwacht += std::string(g.wat) + ": " + g.verwacht + "\n";
        EXPECT_EQ(uit, verwacht);
        // Every link is still a link.
        for (const G& g : gevallen) {
            SCOPED_TRACE(g.wat);
            if (g.doel == eigen / "d.pdf") {
                EXPECT_FALSE(fs::exists(fs::symlink_status(g.doel)));
            } else {
                EXPECT_EQ(lees(g.doel), g.verwacht == "OK" ? "nieuw" : "oud");
            }
            if (g.pad != g.doel) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(g.pad)));
            }
        }
        // The foreign file is the same file with its owner and mode, and the
        // user's old report has its own.
        struct stat info {};
        ASSERT_EQ(::stat(gevallen[6].pad.c_str(), &info), 0);
        EXPECT_EQ(info.st_ino, inode_vreemd);
        EXPECT_EQ(info.st_uid, vreemde);
        EXPECT_EQ(info.st_mode & 07777, 0666u);
        ASSERT_EQ(::stat(gevallen[7].pad.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, gebruiker);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        // No temporary file is left behind, and no file is made where the
        // dangling link points.
        EXPECT_EQ(namen_in(gedeeld), voor_gedeeld);
        EXPECT_EQ(namen_in(eigen), (std::set<std::string>{"a.pdf", "b.pdf", "c.pdf", "e.pdf", "f.pdf", "keten.pdf"}));
    }
}

// Paths up to the system's limit (4,095 bytes) whose temporary name beside
// them would pass it: a new file and a replaced one.
TEST_F(Bestanden, ReplacesAFileWhosePathIsCloseToTheLimit) {
    const std::string naam = std::string(200, 'r') + ".pdf";
    for (const std::size_t lengte : {4'081u, 4'095u}) {
        SCOPED_TRACE(lengte);
        // Folders of at most 252 bytes down to the length that leaves room
        // for the name.
        std::string map = (map_ / std::to_string(lengte)).string();
        for (std::size_t rest = lengte - map.size() - 1 - naam.size(); rest > 0;) {
            const std::size_t n = rest > 253 ? 250 : rest - 1;
            map += "/" + std::string(n, 'm');
            rest -= n + 1;
        }
        ASSERT_EQ(map.size() + 1 + naam.size(), lengte);
        fs::create_directories(map);
        const std::string pad = map + "/" + naam;
        ASSERT_EQ(uitkomst(zyl::platform::vervang_bestand(pad, "eerst")), "OK");
        ::chmod(pad.c_str(), 0640);
        ASSERT_EQ(uitkomst(zyl::platform::vervang_bestand(pad, "daarna")), "OK");
        EXPECT_EQ(lees(pad), "daarna");
        EXPECT_EQ(fs::status(pad).permissions(), fs::perms(0640));
        EXPECT_EQ(std::distance(fs::directory_iterator(map), fs::directory_iterator()), 1);
    }
}

// Replaced by a rename, the report keeps its owner and group where the
// process may set them; only root may give a file to another user.
TEST_F(Bestanden, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may hand a file to another user";
    const auto rapport = schrijf("rapport.pdf", "oud");
    ASSERT_EQ(::chown(rapport.c_str(), 65534, 65534), 0);
    fs::permissions(rapport, fs::perms(0604));
    const ino_t inode = inode_van(rapport);
    ASSERT_EQ(uitkomst(zyl::platform::vervang_bestand(rapport, "nieuw")), "OK");
    EXPECT_EQ(lees(rapport), "nieuw");
    EXPECT_NE(inode_van(rapport), inode);
    struct stat info {};
    ASSERT_EQ(::stat(rapport.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// What cannot be replaced is left as it was, with nothing beside it.
TEST_F(Bestanden, ARefusedReplacementTouchesNothing) {
    const auto pijp = map_ / "pijp";
    ASSERT_EQ(::mkfifo(pijp.c_str(), 0600), 0);
    fs::create_directory(map_ / "sub");
    fs::create_symlink("lus", map_ / "lus");
    struct G {
        fs::path pad;
        Soort soort;
        int os_fout;
        std::string tekst;
    };
    const G gevallen[] = {
        {pijp, Soort::GeenGewoonBestand, 0, "path names a FIFO, not a regular file"},
        {"/dev/null", Soort::GeenGewoonBestand, 0, "path names a character device, not a regular file"},
        {map_ / "sub", Soort::IsMap, EISDIR, "Is a directory (os error 21)"},
        {map_ / "sub" / "..", Soort::IsMap, EISDIR, "Is a directory (os error 21)"},
        {map_ / "lus", Soort::Anders, ELOOP, "Too many levels of symbolic links (os error 40)"},
        {map_ / "weg" / "f.pdf", Soort::NietGevonden, ENOENT, "No such file or directory (os error 2)"},
        {map_.string() + std::string("/f\0.pdf", 7), Soort::Anders, EINVAL, "path contains a NUL byte"},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.pad);
        const auto r = zyl::platform::vervang_bestand(g.pad, "x");
        ASSERT_FALSE(r);
        verwacht_fout(r.error(), g.soort, g.os_fout, g.tekst);
    }
    EXPECT_EQ(namen(), (std::vector<std::string>{"lus", "pijp", "sub"}));
}

TEST_F(Bestanden, AppendsWithoutTruncating) {
    const auto log = map_ / "log.jsonl";
    ASSERT_TRUE(zyl::platform::voeg_toe_aan_bestand(log, "een\n"));
    ASSERT_TRUE(zyl::platform::voeg_toe_aan_bestand(log, "twee\n"));
    EXPECT_EQ(lees(log), "een\ntwee\n");
    const mode_t masker = ::umask(0);
    ::umask(masker);
    EXPECT_EQ(fs::status(log).permissions(), fs::perms(0666 & ~masker));
    verwacht_fout(zyl::platform::voeg_toe_aan_bestand(map_ / "weg" / "log", "x").error(), Soort::NietGevonden, ENOENT,
                  "No such file or directory (os error 2)");
    verwacht_fout(zyl::platform::voeg_toe_aan_bestand(map_, "x").error(), Soort::IsMap, EISDIR,
                  "Is a directory (os error 21)");
}

// Appending never waits and writes only to a regular file: a FIFO, with or
// without a reader, and a device are refused at once. An append still
// waiting after 10 s is set free by a reader that drains the FIFO, and fails
// the test.
TEST_F(Bestanden, AppendingRefusesWhatIsNoRegularFileAtOnce) {
    const auto pijp = map_ / "pijp";
    ASSERT_EQ(::mkfifo(pijp.c_str(), 0600), 0);
    const std::string fifo_tekst = "path names a FIFO, not a regular file";
    for (const bool met_lezer : {false, true}) {
        SCOPED_TRACE(met_lezer ? "FIFO with a reader" : "FIFO without a reader");
        const int lezer = met_lezer ? ::open(pijp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        auto schrijven = std::async(std::launch::async, [&] { return zyl::platform::voeg_toe_aan_bestand(pijp, "x\n"); });
        if (schrijven.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            const int los = ::open(pijp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char buf[64];
            while (schrijven.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                while (::read(los, buf, sizeof buf) > 0) {
                }
            ::close(los);
            ADD_FAILURE() << "the append was still waiting";
        } else {
            const auto r = schrijven.get();
            ASSERT_FALSE(r);
            verwacht_fout(r.error(), Soort::GeenGewoonBestand, 0, fifo_tekst);
            EXPECT_EQ(r.error().bestandssoort, Bestandssoort::Fifo);
        }
        if (lezer >= 0) {
            char buf[64];
            EXPECT_LE(::read(lezer, buf, sizeof buf), 0) << "the line went into the FIFO";
            ::close(lezer);
        }
    }
    verwacht_fout(zyl::platform::voeg_toe_aan_bestand("/dev/null", "x").error(), Soort::GeenGewoonBestand, 0,
                  "path names a character device, not a regular file");
}

}  // namespace
