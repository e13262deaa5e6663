// The document check: choosing the document from the contract, and checking
// it on disk (missing, present with time and digest, unreachable).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "json/lezer.hpp"
#include "scan_engine_tv/document_check.hpp"
#include "test_hulp.hpp"

namespace {

using nlohmann::json;
using scan_engine_tv::RegelStatus;
using scan_engine_tv::ScanFout;
using namespace std::chrono_literals;

json contract_met(json documenten) {
    return json{{"scan_configuratie", {{"deep_dive_documenten", std::move(documenten)}}}};
}

// One contract serves the first four cases: a kind listed twice, the same kind in other case, an
// entry without document_type, one whose name and path are not strings, and a bare string that is
// no object.
TEST(ZoekDocument, FirstElementOfTheKindByteForByte) {
    const json twee = contract_met(json::array({
        {{"document_type", "privacybeleid"}, {"bestandsnaam", "a.pdf"}, {"bestandspad", ""}},
        {{"document_type", "privacybeleid"}, {"bestandsnaam", "b.pdf"}, {"bestandspad", "/b.pdf"}},
        {{"document_type", "DPIA"}, {"bestandsnaam", "d.pdf"}, {"bestandspad", "/d.pdf"}},
        {{"bestandsnaam", "zonder_type.pdf"}, {"bestandspad", "/z.pdf"}},
        {{"document_type", "verwerkingsregister"}, {"bestandsnaam", 3}, {"bestandspad", nullptr}},
        "geen object",
    }));
    // Each case names the contract, the kind asked for and the path and name the result must
    // carry; two empty texts are what a kind that is not found gives, and also what an entry with
    // non-string members gives.
    struct G {
        const char* naam;
        json contract;
        const char* type;
        const char* pad;
        const char* bestandsnaam;
    };
    const G gevallen[] = {
        {"only the first of a kind, even with an empty path", twee, "privacybeleid", "", "a.pdf"},
        {"case counts", twee, "dpia", "", ""},
        {"no type matches only the empty kind", twee, "", "/z.pdf", "zonder_type.pdf"},
        {"non-string members give empty texts", twee, "verwerkingsregister", "", ""},
        {"no scan_configuratie", json{{"x", 1}}, "dpia", "", ""},
        {"empty list", contract_met(json::array()), "dpia", "", ""},
        {"list not an array", contract_met(json::object()), "dpia", "", ""},
        {"contract not an object", json(nullptr), "dpia", "", ""},
        {"scan_configuratie not an object", json{{"scan_configuratie", json::array()}}, "dpia", "", ""},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Only bestandspad and bestandsnaam of the result are compared here.
        const auto d = scan_engine_tv::zoek_document(g.contract, g.type);
        EXPECT_EQ(d.bestandspad, g.pad);
        EXPECT_EQ(d.bestandsnaam, g.bestandsnaam);
    }
}

// Fills n bytes with a fixed pattern that repeats every 256 bytes, so each size has one known
// content and a digest that can be written down in advance.
std::string bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) % 256);
    return s;
}

TEST(ControleerDocument, HashesTheWholeFileAndKeepsItsNanoseconds) {
    const zyl_test::TijdelijkeMap map;
    struct G {
        const char* naam;
        std::size_t grootte;
        const char* sha256;
    };
    // Sizes 0, 3, 65 536 and 65 537 give an empty read, a short read, a read that ends exactly on
    // a 65 536-byte block and one with a single byte after a full block, so a lost tail would
    // change the last digest.
    const G gevallen[] = {
        {"empty file", 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"three bytes", 3, "6ab0dba1f4f1dfbb37b4f9eeb092c09fca4900ad32bdcd147d8dde35d6c87c35"},
        {"exactly one block", 65'536, "510b126e1d4ced49107fe4ab03ee54cb1c8e4caf6064e1dd29c48d4a3e74c38b"},
        {"one byte past a block", 65'537, "ad8b370d36508e55e3c9cd44667a6e36e35955d0ff9f8fe59805bb18c2db5dd8"},
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Every case rewrites the same doc.bin; schrijf gives back its full path.
        const auto pad = map.schrijf("doc.bin", bytes(g.grootte)).string();
        const auto r = scan_engine_tv::controleer_document(pad, "Mijn document.pdf", "ZYL-DOC-01");
        // ASSERT rather than EXPECT, because the r-> checks below need a value; on failure the
        // error text is printed.
        ASSERT_TRUE(r) << r.error().bericht;
        EXPECT_EQ(r->sha256, g.sha256);
        EXPECT_EQ(r->status, RegelStatus::Goed);
        EXPECT_EQ(r->bestandsnaam, "Mijn document.pdf");
        EXPECT_EQ(r->bestandspad, pad);
        EXPECT_EQ(r->rule_id, "ZYL-DOC-01");
    }

    // The modification time as the file system keeps it: 3, 6 or 9 digits.
    const auto pad = map.schrijf("tijd.txt", "x").string();
    struct T {
        long nanos;
        const char* verwacht;
    };
    // The fraction keeps the fewest of 0, 3, 6 or 9 digits that still hold it exactly: 120 000 000
    // ns gives .120, not .12; 123 456 000 ns gives .123456; 123 456 700 ns needs all nine.
    const T tijden[] = {
        {0, "2023-11-14T22:13:20+00:00"},
        {120'000'000, "2023-11-14T22:13:20.120+00:00"},
        {123'456'000, "2023-11-14T22:13:20.123456+00:00"},
        {123'456'700, "2023-11-14T22:13:20.123456700+00:00"},
    };
    for (const T& t : tijden) {
        // Access and modification time are set to the same value; the second element, the
        // modification time, is what laatst_gewijzigd reports.
        const timespec ts[2] = {{1'700'000'000, t.nanos}, {1'700'000'000, t.nanos}};
        ASSERT_EQ(::utimensat(AT_FDCWD, pad.c_str(), ts, 0), 0);
        const auto r = scan_engine_tv::controleer_document(pad, "", "R");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->laatst_gewijzigd, t.verwacht);
    }
    // A link is followed: its target's time and content.
    const auto link = map.pad() / "link";
    // The link is made after the loop, so its target still carries the last time set, with 123 456
    // 700 ns, and holds the single byte written above.
    std::filesystem::create_symlink(pad, link);
    const auto via_link = scan_engine_tv::controleer_document(link.string(), "", "R");
    ASSERT_TRUE(via_link);
    EXPECT_EQ(via_link->laatst_gewijzigd, "2023-11-14T22:13:20.123456700+00:00");
    EXPECT_EQ(via_link->sha256, "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881");
}

TEST(ControleerDocument, OnlyNotFoundMeansMissing) {
    const zyl_test::TijdelijkeMap map;
    const auto bestand = map.schrijf("f.txt", "x").string();
    const std::string ontbreekt = (map.pad() / "ontbreekt.pdf").string();
    const std::string map_pad = map.pad().string();

    // Three paths that name nothing: the empty text, a file missing from an existing directory,
    // and a path under directories that do not exist.
    for (const std::string& pad : {std::string(), ontbreekt, (map.pad() / "geen" / "map" / "x").string()}) {
        SCOPED_TRACE(pad);
        const auto r = scan_engine_tv::controleer_document(pad, "naam.pdf", "R1");
        // A missing document is a result with status Verkeerd, not an error, and its name, path
        // and rule id are still passed back.
        ASSERT_TRUE(r) << r.error().bericht;
        EXPECT_EQ(r->status, RegelStatus::Verkeerd);
        EXPECT_EQ(r->laatst_gewijzigd, "");
        EXPECT_EQ(r->sha256, "");
        EXPECT_EQ(r->bestandsnaam, "naam.pdf");
        EXPECT_EQ(r->bestandspad, pad);
        EXPECT_EQ(r->rule_id, "R1");
    }

    struct G {
        std::string pad;
        std::string bericht;
    };
    // Every other failure is a pad_onbereikbaar error whose text is the path, a colon and the
    // system message with its number: a file used as a directory, a 5000-byte name, and a path
    // with a NUL byte in it.
    const G onbereikbaar[] = {
        {map_pad, map_pad + ": Is a directory (os error 21)"},  // opens, and the read fails
        {bestand + "/x", bestand + "/x: Not a directory (os error 20)"},
        {std::string(5000, 'a'), std::string(5000, 'a') + ": File name too long (os error 36)"},
        {bestand + std::string("\0x", 2), bestand + std::string("\0x", 2) + ": Invalid argument (os error 22)"},
    };
    for (const G& g : onbereikbaar) {
        SCOPED_TRACE(g.bericht);
        const auto r = scan_engine_tv::controleer_document(g.pad, "", "R");
        // ASSERT_FALSE guards r.error() below, which may only be read when the check failed.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ScanFout::pad_onbereikbaar(g.bericht));
    }
}

// A path that names no regular file is refused at once: a named pipe would
// block the open until some writer comes, a device like /dev/zero never ends.
TEST(ControleerDocument, RefusesWhatIsNoRegularFileWithoutWaiting) {
    const zyl_test::TijdelijkeMap map;
    const std::string pijp = (map.pad() / "pijp").string();
    ASSERT_EQ(::mkfifo(pijp.c_str(), 0600), 0);
    const std::string sok = (map.pad() / "sok").string();
    // Binding the socket makes a socket file at sok in the temporary map; it is closed only after
    // the cases.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un adres{};
    adres.sun_family = AF_UNIX;
    // Copying at most the size minus one leaves the last byte of the zeroed sun_path as the
    // terminator.
    std::strncpy(adres.sun_path, sok.c_str(), sizeof adres.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&adres), sizeof adres), 0);

    struct G {
        std::string pad;
        std::string bericht;
    };
    // The pipe and the two devices are refused by their file type, with a message that has no
    // system error number; the socket gets past that and fails with ENXIO.
    const G gevallen[] = {
        {pijp, pijp + ": geen gewoon bestand maar een named pipe (FIFO)"},
        {"/dev/zero", "/dev/zero: geen gewoon bestand maar een apparaatbestand (character device)"},
        {"/dev/null", "/dev/null: geen gewoon bestand maar een apparaatbestand (character device)"},
        {sok, sok + ": No such device or address (os error 6)"},  // a socket cannot be opened at all
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.pad);
        // The check runs on its own thread so that one blocked on the pipe or reading /dev/zero
        // without end shows as a timeout instead of hanging the test.
        auto check = zyl_test::op_eigen_draad([pad = g.pad] { return scan_engine_tv::controleer_document(pad, "", "R"); });
        // After 5 seconds the case is marked failed and the loop goes on to the next path.
        if (check.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "the check did not end";
            continue;
        }
        const auto r = check.get();
        // On an unexpected success the digest is printed, to show what was read.
        ASSERT_FALSE(r) << r->sha256;
        EXPECT_EQ(r.error(), ScanFout::pad_onbereikbaar(g.bericht));
    }
    ::close(s);
}

// The size and the time are those of the file as it was opened: bytes added
// while it is hashed are not read (a file that keeps growing cannot keep the
// scan going), and a file that shrinks gives the digest of what was read.
TEST(ControleerDocument, HashesTheSizeFoundAtTheOpenWhileTheFileChanges) {
    const zyl_test::TijdelijkeMap map;
    constexpr std::uint64_t mib = 1024 * 1024;
    struct G {
        const char* naam;
        std::function<void(int fd)> verander;
        const char* sha256;
    };
    const G gevallen[] = {
        {"grows",
         [](int fd) {
             // The writer opened with O_APPEND adds 65 536 'x' bytes; the expected digest is still
             // that of the 512 MiB found at the open.
             const std::string meer(65'536, 'x');
             ASSERT_EQ(::write(fd, meer.data(), meer.size()), static_cast<ssize_t>(meer.size()));
         },
         "9acca8e8c22201155389f65abbf6bc9723edc7384ead80503839f49dcc56d767"},  // 512 MiB of zero bytes
        {"shrinks", [](int fd) { ASSERT_EQ(::ftruncate(fd, 256 * mib), 0); },
         "a6d72ac7690f53be6ae46ba88506bd97302a093f7108472bd9efc3cefda06484"},  // 256 MiB of zero bytes
    };
    for (const G& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Each case starts from an empty file that resize_file then extends.
        const auto pad = map.schrijf(std::string(g.naam) + ".bin", "");
        std::filesystem::resize_file(pad, 512 * mib);  // sparse: quick to make, a while to hash
        const timespec ts[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, pad.c_str(), ts, 0), 0);

        // The check's thread starts only after the watcher exists, and the file is changed only
        // once wacht returns true within 10 s, so the change lands while hashing is under way.
        const zyl_test::LeesWachter gelezen(pad);
        auto check = zyl_test::op_eigen_draad(
            [p = pad.string()] { return scan_engine_tv::controleer_document(p, "", "R"); });
        ASSERT_TRUE(gelezen.wacht(10s));
        const int fd = ::open(pad.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        g.verander(fd);
        ::close(fd);
        // Up to 60 seconds is allowed for hashing 512 MiB.
        ASSERT_EQ(check.wait_for(60s), std::future_status::ready);
        const auto r = check.get();
        ASSERT_TRUE(r) << r.error().bericht;
        EXPECT_EQ(r->sha256, g.sha256);
        // The time is the one set before the open, even though the write or ftruncate has changed
        // the file's modification time since.
        EXPECT_EQ(r->laatst_gewijzigd, "2023-11-14T22:13:20+00:00");
    }
}

}  // namespace
