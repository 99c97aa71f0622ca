#!/usr/bin/env bash
# Times tracesym as a whole process against the tools a user would reach for
# to put CR LF line ends on a text file, on the same synthetic files; the
# frame-heavy trace on one thread and on each thread count up to the cap;
# each thread count also on a trace that is one call-stack section of short
# frames and on a trace that is one line, against cat of each;
# small inputs against cat; the choice among 10 candidate maps on the
# frame-heavy trace and on the example; many traces through one -d run
# against a shell loop that runs tracesym once per trace and against cp into
# a directory, and 16 large traces through -d on each thread count; and
# measures tracesym's peak memory on a small and a large trace.
#
#   bench/compare.sh [--quick] [--runs N] [--size SIZE] [--dir DIR] [--build DIR]
#                    [--threads "1 2 4 8 14"]
#
#   --size   trace size for the timings, as the generator takes it (128M)
#   --runs   timed runs of each command; the median is reported (10)
#   --dir    where the inputs are generated once and kept (/tmp/tracesym-bench)
#   --build  a build directory configured with -DTRACESYM_BUILD_BENCHMARKS=ON
#            (build-bench beside this script's folder)
#   --threads  the thread counts (TRACESYM_THREADS) of the scaling tables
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
thread_counts="1 2 4 8 14"
section_size=300M
line_size=200M
many_traces=1000
large_traces_size=32M
quick=false
while [ $# -gt 0 ]; do
  case "$1" in
    --quick)
      quick=true; size=4M; runs=1; memory_sizes=(1M 4M); many_traces=50; large_traces_size=1M
      section_size=12M; line_size=12M ;;  # past the size from which the pass takes threads
    --runs) runs="$2"; shift ;;
    --size) size="$2"; shift ;;
    --dir) dir="$2"; shift ;;
    --build) build="$2"; shift ;;
    --threads) thread_counts="$2"; shift ;;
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
# Ten candidates of 6,000 publics, as ten builds would give them: the map of
# the traces is the sixth, the others are made with other seeds.
mkdir -p maps-10
for build in 0 1 2 3 4 6 7 8 9; do generate_file "maps-10/KORVEL-0$build.MAP" map 6000 --seed $((2000 + build)); done
[ -s maps-10/KORVEL-05.MAP ] || cp KORVEL.MAP maps-10/KORVEL-05.MAP
generate_file "plain-$size.trc" plain "$size"
generate_file "plain-$size.lf" plain "$size" --lf
generate_file "frames-$size.trc" frames "$size"
generate_file "section-$section_size.trc" section "$section_size"
generate_file "line-$line_size.trc" line "$line_size"
generate_file frames-20K.trc frames 20K
cp "$here/../examples/KORVEL.TRC" example.trc
for memory_size in "${memory_sizes[@]}"; do
  generate_file "plain-$memory_size.trc" plain "$memory_size"
  generate_file "frames-$memory_size.trc" frames "$memory_size"
done
# Many copies of the example, and 16 names of one large frame-heavy trace
# (hard links: the traces are read, never written).
if [ ! -e "many-$many_traces/done" ]; then
  rm -rf "many-$many_traces" && mkdir "many-$many_traces"
  for ((i = 1; i <= many_traces; ++i)); do cp example.trc "many-$many_traces/t$i.trc"; done
  touch "many-$many_traces/done"
fi
generate_file "frames-$large_traces_size.trc" frames "$large_traces_size"
rm -rf "large-$large_traces_size" && mkdir "large-$large_traces_size"
for i in $(seq -w 1 16); do ln "frames-$large_traces_size.trc" "large-$large_traces_size/l$i.trc"; done

# --- the timings -----------------------------------------------------------

# Times the commands given as NAME OUTPUT COMMAND triples in one hyperfine
# run of RUNS timed runs (or with the shell's clock); sets `medians`.
time_commands() { # RUNS WARMUP NAME OUTPUT COMMAND ...
  local runs="$1" warmup="$2"
  shift 2
  names=() outputs=() commands=() medians=()
  while [ $# -gt 0 ]; do names+=("$1") outputs+=("$2") commands+=("$3"); shift 3; done
  if have hyperfine; then
    local arguments=(--style basic --runs "$runs" --export-json timings.json)
    $quick || arguments+=(--warmup "$warmup")
    local i
    for i in "${!commands[@]}"; do arguments+=(--prepare "rm -rf ${outputs[$i]} && sync"); done
    hyperfine "${arguments[@]}" "${commands[@]}" >>timings.txt 2>&1
    mapfile -t medians < <(grep '"median"' timings.json | tr -d ' ,' | cut -d: -f2)
  else
    local i run start times
    for i in "${!commands[@]}"; do
      times=()
      for ((run = 0; run < runs; ++run)); do
        rm -rf "${outputs[$i]}" && sync
        start=$(date +%s%N)
        bash -c "${commands[$i]}"
        times+=($(( $(date +%s%N) - start )))
      done
      medians+=("$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] / 1e9 }')")
    done
  fi
  for i in "${!names[@]}"; do
    printf '  %-28s %9.1f ms   %s\n' "${names[$i]}" "$(awk -v s="${medians[$i]}" 'BEGIN { print s * 1000 }')" "${commands[$i]}"
  done
}
declare -A median_of
remember() { local i; for i in "${!names[@]}"; do median_of["${names[$i]}"]=${medians[$i]}; done; }
ratio() { awk -v a="${median_of[$1]}" -v b="${median_of[$2]}" 'BEGIN { printf "%.2f", a / b }'; }

: >timings.txt
awk_name=$(readlink -f "$(command -v awk 2>/dev/null || echo awk)" 2>/dev/null || echo awk)
echo
echo "== $size traces, 6,000-entry map, median of $runs run(s) (awk is $awk_name; load $(cut -d' ' -f1-3 /proc/loadavg))"
triples=(
  "tracesym, plain" out.tracesym "'$tracesym' -o out.tracesym plain-$size.trc"
  "cat" out.cat "cat plain-$size.trc > out.cat"
  "256 KiB read/write loop" out.dd "dd if=plain-$size.trc of=out.dd bs=256K status=none"
)
have unix2dos && triples+=("unix2dos -n" out.unix2dos "unix2dos -q -n plain-$size.lf out.unix2dos")
triples+=("sed" out.sed "sed 's/\$/\\r/' plain-$size.lf > out.sed")
have awk && triples+=("awk" out.awk "awk '{printf \"%s\\r\\n\", \$0}' plain-$size.lf > out.awk")
triples+=(
  "tracesym, frames, 1 thread" out.frames "TRACESYM_THREADS=1 '$tracesym' -o out.frames frames-$size.trc"
  "tracesym, frames, threads" out.threads "'$tracesym' -o out.threads frames-$size.trc"
  "cat, frames" out.cat-frames "cat frames-$size.trc > out.cat-frames"
)
time_commands "$runs" 1 "${triples[@]}"
remember

echo
echo "== ratios (below 1: tracesym is faster)"
for tool in cat "256 KiB read/write loop" "unix2dos -n" sed awk; do
  [ -n "${median_of[$tool]:-}" ] && printf '  tracesym, plain / %-24s %s\n' "$tool" "$(ratio "tracesym, plain" "$tool")"
done
printf '  frames, 1 thread / cat of it    %s\n' "$(ratio "tracesym, frames, 1 thread" "cat, frames")"
printf '  frames, threads / cat of it     %s\n' "$(ratio "tracesym, frames, threads" "cat, frames")"
printf '  frames, 1 thread / plain        %s\n' "$(ratio "tracesym, frames, 1 thread" "tracesym, plain")"

echo
echo "== the same bytes"
for output in out.cat out.dd out.unix2dos out.sed out.awk; do
  [ -e "$output" ] || continue
  if cmp -s out.tracesym "$output"; then echo "  $output: as tracesym's"; else echo "  $output: DIFFERS from tracesym's"; fi
done
if cmp -s out.frames out.threads; then echo "  frames: threaded as on one thread"; else echo "  frames: threaded DIFFERS"; fi

echo
echo "== thread scaling, frame-heavy $size trace (TRACESYM_THREADS)"
triples=()
for threads in $thread_counts; do
  triples+=("$threads thread(s)" "out.t$threads" "TRACESYM_THREADS=$threads '$tracesym' -o out.t$threads frames-$size.trc")
done
time_commands "$runs" 1 "${triples[@]}"

# The traces on which the threaded pass once guessed wrong for every chunk:
# one section from the first line on, and one line of free text.
for trace in "section-$section_size.trc" "line-$line_size.trc"; do
  echo
  echo "== thread scaling, $trace (TRACESYM_THREADS), against cat of it"
  triples=()
  for threads in $thread_counts; do
    triples+=("$threads thread(s)" "out.scale$threads" "TRACESYM_THREADS=$threads '$tracesym' -o out.scale$threads $trace 2>/dev/null")
  done
  triples+=("cat" out.cat-scaled "cat $trace > out.cat-scaled")
  time_commands "$runs" 1 "${triples[@]}"
  remember
  for threads in $thread_counts; do
    printf '  %2s thread(s): %s of 1 thread, %s of cat\n' "$threads" "$(ratio "$threads thread(s)" "1 thread(s)")" \
      "$(ratio "$threads thread(s)" "cat")"
  done
  differs=""
  for threads in $thread_counts; do cmp -s "out.scale$threads" out.scale1 || differs+=" $threads"; done
  if [ -z "$differs" ]; then echo "  every thread count wrote the same bytes"; else echo "  DIFFERS on threads:$differs"; fi
  rm -f out.scale* out.cat-scaled
done

echo
echo "== small inputs, median of $((runs * 5)) runs"
time_commands $((runs * 5)) 5 \
  "tracesym, the example" out.example "'$tracesym' -o out.example example.trc" \
  "cat, the example" out.cat-example "cat example.trc > out.cat-example" \
  "tracesym, 20 KB trace" out.small "'$tracesym' -o out.small frames-20K.trc" \
  "cat, 20 KB trace" out.cat-small "cat frames-20K.trc > out.cat-small"
remember
printf '  the example / cat: %s; 20 KB trace / cat: %s\n' "$(ratio "tracesym, the example" "cat, the example")" \
  "$(ratio "tracesym, 20 KB trace" "cat, 20 KB trace")"

# --- the choice among candidate maps ------------------------------------------

# What choosing among the 10 maps adds to a run with the right map named.
added() { # CHOSEN NAMED
  awk -v a="${median_of[$1]}" -v b="${median_of[$2]}" 'BEGIN { printf "%.1f ms", (a - b) * 1000 }'
}
share_of() { # CHOSEN NAMED BASE
  awk -v a="${median_of[$1]}" -v b="${median_of[$2]}" -v c="${median_of[$3]}" 'BEGIN { printf "%.2f", (a - b) / c }'
}

echo
echo "== the choice among 10 candidate maps of 6,000 publics, frame-heavy $size trace, median of $runs run(s)"
time_commands "$runs" 1 \
  "map named, 1 thread" out.named1 "TRACESYM_THREADS=1 '$tracesym' -m KORVEL.MAP -o out.named1 frames-$size.trc" \
  "chosen of 10, 1 thread" out.chosen1 "TRACESYM_THREADS=1 '$tracesym' -m maps-10 -o out.chosen1 frames-$size.trc 2>/dev/null" \
  "map named, threads" out.named "'$tracesym' -m KORVEL.MAP -o out.named frames-$size.trc" \
  "chosen of 10, threads" out.chosen "'$tracesym' -m maps-10 -o out.chosen frames-$size.trc 2>/dev/null"
remember
printf '  added, 1 thread: %s (%s of a single-threaded pass); with threads: %s (%s of it)\n' \
  "$(added "chosen of 10, 1 thread" "map named, 1 thread")" \
  "$(share_of "chosen of 10, 1 thread" "map named, 1 thread" "map named, 1 thread")" \
  "$(added "chosen of 10, threads" "map named, threads")" \
  "$(share_of "chosen of 10, threads" "map named, threads" "map named, 1 thread")"
if cmp -s out.named1 out.chosen1 && cmp -s out.named1 out.chosen; then
  echo "  the map chosen writes the bytes of the map named"
else
  echo "  the map chosen writes OTHER bytes than the map named"
fi
"$tracesym" -m maps-10 -o out.chosen "frames-$size.trc" 2>&1 | sed 's/^/  /'

echo
echo "== the choice among 10 candidate maps, the example, median of $((runs * 5)) runs"
time_commands $((runs * 5)) 5 \
  "example, map named" out.example-named "'$tracesym' -m KORVEL.MAP -o out.example-named example.trc" \
  "example, chosen of 10" out.example-chosen "'$tracesym' -m maps-10 -o out.example-chosen example.trc 2>/dev/null"
remember
printf '  added: %s\n' "$(added "example, chosen of 10" "example, map named")"
echo
echo "== $many_traces traces of the example's size ($(wc -c <example.trc) bytes), median of $runs run(s)"
time_commands "$runs" 1 \
  "tracesym -d" out.many "'$tracesym' -d out.many many-$many_traces/*.trc" \
  "a loop, tracesym per trace" out.loop \
  "mkdir out.loop && for t in many-$many_traces/*.trc; do '$tracesym' -o out.loop/\${t##*/} \$t; done" \
  "cp into a directory" out.cp "mkdir out.cp && cp many-$many_traces/*.trc out.cp/"
remember
printf '  the loop / -d: %s (at least 5 is the aim); -d / cp: %s (at most 3)\n' \
  "$(ratio "a loop, tracesym per trace" "tracesym -d")" "$(ratio "tracesym -d" "cp into a directory")"
if diff -r out.many out.loop >/dev/null; then echo "  the same bytes as the loop's"; else echo "  -d DIFFERS from the loop"; fi

echo
echo "== 16 traces of $large_traces_size through -d (TRACESYM_THREADS), median of $runs run(s)"
triples=()
for threads in $thread_counts; do
  triples+=("$threads thread(s)" "out.d$threads" "TRACESYM_THREADS=$threads '$tracesym' -d out.d$threads large-$large_traces_size/*.trc")
done
time_commands "$runs" 1 "${triples[@]}"
remember
for threads in $thread_counts; do
  printf '  %s thread(s): %s times as fast as 1\n' "$threads" "$(ratio "1 thread(s)" "$threads thread(s)")"
done

# --- peak memory -------------------------------------------------------------

echo
if [ -x /usr/bin/time ]; then
  echo "== tracesym's peak resident set (/usr/bin/time -f %M)"
  for memory_size in "${memory_sizes[@]}"; do
    for kind in plain frames; do
      for threads in 1 ${thread_counts##* }; do
        kib=$(TRACESYM_THREADS=$threads /usr/bin/time -f %M "$tracesym" -o out.memory "$kind-$memory_size.trc" 2>&1 >/dev/null | tail -1)
        printf '  %-6s trace of %-5s %2s thread(s) %6s KiB\n' "$kind" "$memory_size" "$threads" "$kib"
      done
    done
  done
  rm -f out.memory
else
  echo "== peak memory left out: /usr/bin/time is not installed"
fi
rm -rf out.tracesym out.cat out.dd out.unix2dos out.sed out.awk out.frames out.threads out.cat-frames out.t* \
  out.example out.cat-example out.small out.cat-small out.named1 out.chosen1 out.named out.chosen \
  out.example-named out.example-chosen out.many out.loop out.cp out.d*
