#!/usr/bin/env bash
# Tests of zyl-probe's own output, one case per run:
#   probe_tests.sh PROBE CASE   (zyl-probe, or zyl-probe-app for calls)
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
  nul_in_fouttekst)
    # A rule set whose status text ends in NUL: the error names the text with
    # its NUL byte, and every byte of the line reaches stdout.
    printf '%s' '{"_meta":{"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"},"regels":[{"rule_id":"R1","artikel":"A","titel":"T","check":"a == true","scan_modus":"triveld","risico_niveau":"hoog","boete_categorie":"categorie1","status_bij_falen":"deels\u0000","gekoppeld_veld":"a"}]}' \
      > "$werk/regelset.json"
    printf 'ERR unknown variant `deels\0`, expected one of `goed`, `deels`, `verkeerd` at line 1 column 267\n' \
      > "$werk/verwacht"
    "$probe" ruleset "$werk/regelset.json" > "$werk/uit"
    vergelijk "$werk/verwacht" "$werk/uit"
    ;;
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
