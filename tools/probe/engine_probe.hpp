// zyl-probe subcommands of the rule engine: parameters, check, date, scan, f64.
#pragma once

#include <optional>

namespace zyl_probe {

// Runs the subcommand argv[1] when it is one of the engine's; empty when it
// is not. The result is the process's exit code.
std::optional<int> engine_opdracht(int argc, char** argv);

}  // namespace zyl_probe
