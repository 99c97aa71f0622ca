#!/usr/bin/env bash
# Times tracesym as a whole process against the tools a user would reach for
# to put CR LF line ends on a text file, on the same synthetic files, and
# measures tracesym's peak memory on a small and a large trace.
#
#   bench/compare.sh [--quick] [--runs N] [--size SIZE] [--dir DIR] [--build DIR]
#
#   --size   trace size for the timings, as the generator takes it (128M)
#   --runs   timed runs of each command; the median is reported (10)
#   --dir    where the inputs are generated once and kept (/tmp/tracesym-bench)
#   --build  a build directory configured with -DTRACESYM_BUILD_BENCHMARKS=ON
#            (build-bench beside this script's folder)
#   --quick  small files and one run: only shows that everything works
#
# Timings use hyperfine where it is installed, otherwise the shell's clock.
# Each run writes a fresh output file: the one of the run before is deleted
# and the disk synced first, outside the timing, so that no run pays for the
# truncation of an earlier output or shares the disk with its write-back.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
size=128M
runs=10
dir=/tmp/tracesym-bench
build="$here/../build-bench"
memory_sizes=(1M 512M)
quick=false
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=true; size=4M; runs=1; memory_sizes=(1M 4M) ;;
    --runs) runs="$2"; shift ;;
    --size) size="$2"; shift ;;
    --dir) dir="$2"; shift ;;
    --build) build="$2"; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done

tracesym="$(cd "$build" && pwd)/tool/tracesym"
generate="$(cd "$build" && pwd)/bench/tracesym_make_inputs"
for program in "$tracesym" "$generate"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: configure with -DTRACESYM_BUILD_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release and build" >&2
    exit 1
  fi
done

# --- the tools -------------------------------------------------------------

have() { command -v "$1" >/dev/null 2>&1; }
missing_packages() {
  have hyperfine || echo hyperfine
  have unix2dos || echo dos2unix
  have awk || echo gawk
  [ -x /usr/bin/time ] || echo time
}
missing=$(missing_packages | tr '\n' ' ')
if [ -n "$missing" ] && [ "$(id -u)" = 0 ] && have apt-get; then
  echo "installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing >/dev/null 2>&1 ||
    { apt-get update -q >/dev/null 2>&1 && apt-get install -y -q --no-install-recommends $missing >/dev/null 2>&1; } ||
    true
  missing=$(missing_packages | tr '\n' ' ')
fi
[ -z "$missing" ] || echo "not installed (their figures are left out): $missing"

# --- the inputs, generated once ----------------------------------------------

mkdir -p "$dir"
cd "$dir"
generate_file() { # FILE KIND AMOUNT [options]
  local file="$1" kind="$2" amount="$3"
  shift 3
  [ -s "$file" ] || { echo "generating $file" && "$generate" "$kind" "$amount" "$file" "$@"; }
}
generate_file KORVEL.MAP map 6000
generate_file "plain-$size.trc" plain "$size"
generate_file "plain-$size.lf" plain "$size" --lf
generate_file "frames-$size.trc" frames "$size"
for memory_size in "${memory_sizes[@]}"; do
  generate_file "plain-$memory_size.trc" plain "$memory_size"
  generate_file "frames-$memory_size.trc" frames "$memory_size"
done

# --- the timings -----------------------------------------------------------

names=()
commands=()
outputs=()
add() { names+=("$1"); outputs+=("$2"); commands+=("$3"); }
add "tracesym, plain" out.tracesym "'$tracesym' -o out.tracesym plain-$size.trc"
add "cat" out.cat "cat plain-$size.trc > out.cat"
have unix2dos && add "unix2dos -n" out.unix2dos "unix2dos -q -n plain-$size.lf out.unix2dos"
add "sed" out.sed "sed 's/\$/\\r/' plain-$size.lf > out.sed"
have awk && add "awk" out.awk "awk '{printf \"%s\\r\\n\", \$0}' plain-$size.lf > out.awk"
add "tracesym, frame-heavy" out.frames "'$tracesym' -o out.frames frames-$size.trc"

medians=()
if have hyperfine; then
  arguments=(--style basic --runs "$runs" --export-json timings.json)
  $quick || arguments+=(--warmup 1)
  for i in "${!commands[@]}"; do arguments+=(--prepare "rm -f ${outputs[$i]} && sync"); done
  hyperfine "${arguments[@]}" "${commands[@]}" >timings.txt
  mapfile -t medians < <(grep '"median"' timings.json | tr -d ' ,' | cut -d: -f2)
else
  for i in "${!commands[@]}"; do
    times=()
    for ((run = 0; run < runs; ++run)); do
      rm -f "${outputs[$i]}" && sync
      start=$(date +%s%N)
      bash -c "${commands[$i]}"
      times+=($(( $(date +%s%N) - start )))
    done
    medians+=("$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] / 1e9 }')")
  done
fi

awk_name=$(readlink -f "$(command -v awk 2>/dev/null || echo awk)" 2>/dev/null || echo awk)
echo
echo "== $size traces, 6,000-entry map, median of $runs run(s) (awk is $awk_name)"
for i in "${!names[@]}"; do
  printf '  %-24s %9.1f ms   %s\n' "${names[$i]}" "$(awk -v s="${medians[$i]}" 'BEGIN { print s * 1000 }')" "${commands[$i]}"
done

echo
echo "== ratios (below 1: tracesym is faster)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
plain=${medians[0]}
frames=${medians[$((${#medians[@]} - 1))]}
for ((i = 1; i < ${#names[@]} - 1; ++i)); do
  printf '  tracesym / %-14s %s\n' "${names[$i]}" "$(ratio "$plain" "${medians[$i]}")"
done
printf '  frame-heavy / plain       %s\n' "$(ratio "$frames" "$plain")"

echo
echo "== the same bytes"
for output in out.cat out.unix2dos out.sed out.awk; do
  [ -e "$output" ] || continue
  if cmp -s out.tracesym "$output"; then echo "  $output: as tracesym's"; else echo "  $output: DIFFERS from tracesym's"; fi
done

# --- peak memory -------------------------------------------------------------

echo
if [ -x /usr/bin/time ]; then
  echo "== tracesym's peak resident set (/usr/bin/time -f %M)"
  for memory_size in "${memory_sizes[@]}"; do
    for kind in plain frames; do
      kib=$(/usr/bin/time -f %M "$tracesym" -o out.memory "$kind-$memory_size.trc" 2>&1 >/dev/null | tail -1)
      printf '  %-6s trace of %-5s %6s KiB\n' "$kind" "$memory_size" "$kib"
    done
  done
  rm -f out.memory
else
  echo "== peak memory left out: /usr/bin/time is not installed"
fi
rm -f out.tracesym out.cat out.unix2dos out.sed out.awk out.frames
