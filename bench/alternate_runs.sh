#!/usr/bin/env bash
# Times several builds of tracesym against each other on one trace, on one
# thread, alternating them so that a change in the machine's load falls on
# all of them alike:
#
#   bench/alternate_runs.sh ROUNDS TRACE PROGRAM...
#
# Each round runs every program once (`PROGRAM -o out.alternate TRACE` with
# TRACESYM_THREADS=1, the output deleted and the disk synced first); at the
# end the minimum and the median of the elapsed times and of the processor
# times (perf stat's task-clock, or nothing where perf is missing) are
# printed for each program.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 ROUNDS TRACE PROGRAM..." >&2
  exit 2
fi
rounds="$1" trace="$2"
shift 2
have_perf=false
command -v perf >/dev/null 2>&1 && perf stat -e task-clock true >/dev/null 2>&1 && have_perf=true

declare -A elapsed processor
for ((round = 0; round < rounds; ++round)); do
  for program in "$@"; do
    rm -f out.alternate && sync
    start=$(date +%s%N)
    if $have_perf; then
      clock=$(TRACESYM_THREADS=1 perf stat -x, -e task-clock "$program" -o out.alternate "$trace" 2>&1 >/dev/null |
        grep task-clock | cut -d, -f1)
      processor[$program]+="$clock "
    else
      TRACESYM_THREADS=1 "$program" -o out.alternate "$trace"
    fi
    elapsed[$program]+="$(( ($(date +%s%N) - start) / 1000 )) "
  done
done
rm -f out.alternate

summary() { # SCALE VALUES...: minimum and median, divided by SCALE
  local scale="$1"
  shift
  printf '%s\n' "$@" | sort -n | awk -v s="$scale" '{ v[NR] = $1 / s } END { printf "min %.1f median %.1f", v[1], v[int((NR + 1) / 2)] }'
}
for program in "$@"; do
  # shellcheck disable=SC2086
  line="elapsed ms $(summary 1000 ${elapsed[$program]})"
  # shellcheck disable=SC2086
  $have_perf && line+="; processor ms $(summary 1 ${processor[$program]})"
  echo "$program: $line"
done
