#!/usr/bin/env bash
# Tests of zyl-probe's own output, one case per run:
#   probe_tests.sh PROBE CASE   (zyl-probe, or zyl-probe-app for calls)
# Each case compares the probe's stdout byte for byte with the line it must
# print.
set -euo pipefail
probe=$1
geval=$2
werk=$(mktemp -d)
trap 'chmod -R u+w "$werk" 2>/dev/null; rm -rf "$werk"' EXIT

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
  rapport_zonder_tijdelijk_bestand)
    # The report where no temporary file can be made beside it: in a folder
    # the process may not write, over a report that it may, and at a path of
    # 4,081 bytes whose temporary name would pass the system's limit of
    # 4,095. As root the first run goes without root's capabilities
    # (setpriv): root then obeys the folder's mode as any owner does, and
    # the build tree stays its own; it also writes over another user's
    # report in a shared folder with the sticky bit, where only that user may
    # replace it. A second run as root replaces a report of another user,
    # which keeps its owner, group and mode.
    bron=$(cd "$(dirname "$0")/../../.." && pwd)
    mkdir "$werk/res"
    printf '%s' '{"_meta":{"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"},"regels":[{"rule_id":"R1","artikel":"A","titel":"T","check":"a == true","scan_modus":"triveld","risico_niveau":"hoog","boete_categorie":"categorie1","status_bij_falen":"deels","gekoppeld_veld":"a"}]}' \
      > "$werk/res/zyl_triveld_ruleset_v1_0_7.json"
    cp "$bron/app/resources/zyl_triveld_ruleset_parameters_v1_3.json" "$werk/res/"

    mkdir "$werk/alleen-lezen"
    vast="$werk/alleen-lezen/rapport.pdf"
    printf 'het vorige rapport' > "$vast"
    chmod 0644 "$vast"
    inode=$(stat -c %i "$vast")
    chmod 0555 "$werk/alleen-lezen"
    naam=$(printf 'r%.0s' {1..200}).pdf
    map="$werk/lang"
    rest=$((4081 - ${#map} - 1 - ${#naam}))
    while [ "$rest" -gt 0 ]; do
      n=$(( rest > 253 ? 250 : rest - 1 ))
      map="$map/$(printf 'm%.0s' $(seq "$n"))"
      rest=$((rest - n - 1))
    done
    mkdir -p "$map"
    lang="$map/$naam"
    [ "${#lang}" -eq 4081 ] || { echo "path of ${#lang} bytes"; exit 1; }

    roep() {  # PATH...: a scan, then a report to each path
      echo '{"cmd":"voer_scan_uit_command","args":{"invoer":{"invoercontract":{"a":true}}}}'
      echo '{"wait":true}'
      for pad in "$@"; do
        printf '{"cmd":"genereer_rapport_command","args":{"invoer":{"organisatie_naam":"Acme","kvk_nummer":"1","rapport_pad":"%s","scan_id":"s","scan_modus":"triveld"}}}\n' "$pad"
        echo '{"wait":true}'
      done
    }
    verwacht() {  # PATH...: the answers of roep
      echo 'EVENT scan_voortgang {"verwerkt":1,"totaal":1}'
      echo 'OK {"scorer_uitvoer":{"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0}}'
      for pad in "$@"; do printf 'OK "%s"\n' "$pad"; done
    }
    zonder_rechten=()
    paden=("$vast" "$lang")
    if [ "$(id -u)" -eq 0 ]; then
      zonder_rechten=(setpriv --bounding-set=-all --inh-caps=-all)
      mkdir -m 1777 "$werk/gedeeld"
      gedeeld="$werk/gedeeld/rapport.pdf"
      printf 'het vorige rapport' > "$gedeeld"
      chmod 0666 "$gedeeld"
      chown 65534:65534 "$werk/gedeeld" "$gedeeld"
      paden+=("$gedeeld")
    fi
    roep "${paden[@]}" | "${zonder_rechten[@]}" "$probe" calls "$werk/res" > "$werk/uit" 2> "$werk/fout" \
      || { cat "$werk/fout"; exit 1; }
    verwacht "${paden[@]}" > "$werk/verwacht"
    vergelijk "$werk/verwacht" "$werk/uit"
    chmod 0755 "$werk/alleen-lezen"
    for pdf in "${paden[@]}"; do
      [ "$(head -c 5 "$pdf")" = "%PDF-" ] || { echo "no report at ${pdf:0:80}..."; exit 1; }
    done
    [ "$(stat -c %i "$vast")" = "$inode" ] || { echo "the report in the read-only folder was not written in place"; exit 1; }
    [ "$(ls -A "$werk/alleen-lezen")" = "rapport.pdf" ] || { ls -A "$werk/alleen-lezen"; exit 1; }
    [ "$(id -u)" -ne 0 ] || [ "$(ls -A "$werk/gedeeld")" = "rapport.pdf" ] || { ls -A "$werk/gedeeld"; exit 1; }
    [ "$(ls -A "$map")" = "$naam" ] || { ls -A "$map"; exit 1; }

    if [ "$(id -u)" -eq 0 ]; then
      mkdir "$werk/van-ander"
      ander="$werk/van-ander/rapport.pdf"
      printf 'het vorige rapport' > "$ander"
      chown 65534:65534 "$ander"
      chmod 0640 "$ander"
      roep "$ander" | "$probe" calls "$werk/res" > "$werk/uit" 2> "$werk/fout" || { cat "$werk/fout"; exit 1; }
      verwacht "$ander" > "$werk/verwacht"
      vergelijk "$werk/verwacht" "$werk/uit"
      [ "$(head -c 5 "$ander")" = "%PDF-" ] || { echo "no report at $ander"; exit 1; }
      [ "$(stat -c '%u:%g %a' "$ander")" = "65534:65534 640" ] || { stat -c '%u:%g %a' "$ander"; exit 1; }
    fi
    ;;
  *)
    echo "unknown case $geval" >&2
    exit 2
    ;;
esac
