/*
 * Test doubles for the update check. TestHttpsServer spawns python3 with the server script and a
 * temporary folder, reads the port from the first line the child writes to stdout, and ends the
 * child with SIGTERM when destroyed; route() writes the JSON that a GET path answers into that
 * folder's routes subfolder. StilleLuisteraar binds a loopback socket and never accepts.
 * TestSleutel makes an Ed25519 key, and both of its methods return bytes as hex through naar_hex.
 */
#include "test_https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "json/hex.hpp"

extern char** environ;

namespace zyl::app::test {

TestHttpsServer::TestHttpsServer() {
    // A proxy from the environment must not come between the client and
    // the local server.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);

    int uitvoer[2];
    if (pipe(uitvoer) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    posix_spawn_file_actions_t acties;
    posix_spawn_file_actions_init(&acties);
    // The child's stdout becomes the pipe's write end; both original descriptors are closed in the
    // child.
    posix_spawn_file_actions_adddup2(&acties, uitvoer[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acties, uitvoer[0]);
    posix_spawn_file_actions_addclose(&acties, uitvoer[1]);
    std::string python = "python3", script = ZYL_TEST_HTTPS_SERVER, map = map_.pad().string();
    std::vector<char*> argv{python.data(), script.data(), map.data(), nullptr};
    const int fout = posix_spawnp(&pid_, "python3", &acties, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acties);
    // Without this close the parent keeps a write end open, and the read loop below would never
    // see end of file if the child exits without printing.
    close(uitvoer[1]);
    if (fout != 0) {
        // -1 keeps the destructor from signalling a process that never started.
        pid_ = -1;
        close(uitvoer[0]);
        ADD_FAILURE() << "python3 could not be started";
        return;
    }
    // The server prints its port once it listens.
    std::string regel;
    char c;
    while (read(uitvoer[0], &c, 1) == 1 && c != '\n') regel += c;
    close(uitvoer[0]);
    // atoi gives 0 for an empty or non-numeric line, which also makes gestart() false.
    poort_ = std::atoi(regel.c_str());
    if (poort_ == 0) ADD_FAILURE() << "the test server did not start";
}

TestHttpsServer::~TestHttpsServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaping the child here means it has ended before the member map_ and its folder are
        // destroyed.
        waitpid(pid_, nullptr, 0);
    }
}

void TestHttpsServer::route(const std::string& naam, const nlohmann::json& antwoord) const {
    // Written aside and renamed, so the server never reads half a file.
    const auto doel = map_ / "routes" / (naam + ".json");
    const auto tijdelijk = map_ / "routes" / (naam + ".tmp");
    {
        std::ofstream uit(tijdelijk, std::ios::binary);
        uit << antwoord.dump();
    }
    // rename replaces doel in one step, so the server reads either the old file or the whole new
    // one.
    std::filesystem::rename(tijdelijk, doel);
}

std::string TestHttpsServer::url(std::string_view naam) const {
    return "https://127.0.0.1:" + std::to_string(poort_) + "/" + std::string(naam);
}

StilleLuisteraar::StilleLuisteraar() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adres{};
    adres.sin_family = AF_INET;
    adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reports which one.
    adres.sin_port = 0;
    socklen_t lengte = sizeof adres;
    // With listen but no accept, the kernel completes TCP connections into the backlog of 4 while
    // nothing ever reads them.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&adres), sizeof adres) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&adres), &lengte) != 0) {
        ADD_FAILURE() << "no listener on 127.0.0.1";
        return;
    }
    poort_ = ntohs(adres.sin_port);
}

StilleLuisteraar::~StilleLuisteraar() {
    if (fd_ >= 0) close(fd_);
}

TestSleutel::TestSleutel() : sleutel_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!sleutel_) ADD_FAILURE() << "no Ed25519 key";
}

TestSleutel::~TestSleutel() { EVP_PKEY_free(sleutel_); }

std::string TestSleutel::publiek_hex() const {
    // An Ed25519 public key is 32 bytes.
    unsigned char bytes[32];
    std::size_t lengte = sizeof bytes;
    if (EVP_PKEY_get_raw_public_key(sleutel_, bytes, &lengte) != 1) return {};
    return naar_hex(bytes, lengte);
}

std::string TestSleutel::onderteken_hex(std::string_view bericht) const {
    unsigned char handtekening[64];
    std::size_t lengte = sizeof handtekening;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 signs the message itself, so no digest is given and the one-shot EVP_DigestSign is
    // used; any failure yields an empty string.
    const bool gelukt = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, sleutel_) == 1 &&
        EVP_DigestSign(ctx, handtekening, &lengte, reinterpret_cast<const unsigned char*>(bericht.data()),
                       bericht.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return gelukt ? naar_hex(handtekening, lengte) : std::string();
}

std::string naar_hex(const unsigned char* data, std::size_t lengte) {
    return zyl::json::hex_tekst(std::span<const unsigned char>(data, lengte));
}

}  // namespace zyl::app::test
