// Helpers shared by the engine's tests: temporary folders and files, and a
// readable form of a ScanFout in failure messages.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "scan_engine_tv/engine.hpp"

namespace scan_engine_tv {
inline void PrintTo(const ScanFout& f, std::ostream* os) { *os << f.naam() << "(\"" << f.bericht << "\")"; }
}  // namespace scan_engine_tv

namespace zyl_test {

// A fresh temporary folder, removed with everything in it afterwards.
class TijdelijkeMap {
public:
    TijdelijkeMap() {
        pad_ = std::filesystem::temp_directory_path() /
               ("zyl-engine-" + std::to_string(::getpid()) + "-" + std::to_string(teller_++));
        std::filesystem::create_directories(pad_);
    }
    ~TijdelijkeMap() {
        std::error_code ec;
        std::filesystem::remove_all(pad_, ec);
    }
    TijdelijkeMap(const TijdelijkeMap&) = delete;
    TijdelijkeMap& operator=(const TijdelijkeMap&) = delete;

    const std::filesystem::path& pad() const { return pad_; }

    std::filesystem::path schrijf(const std::string& naam, const std::string& inhoud) const {
        const auto p = pad_ / naam;
        std::ofstream(p, std::ios::binary) << inhoud;
        return p;
    }

private:
    static inline int teller_ = 0;
    std::filesystem::path pad_;
};

}  // namespace zyl_test
