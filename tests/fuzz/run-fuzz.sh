#!/usr/bin/env bash
# Runs one fuzz target.
#   run-fuzz.sh ci   FUZZER SEEDS RUNS MAX_LEN     RUNS runs from seed 1 over a fresh copy of SEEDS
#   run-fuzz.sh long FUZZER SEEDS CORPUS MAX_LEN   $FUZZ_SECONDS (default 300) over CORPUS, kept
# A crash fails the run; its input is kept and its path printed, to replay with `FUZZER FILE`.
set -u
mode=$1 fuzzer=$2 seeds=$3
if [ ! -x "$fuzzer" ]; then
  echo "run-fuzz: $fuzzer is not built" >&2
  exit 1
fi
common=(-rss_limit_mb=2048 -timeout=30 -print_final_stats=1)
case "$mode" in
  ci)
    runs=$4 max_len=$5
    work=$(mktemp -d "${TMPDIR:-/tmp}/plimmets-fuzz-XXXXXX") || exit 1
    mkdir "$work/corpus" "$work/crashes"
    cp -r "$seeds"/. "$work/corpus/"
    "$fuzzer" "${common[@]}" -seed=1 -runs="$runs" -max_len="$max_len" \
      -artifact_prefix="$work/crashes/" "$work/corpus" 2>&1 | tail -n 40
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
      echo "run-fuzz: $fuzzer failed; its input is kept in $work/crashes" >&2
      exit "$status"
    fi
    rm -rf "$work"
    ;;
  long)
    corpus=$4 max_len=$5
    mkdir -p "$corpus" "$corpus-crashes"
    cp -rn "$seeds"/. "$corpus/"
    echo "run-fuzz: $(basename "$fuzzer") for ${FUZZ_SECONDS:-300} s over $corpus"
    "$fuzzer" "${common[@]}" -max_total_time="${FUZZ_SECONDS:-300}" -max_len="$max_len" \
      -artifact_prefix="$corpus-crashes/" "$corpus" > "$corpus.log" 2>&1
    status=$?
    tail -n 5 "$corpus.log"
    if [ "$status" -ne 0 ]; then
      echo "run-fuzz: $fuzzer failed; see $corpus.log and $corpus-crashes" >&2
      exit "$status"
    fi
    ;;
  *)
    echo "usage: run-fuzz.sh ci|long FUZZER SEEDS RUNS|CORPUS MAX_LEN" >&2
    exit 2
    ;;
esac
