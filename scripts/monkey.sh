#!/usr/bin/env bash
# Plays the monkey over many seeds on the sanitizer build, a few at a time, and names every seed
# that failed with the command that replays it.
#   SEEDS=200 FIRST=1 FRAMES=10000 JOBS=5 bash scripts/monkey.sh
set -u

seeds=${SEEDS:-200}
first=${FIRST:-1}
frames=${FRAMES:-10000}
jobs=${JOBS:-5}
monkey=${MONKEY:-build/asan/plimmets_monkey}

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
  "$0" --seed "$1" --frames "$3" > "$2/seed-$1.log" 2>&1 || echo "$1" >> "$2/failed"
' "$(realpath "$monkey")" {} "$logs" "$frames"
elapsed=$(( $(date +%s) - start ))

failed=0
[ -f "$logs/failed" ] && failed=$(wc -l < "$logs/failed")
echo "monkey: $((seeds - failed)) of $seeds seeds clean ($frames frames each) in $((elapsed / 60)) min $((elapsed % 60)) s"
echo "monkey: screens seen:"
grep -ho "screens:.*" "$logs"/seed-*.log | tr ' ' '\n' | grep -v "screens:" | sort | uniq -c | sed 's/^/  /'
if [ "$failed" -gt 0 ]; then
  for seed in $(sort -n "$logs/failed"); do
    echo "monkey: seed $seed FAILED (log $logs/seed-$seed.log); replay: $monkey --seed $seed --frames $frames"
  done
  exit 1
fi
rm -rf "$logs"
