// Texts in the standard fonts' WinAnsiEncoding (internal).
#pragma once

#include <string>
#include <string_view>

namespace report_generator {

// Appends the UTF-8 text as WinAnsi bytes, as naar_winansi makes them.
void voeg_winansi_toe(std::string& uit, std::string_view utf8_tekst);

}  // namespace report_generator
