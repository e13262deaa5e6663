// Texts in the standard fonts' WinAnsiEncoding (internal).
//
// A text is drawn unit by unit: a character with the combining marks that
// follow it. A unit is drawn as the character's own form in the encoding
// (with its marks composed into it where the encoding has the letter), and
// otherwise as its nearest form: the letter without its marks, a few letters
// that do not decompose by a table (ł l, ı i, đ d, ...), a compatibility
// form by its parts (Ĳ IJ, ﬁ fi); "?" where nothing fits. The layout
// measures the same units, so that what it counts is what is drawn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report_generator {

class Tekeneenheden {
public:
    // The units of `tekst` from byte `begin`, which starts one.
    explicit Tekeneenheden(std::string_view tekst, std::size_t begin = 0) : tekst_(tekst), begin_(begin) {}
    Tekeneenheden(const Tekeneenheden&) = delete;
    Tekeneenheden& operator=(const Tekeneenheden&) = delete;

    // Moves to the next unit; false after the last.
    bool volgende() {
        begin_ += lengte_;
        if (begin_ >= tekst_.size()) {
            lengte_ = 0;
            return false;
        }
        // Nearly every character of a report is ASCII with ASCII after it,
        // which takes no marks.
        const auto c = static_cast<unsigned char>(tekst_[begin_]);
        if (c < 0x80 && (begin_ + 1 == tekst_.size() || static_cast<unsigned char>(tekst_[begin_ + 1]) < 0x80)) {
            lengte_ = 1;
            teken_ = c;
            // Control characters have no glyph in the standard fonts.
            getekend_ = c >= 0x20 && c < 0x7F ? tekst_.substr(begin_, 1) : std::string_view("?");
            return true;
        }
        lees_eenheid();
        return true;
    }

    // The unit's first byte in the text, and its bytes.
    std::size_t begin() const { return begin_; }
    std::string_view bron() const { return tekst_.substr(begin_, lengte_); }
    // Its first character (utf8::ongeldig for a malformed byte).
    char32_t teken() const { return teken_; }
    // The WinAnsi bytes it is drawn as: none (marks alone), one or more.
    std::string_view getekend() const { return getekend_; }

private:
    void lees_eenheid();

    std::string_view tekst_;
    std::size_t begin_ = 0, lengte_ = 0;
    char32_t teken_ = 0;
    std::string_view getekend_;
    std::string vorm_;  // what getekend_ shows of a unit that is not plain ASCII
};

// Appends the UTF-8 text as WinAnsi bytes, as naar_winansi makes them.
void voeg_winansi_toe(std::string& uit, std::string_view utf8_tekst);

// The number of characters (WinAnsi bytes) that the text is drawn as.
std::size_t getekende_lengte(std::string_view utf8_tekst);

}  // namespace report_generator
