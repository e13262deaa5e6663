// zyl-probe rapport INPUT_FILE OUT_PDF: the report generator on a report
// record given as JSON.
#pragma once

namespace zyl::probe {

// Prints "OK <pages>" or "ERR <text>"; returns the exit code.
int rapport(const char* invoer_pad, const char* pdf_pad);

}  // namespace zyl::probe
