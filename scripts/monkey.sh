#!/usr/bin/env bash
# Plays the monkey over many seeds on the sanitizer build, a few at a time, and names every seed
# that failed with the command that replays it. With FAULT set, every online service is at a
# server that fails every request that way (plimmets_monkey --faulty-services: 500, garbage, stall,
# close, redirect-loop or mixed).
#   SEEDS=200 FIRST=1 FRAMES=10000 JOBS=5 [FAULT=mixed] bash scripts/monkey.sh
set -u

seeds=${SEEDS:-200}
first=${FIRST:-1}
frames=${FRAMES:-10000}
jobs=${JOBS:-5}
monkey=${MONKEY:-build/asan/plimmets_monkey}
fault=${FAULT:-}
options=()
[ -n "$fault" ] && options=(--faulty-services "$fault")

if [ ! -x "$monkey" ]; then
  echo "monkey: $monkey is not built (cmake --build --preset asan --target plimmets_monkey)" >&2
  exit 2
fi
logs=$(mktemp -d "${TMPDIR:-/tmp}/plimmets-monkey-logs-XXXXXX")

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

start=$(date +%s)
# Each seed runs in its own folder, where a stuck run leaves its picture.
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c '
  mkdir -p "$2/seed-$1" && cd "$2/seed-$1" &&
  "$0" --seed "$1" --frames "$3" "${@:4}" > "$2/seed-$1.log" 2>&1 || echo "$1" >> "$2/failed"
' "$(realpath "$monkey")" {} "$logs" "$frames" "${options[@]}"
elapsed=$(( $(date +%s) - start ))

failed=0
[ -f "$logs/failed" ] && failed=$(wc -l < "$logs/failed")
echo "monkey: $((seeds - failed)) of $seeds seeds clean ($frames frames each${fault:+, services faulty: $fault}) in $((elapsed / 60)) min $((elapsed % 60)) s"
if [ -n "$fault" ]; then
  echo "monkey: requests that met the fault: $(grep -ho '^monkey: [0-9]* requests' "$logs"/seed-*.log | awk '{n += $2} END {print n + 0}')"
fi
echo "monkey: screens seen:"
grep -ho "screens:.*" "$logs"/seed-*.log | tr ' ' '\n' | grep -v "screens:" | sort | uniq -c | sed 's/^/  /'
if [ "$failed" -gt 0 ]; then
  for seed in $(sort -n "$logs/failed"); do
    echo "monkey: seed $seed FAILED (log $logs/seed-$seed.log); replay: $monkey --seed $seed --frames $frames ${options[*]}"
  done
  exit 1
fi
rm -rf "$logs"
