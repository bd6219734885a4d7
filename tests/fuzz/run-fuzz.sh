#!/usr/bin/env bash
# Runs one fuzz target.
#   run-fuzz.sh ci   FUZZER SEEDS RUNS MAX_LEN     RUNS runs from seed 1 over a fresh copy of SEEDS
#   run-fuzz.sh long FUZZER SEEDS CORPUS MAX_LEN   $FUZZ_SECONDS (default 300) over CORPUS, kept
#   run-fuzz.sh all  LIST CORPORA                  `long` for every "NAME FUZZER SEEDS MAX_LEN" line
#                                                  of LIST, $FUZZ_JOBS (default 4) at a time, each
#                                                  over CORPORA/NAME; then the runs of each target
# A crash fails the run; its input is kept and its path printed, to replay with `FUZZER FILE`.
set -u
mode=$1 fuzzer=$2 seeds=${3:-}
if [ "$mode" != all ] && [ ! -x "$fuzzer" ]; then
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
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$corpus.log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
      echo "run-fuzz: $(basename "$fuzzer") FAILED after ${runs:-?} runs; see $corpus.log and $corpus-crashes" >&2
      exit "$status"
    fi
    echo "run-fuzz: $(basename "$fuzzer") clean: ${runs:-?} runs in ${FUZZ_SECONDS:-300} s"
    ;;
  all)
    list=$2 corpora=$3
    mkdir -p "$corpora"
    # One line per target at the end, whatever the others printed meanwhile.
    summary=$(mktemp "${TMPDIR:-/tmp}/plimmets-fuzz-summary-XXXXXX") || exit 1
    grep -v '^$' "$list" | xargs -P "${FUZZ_JOBS:-4}" -L 1 bash -c '
      out=$(bash "$0" long "$4" "$5" "$1/$3" "$6" 2>&1); status=$?
      printf "%s\n" "$out"
      printf "%s\n" "$out" | grep "^run-fuzz: .* \(clean\|FAILED\)" >> "$2"
      exit $(( status != 0 ))
    ' "$0" "$corpora" "$summary"
    status=$?
    echo "run-fuzz: every target, ${FUZZ_SECONDS:-300} s each:"
    sort "$summary" | sed 's/^run-fuzz: /  /'
    rm -f "$summary"
    exit "$status"
    ;;
  *)
    echo "usage: run-fuzz.sh ci|long FUZZER SEEDS RUNS|CORPUS MAX_LEN, or all LIST CORPORA" >&2
    exit 2
    ;;
esac
