#!/usr/bin/env bash
# Tests of zyl-probe's own output, one case per run:
#   probe_tests.sh ZYL_PROBE CASE
# Each case compares the probe's stdout byte for byte with the line it must
# print.
set -euo pipefail
probe=$1
geval=$2
werk=$(mktemp -d)
trap 'rm -rf "$werk"' EXIT

vergelijk() {  # EXPECTED_FILE ACTUAL_FILE
  if ! cmp -s "$1" "$2"; then
    echo "expected:"; od -c "$1"
    echo "got:"; od -c "$2"
    exit 1
  fi
}

case $geval in
  aanroep_met_ongeldige_utf8)
    # A page call whose argument string ends in a lead byte: refused by the
    # reader with its position, nothing read past the string.
    printf '{"cmd":"genereer_rapport_command","args":{"invoer":"%s\xf7"}}\n' "$(printf 'a%.0s' {1..40})" \
      > "$werk/aanroepen"
    printf 'ERR "invalid unicode code point at line 1 column 94"\n' > "$werk/verwacht"
    "$probe" calls "$werk" < "$werk/aanroepen" > "$werk/uit"
    vergelijk "$werk/verwacht" "$werk/uit"
    ;;
  *)
    echo "unknown case $geval" >&2
    exit 2
    ;;
esac
