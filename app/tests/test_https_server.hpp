// Test doubles of the outside world for the update check: a local HTTPS
// server (a Python process with a certificate authority made for the run),
// a listener that never answers, and Ed25519 keys made in the test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "test_support/tijdelijke_map.hpp"

struct evp_pkey_st;

namespace zyl::app::test {

class TestHttpsServer {
public:
    // Starts the server and waits until it listens; the test fails when it
    // cannot be started.
    TestHttpsServer();
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    bool gestart() const { return poort_ != 0; }
    int poort() const { return poort_; }
    // The authority that signed the server's certificate, and one that did not.
    std::filesystem::path ca() const { return map_ / "ca.pem"; }
    std::filesystem::path ander_ca() const { return map_ / "ander-ca.pem"; }

    // Defines what GET /naam answers (see https_testserver.py for the keys).
    void route(const std::string& naam, const nlohmann::json& antwoord) const;
    std::string url(std::string_view naam) const;

private:
    zyl_test::TijdelijkeMap map_{"zyl-update-test"};  // removed after the server has stopped
    pid_t pid_ = -1;
    int poort_ = 0;
};

// A TCP listener on 127.0.0.1 that lets connections in and never reads or
// writes: the connection is made, the TLS handshake never answered.
class StilleLuisteraar {
public:
    StilleLuisteraar();
    ~StilleLuisteraar();
    StilleLuisteraar(const StilleLuisteraar&) = delete;
    StilleLuisteraar& operator=(const StilleLuisteraar&) = delete;
    int poort() const { return poort_; }

private:
    int fd_ = -1;
    int poort_ = 0;
};

class TestSleutel {
public:
    TestSleutel();  // a new Ed25519 key pair
    ~TestSleutel();
    TestSleutel(const TestSleutel&) = delete;
    TestSleutel& operator=(const TestSleutel&) = delete;

    std::string publiek_hex() const;                      // lower case
    std::string onderteken_hex(std::string_view bericht) const;  // lower case

private:
    evp_pkey_st* sleutel_ = nullptr;
};

std::string naar_hex(const unsigned char* data, std::size_t lengte);

}  // namespace zyl::app::test
