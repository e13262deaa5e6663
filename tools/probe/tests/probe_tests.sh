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

# A resource folder with a rule set of one field rule ("a == true") and a
# parameters file.
maak_resources() {  # FOLDER
  mkdir -p "$1"
  printf '%s' '{"_meta":{"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"},"regels":[{"rule_id":"R1","artikel":"A","titel":"T","check":"a == true","scan_modus":"triveld","risico_niveau":"hoog","boete_categorie":"categorie1","status_bij_falen":"verkeerd","gekoppeld_veld":"a"}]}' \
    > "$1/zyl_triveld_ruleset_v1_0_7.json"
  printf '%s' '{"parameters":{"verwerkingsregister_actualiteit_maanden":{"waarde":12},"ruleset_actualiteit_dagen":{"waarde":365}}}' \
    > "$1/zyl_triveld_ruleset_parameters_v1_3.json"
}
scan='{"cmd":"voer_scan_uit_command","args":{"invoer":{"invoercontract":{"a":true}}}}'
geslaagd='OK {"scorer_uitvoer":{"compliance_percentage":100.0,"score_klasse":"Groen","hoog":0,"midden":0,"laag":0}}'
rapport() {  # PATH: the report call
  printf '{"cmd":"genereer_rapport_command","args":{"invoer":{"organisatie_naam":"Acme","kvk_nummer":"1","rapport_pad":"%s","scan_id":"s","scan_modus":"triveld"}}}' "$1"
}

# A session of page calls that the script holds open: `roep LINE` sends one
# call and waits, at most 10 s, for its answer, so that the files can be
# changed between calls. A call that gets no answer ends the test.
start_sessie() {  # RESOURCE_DIR
  mkfifo "$werk/in"
  "$probe" calls "$1" < "$werk/in" > "$werk/uit" 2> "$werk/fout" &
  sessie=$!
  exec 3> "$werk/in"
}
antwoorden() { grep -c -E '^(OK|ERR) ' "$werk/uit" || true; }
roep() {  # LINE
  local voor
  voor=$(antwoorden)
  echo "$1" >&3
  local einde=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$einde" ]; do
    [ "$(antwoorden)" -gt "$voor" ] && return 0
    sleep 0.05
  done
  echo "no answer within 10 s to: $1"
  kill -9 "$sessie" 2>/dev/null || true
  cat "$werk/uit"
  exit 1
}
einde_sessie() {
  exec 3>&-
  wait "$sessie"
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
  logo_van_100_gib)
    # The logo candidate under the working folder is a sparse file of 100 GiB:
    # no logo (it is past the logo's size limit), and the report is made; the
    # process lives on and answers every call.
    maak_resources "$werk/res"
    mkdir -p "$werk/wd/app/icons"
    truncate -s 100G "$werk/wd/app/icons/morvane_logo_transparent.png"
    { echo "$scan"; echo '{"wait":true}'; rapport "$werk/r.pdf"; echo; echo '{"cmd":"stop_scan"}'; } > "$werk/aanroepen"
    status=0
    (cd "$werk/wd" && "$probe" calls "$werk/res" < "$werk/aanroepen" > "$werk/uit" 2> "$werk/fout") || status=$?
    { echo 'EVENT scan_voortgang {"verwerkt":1,"totaal":1}'; echo "$geslaagd"
      echo "OK \"$werk/r.pdf\""; echo 'OK null'; } > "$werk/verwacht"
    vergelijk "$werk/verwacht" "$werk/uit"
    [ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
    grep -qxF '[report_generator] voorblad-logo: niet gevonden, lege ruimte getoond' "$werk/fout" \
      || { echo "no logo line:"; cat "$werk/fout"; exit 1; }
    [ "$(head -c 5 "$werk/r.pdf")" = "%PDF-" ] || { echo "no PDF written"; exit 1; }
    ;;
  geen_gewone_bestanden)
    # A rule set or parameters file that is a FIFO or a link to /dev/zero is
    # refused at once by the scan and by the report, each with its load error:
    # a FIFO would keep them waiting for ever, /dev/zero would fill the memory.
    # Where the address space can be limited (not under a sanitizer, which
    # reserves terabytes for itself), it is, so that a read of /dev/zero
    # ends in a failed allocation instead of taking the machine's memory.
    maak_resources "$werk/res"
    rs="$werk/res/zyl_triveld_ruleset_v1_0_7.json"
    ps="$werk/res/zyl_triveld_ruleset_parameters_v1_3.json"
    cp "$rs" "$werk/regelset.json"
    # grep reads all of ldd's output: with -q it could stop early, ldd would
    # die of SIGPIPE, the pipe would fail and the limit would be set under a
    # sanitizer after all.
    ldd "$probe" | grep -E 'lib(a|t|ub)san' >/dev/null || ulimit -v 4194304
    start_sessie "$werk/res"
    roep "$scan"
    rm "$rs"; mkfifo "$rs"
    roep "$(rapport "$werk/r.pdf")"
    rm "$rs"; ln -s /dev/zero "$rs"
    roep "$(rapport "$werk/r.pdf")"
    roep "$scan"
    rm "$rs"; mkfifo "$rs"
    roep "$scan"
    rm "$rs"; cp "$werk/regelset.json" "$rs"
    rm "$ps"; ln -s /dev/zero "$ps"
    roep "$scan"
    rm "$ps"; mkfifo "$ps"
    roep "$scan"
    einde_sessie
    fifo='path names a FIFO, not a regular file'
    apparaat='path names a character device, not a regular file'
    { echo "$geslaagd"
      echo "ERR \"ZYL-RAPPORT-008: ruleset lezen mislukt: $fifo\""
      echo "ERR \"ZYL-RAPPORT-008: ruleset lezen mislukt: $apparaat\""
      echo "ERR \"RulesetLaadfout(\\\"$apparaat\\\")\""
      echo "ERR \"RulesetLaadfout(\\\"$fifo\\\")\""
      echo "ERR \"ParametersLaadfout(\\\"$apparaat\\\")\""
      echo "ERR \"ParametersLaadfout(\\\"$fifo\\\")\""; } > "$werk/verwacht"
    grep -v '^EVENT ' "$werk/uit" > "$werk/antwoorden" || true
    vergelijk "$werk/verwacht" "$werk/antwoorden"
    ;;
  gesloten_standaardkanalen)
    # Started with standard output and standard error closed, the probe opens
    # /dev/null on both before its first file could take one of them. The
    # session's input stays open, so that its descriptors can be looked at.
    mkfifo "$werk/in"
    "$probe" calls "$werk" >&- 2>&- < "$werk/in" &
    sessie=$!
    exec 3> "$werk/in"
    kanalen() { readlink "/proc/$sessie/fd/1" 2>/dev/null || true; readlink "/proc/$sessie/fd/2" 2>/dev/null || true; }
    programma=$(readlink -f "$probe")
    einde=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$einde" ]; do
      [ "$(readlink "/proc/$sessie/exe" 2>/dev/null)" = "$programma" ] && [ "$(kanalen | tr '\n' ' ')" = "/dev/null /dev/null " ] && break
      sleep 0.05
    done
    gevonden=$(kanalen | tr '\n' ' ')
    exec 3>&-
    wait "$sessie" || true
    [ "$gevonden" = "/dev/null /dev/null " ] || { echo "descriptors 1 and 2: '$gevonden', not /dev/null"; exit 1; }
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
