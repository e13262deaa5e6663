#!/usr/bin/env bash
# Compares zyl-probe's engine subcommands with the reference program, input
# by input, and prints every difference:
#   tools/probe/vergelijk_engine.sh REFERENCE_BINARY PARAMETERS_FILE...
# Each file goes through `parameters`; a fixed list of numbers goes through
# `f64`. (`date` differs by design: the probe writes the instant in UTC.)
set -u
ref=$1; shift
probe=$(dirname "$0")/../../build/default/tools/probe/zyl-probe
verschil=0
vergelijk() {
  local ons hun
  ons=$("$probe" "$@")
  hun=$("$ref" "$@")
  if [[ "$ons" != "$hun" ]]; then
    verschil=$((verschil + 1))
    printf '%s\n  probe:     %s\n  reference: %s\n' "$*" "$ons" "$hun"
  fi
}
for f in "$@"; do vergelijk parameters "$f"; done
for x in 33.33333333333333 100 87.5 12.5 62.5 0.0045 0.0035 0.5 2.5 0.0625 1e21 1e400 -0 1e-7 \
         123456789012345678901234 inf -inf NaN +1 .5 5. 1e abc ""; do
  vergelijk f64 "$x"
done
echo "$verschil differences"
[[ $verschil -eq 0 ]]
