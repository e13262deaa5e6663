#!/usr/bin/env bash
# The libFuzzer targets of the fuzz preset (build/fuzz/fuzz/fuzz_<target>).
#
#   scripts/fuzz.sh ci
#       builds the preset, replays every input of fuzz/corpus/<target>/ and
#       fuzzes each target briefly (FUZZ_SECONDEN, 20 s by default); fails on
#       any crash, leak, time-out or sanitizer report. New inputs are not kept.
#   scripts/fuzz.sh campaign SECONDS [TARGET...]
#       fuzzes the targets (all when none is named) one after another, each
#       for SECONDS on FUZZ_JOBS parallel jobs (default: the number of
#       cores, at most 4), starting from the committed corpus. New inputs
#       and crashes go to build/fuzz/campaign/<target>/ and are never
#       committed by this script; minimise with -merge=1 before adding any
#       to fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

DOELEN=(json_waarde json_record ruleset parameters scan_invoer rapport_invoer manifest check tijd logo rapport dispatcher)
BIN=build/fuzz/fuzz
CORPUS=fuzz/corpus
DICT=fuzz/zyl.dict
SECONDEN=${FUZZ_SECONDEN:-20}

# Reports with symbols, and every sanitizer finding fatal.
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[[ -n "$symbolizer" ]] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

OPTIES=(-rss_limit_mb=2048 -timeout=25 -dict="$DICT" -print_final_stats=1)

# Runs a fuzz target without the notes the report generator and the scan
# engine write to standard error for each report or scan; the fuzzer's own
# output and the sanitizers' reports stay. The target's exit status.
draai() {
    "$@" 2>&1 | sed -u -e '/^\[SCAN-METRICS\] /d' -e '/^\[report_generator\] voorblad-logo: /d'
    return "${PIPESTATUS[0]}"
}

bouw() {
    scripts/install-deps.sh --fuzz
    cmake --preset fuzz
    cmake --build --preset fuzz
}

ci() {
    bouw
    local kras
    kras=$(mktemp -d)
    trap 'rm -rf "$kras"' RETURN
    local mislukt=()
    for doel in "${DOELEN[@]}"; do
        echo "=== fuzz $doel: replay of $CORPUS/$doel"
        mkdir -p "$kras/$doel/nieuw" "$kras/$doel/fout"
        # -runs=0 runs each corpus file once, the inputs that once crashed
        # included.
        if ! draai "$BIN/fuzz_$doel" "${OPTIES[@]}" -runs=0 -artifact_prefix="$kras/$doel/fout/" "$CORPUS/$doel"; then
            mislukt+=("$doel (replay)")
            continue
        fi
        echo "=== fuzz $doel: ${SECONDEN}s"
        if ! draai "$BIN/fuzz_$doel" "${OPTIES[@]}" -max_total_time="$SECONDEN" \
                -artifact_prefix="$kras/$doel/fout/" "$kras/$doel/nieuw" "$CORPUS/$doel"; then
            mislukt+=("$doel")
            for f in "$kras/$doel/fout/"*; do
                [[ -e "$f" ]] || continue
                echo "--- $doel: $(basename "$f") (base64): $(base64 -w0 "$f" | head -c 4000)"
            done
        fi
    done
    echo "fuzz: $((${#DOELEN[@]} - ${#mislukt[@]})) passed, ${#mislukt[@]} failed"
    if ((${#mislukt[@]} > 0)); then
        echo "fuzz: failed: ${mislukt[*]}" >&2
        return 1
    fi
}

campaign() {
    local seconden=${1:?usage: scripts/fuzz.sh campaign SECONDS [TARGET...]}
    shift
    local doelen=("$@")
    ((${#doelen[@]} > 0)) || doelen=("${DOELEN[@]}")
    local kernen
    kernen=$(nproc)
    local jobs=${FUZZ_JOBS:-$((kernen < 4 ? kernen : 4))}
    bouw
    for doel in "${doelen[@]}"; do
        local map=build/fuzz/campaign/$doel
        mkdir -p "$map/corpus" "$map/fout"
        echo "=== campaign $doel: ${seconden}s on $jobs jobs, new inputs in $map/corpus"
        draai "$BIN/fuzz_$doel" "${OPTIES[@]}" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
            -ignore_ooms=1 -max_total_time="$seconden" -artifact_prefix="$map/fout/" \
            "$map/corpus" "$CORPUS/$doel" >"$map/log" || true
        grep -E '^#[0-9]+' "$map/log" | tail -1 || true
        echo "=== campaign $doel: $(find "$map/corpus" -type f | wc -l) inputs, $(find "$map/fout" -type f | wc -l) crashes kept"
    done
}

case "${1:-}" in
    ci) ci ;;
    campaign) shift; campaign "$@" ;;
    *) echo "usage: scripts/fuzz.sh ci | campaign SECONDS [TARGET...]" >&2; exit 2 ;;
esac
