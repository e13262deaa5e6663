// Files: read whole, replaced by a rename, appended to, looked at and read
// block by block, and the kinds of error they give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <algorithm>
#include <random>
#include <string>
#include <thread>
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
