#!/usr/bin/env bash
# Compares zyl-probe with the reference program of the JSON texts, input by
# input, and prints every difference.
#   tools/probe/vergelijk.sh REFERENCE_BINARY FILE...
# The reference is built from shared/tools/json-reference (see its README).
set -u
ref=$1; shift
probe=$(dirname "$0")/../../build/default/tools/probe/zyl-probe
verschil=0
for f in "$@"; do
  for k in ruleset value; do
    ons=$("$probe" "$k" "$f")
    hun=$("$ref" "$k" "$f")
    if [[ "$ons" != "$hun" ]]; then
      verschil=$((verschil + 1))
      printf '%s %s\n  probe:     %s\n  reference: %s\n' "$k" "$f" "$ons" "$hun"
    fi
  done
done
echo "$verschil differences"
[[ $verschil -eq 0 ]]
