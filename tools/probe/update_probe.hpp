// zyl-probe-app's update subcommands:
//   zyl-probe-app manifest FILE                    the decoded update manifest
//   zyl-probe-app update URL CA_FILE KEY_HEX SECONDS  the update check against URL,
//       trusting CA_FILE, verifying with KEY_HEX, SECONDS for each time limit
#pragma once

#include <string_view>

namespace zyl::probe {

bool is_update_opdracht(std::string_view opdracht);

// Runs the subcommand in argv[1]; prints one line and returns the exit code.
int voer_update_opdracht_uit(int argc, char** argv);

}  // namespace zyl::probe
