// A fresh temporary folder for one test, removed with everything in it when
// the test is done.
#pragma once

#include <filesystem>
#include <string_view>

namespace zyl_test {

class TijdelijkeMap {
public:
    // A new folder "<system temporary folder>/<voorvoegsel>-XXXXXX" with a
    // unique ending; throws std::filesystem::filesystem_error when none can
    // be made.
    explicit TijdelijkeMap(std::string_view voorvoegsel = "zyl-test");
    ~TijdelijkeMap();  // removes the folder; a failure to remove is ignored
    TijdelijkeMap(const TijdelijkeMap&) = delete;
    TijdelijkeMap& operator=(const TijdelijkeMap&) = delete;

    const std::filesystem::path& pad() const { return pad_; }
    std::filesystem::path operator/(const std::filesystem::path& deel) const { return pad_ / deel; }

    // Writes `inhoud` byte for byte to the file `naam` in the folder (its
    // folders made first) and returns the file's path.
    std::filesystem::path schrijf(const std::filesystem::path& naam, std::string_view inhoud) const;

private:
    std::filesystem::path pad_;
};

}  // namespace zyl_test
