/*
 * Creates a uniquely named folder with mkdtemp, writes files into it, and removes the whole tree
 * on destruction.
 */
#include "test_support/tijdelijke_map.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace zyl_test {

TijdelijkeMap::TijdelijkeMap(std::string_view voorvoegsel) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable string.
    std::string sjabloon = (std::filesystem::temp_directory_path() / voorvoegsel).string() + "-XXXXXX";
    if (!::mkdtemp(sjabloon.data()))
        throw std::filesystem::filesystem_error("mkdtemp", sjabloon, std::error_code(errno, std::generic_category()));
    pad_ = sjabloon;
}

TijdelijkeMap::~TijdelijkeMap() {
    std::error_code genegeerd;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::filesystem::remove_all(pad_, genegeerd);
}

std::filesystem::path TijdelijkeMap::schrijf(const std::filesystem::path& naam, std::string_view inhoud) const {
    const auto pad = pad_ / naam;
    // Intermediate folders in naam are created first, so "a/b/c.json" works in a fresh folder.
    std::filesystem::create_directories(pad.parent_path());
    std::ofstream(pad, std::ios::binary).write(inhoud.data(), static_cast<std::streamsize>(inhoud.size()));
    return pad;
}

}  // namespace zyl_test
