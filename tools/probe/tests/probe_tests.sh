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
  stop_dan_nieuwe_scan)
    # A stop followed at once by a new scan: the stopped scan answers the stop
    # text, though the new scan started before its run ended, and the new scan
    # answers its own score. The first scan's second rule takes a while (its
    # condition, padded with 10,000 spaces, is read again for each of 1,000
    # items, and a rule is never interrupted), so the stop and the new scan
    # arrive while that run goes on.
    meta='"_meta":{"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"}'
    regel='"artikel":"A","scan_modus":"triveld","risico_niveau":"hoog","boete_categorie":"categorie1","status_bij_falen":"verkeerd"'
    printf '{%s,"regels":[{"rule_id":"R1","titel":"T1","check":"a == true",%s,"gekoppeld_veld":"a"},{"rule_id":"R2","titel":"T2","check":"voor elk item in groot: x == %*snull",%s,"gekoppeld_veld":"groot"}]}' \
      "$meta" "$regel" 10000 '' "$regel" > "$werk/zyl_triveld_ruleset_v1_0_7.json"
    printf '%s' '{"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":12},"ruleset_actualiteit_dagen":{"waarde":30}}}' \
      > "$werk/zyl_triveld_ruleset_parameters_v1_3.json"
    coproc probe_proces { "$probe" calls "$werk"; }
    pid=$probe_proces_PID naar_probe=${probe_proces[1]} van_probe=${probe_proces[0]}
    { printf '{"cmd":"voer_scan_uit_command","args":{"invoer":{"invoercontract":{"a":true,"groot":['
      awk 'BEGIN { for (i = 1; i < 1000; i++) printf "0,"; printf "0" }'
      printf ']}}}}\n'; } >&"$naar_probe"
    # The first rule's progress: the run is at its second rule.
    read -r -t 120 eerste <&"$van_probe" || { echo "no answer from the probe"; exit 1; }
    if [[ $eerste != 'EVENT scan_voortgang {"verwerkt":1,"totaal":2}' ]]; then
      echo "expected the first rule's progress, got: $eerste"; exit 1
    fi
    printf '%s\n' '{"cmd":"stop_scan"}' \
      '{"cmd":"voer_scan_uit_command","args":{"invoer":{"invoercontract":{"a":false}}}}' >&"$naar_probe"
    eval "exec $naar_probe>&-"
    # The first scan reports its second rule when the stop came while that
    # rule ran (a stop ends a run before a rule, and that was its last), not
    # when it came just before; the new scan's lines and the first scan's
    # may come in any order.
    sort <&"$van_probe" > "$werk/uit"
    wait "$pid"
    regels=('OK null'
      'EVENT scan_voortgang {"verwerkt":1,"totaal":2}'
      'EVENT scan_voortgang {"verwerkt":2,"totaal":2}'
      'OK {"scorer_uitvoer":{"compliance_percentage":50.0,"score_klasse":"Rood","hoog":1,"midden":0,"laag":0}}'
      'ERR "ZYL-SCAN-GEANNULEERD: scan onderbroken door gebruiker"')
    printf '%s\n' "${regels[@]}" | sort > "$werk/verwacht_ervoor"
    printf '%s\n' "${regels[@]}" 'EVENT scan_voortgang {"verwerkt":2,"totaal":2}' | sort > "$werk/verwacht"
    cmp -s "$werk/verwacht_ervoor" "$werk/uit" || vergelijk "$werk/verwacht" "$werk/uit"
    ;;
  *)
    echo "unknown case $geval" >&2
    exit 2
    ;;
esac
