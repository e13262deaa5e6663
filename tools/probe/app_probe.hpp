// zyl-probe's subcommands for the application's commands:
//   zyl-probe scan-invoer FILE        the scan command's argument decoded from a value
//   zyl-probe rapport-invoer FILE     the report command's argument decoded from a value
//   zyl-probe debug FILE              FILE holds one JSON string: its debug form
#pragma once

#include <optional>

namespace zyl::probe {

// The exit code when argv[1] names one of these subcommands.
std::optional<int> app_opdracht(int argc, char** argv);

}  // namespace zyl::probe
