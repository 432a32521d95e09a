#!/usr/bin/env bash
# vlqnsort against coreutils sort. A benchmark: it prints figures and judges nothing.
#
# usage: sort_vs_gnu.sh BIN_DIR [--sizes "100 300 1000"] [--locales "C C.UTF-8 en_US.UTF-8"]
#                      [--runs N] [--lines words|mixed|numeric] [--long F] [--keys "-k2,2"]
#                      [--trace] [--scenarios] [--long-lines]
#        sort_vs_gnu.sh BIN_DIR --smoke
#
# Default, the size table: lines of random words (3 to 8 a line) of 100 MB, 300 MB and 1 GB
# (--sizes in MB), sorted whole. vlqnsort runs first once to measure its peak; coreutils then
# gets -S equal to that peak, rounded up to the MiB, with -s --parallel=1; both run under
# each locale of --locales (LC_ALL; default C, C.UTF-8 and en_US.UTF-8) with the same
# temporary folder, in turn, N times each (--runs, default 5), and
# their outputs are compared with cmp after every pair. Each size prints both medians (wall
# seconds) and CPU seconds (user and system, of all threads), both peaks (MiB, from
# /usr/bin/time) and coreutils' medians over ours, of wall and of CPU time. T2 is
# 4 MiB, the option file's default, below 500 MB, and 16 MiB from there on: with 4 MiB,
# 1 GB of short lines would need more than the 1,024 work files a sort may have.
# Beside each pair: the peak of the temporary folder (bytes on disk, sampled) of both, and plain
# coreutils sort as a user runs it (its own threads and memory), its medians and its times
# over ours, wall and CPU, and its peak; its output is compared too.
# --lines mixed: the lines of sort/tests/data/gen_mixed.py (letters of both cases, digits,
#          blanks, - . , _ and a fifth of non-ASCII letters) in place of the words.
# --lines numeric: log-like lines of sort/bench/gen_logs.py (a time stamp, a count right-aligned,
#          a size, a duration, a change with its sign, an identifier with leading zeros, a ratio
#          with an exponent, then text), the sizes grouped by the locale's thousands separator
#          where it has one of a byte (en_US.UTF-8), so the input is made for each locale.
# --long F: with --lines mixed, a share F of the lines is 500 to 4,000 bytes long (0.01: 1%).
# --long-lines: 5,000 lines of 1,000 characters (gen_mixed.py --length 1000) in each locale:
#          ours, sort -s --parallel=1 and plain sort, medians of the runs, wall and CPU, to
#          the millisecond.
# --keys: key options given to each sort of the size table (default none: whole lines); plain
#          sort takes -s too, so that its output is ours. Several sets, separated by ";", are
#          measured one after the other ("-n;-k2,2n;-k5,5nr").
# Each row ends with the machine's load (the one-minute average) before and after it.
# --trace: our 300 MB run (or the first size, without 300) once more under strace, with the
#          sort's own trace: the block sizes of the transfers, the work files, the calls made
#          once per file, runs and merges.
# --scenarios: keyed, unique, check and merge sorts of the seeded test lines (hyperfine).
# --smoke: small inputs, every scenario and a 5 MB size table once, outputs compared.
# Inputs and work files are made under ${TMPDIR:-/tmp}, never in the source tree.
#
# Figures, gnu/ours of the size table, on 15 cores shared with other work (load 3 to 22, so
# one figure swings by a third): the sort before and after the key maker threads (input
# lines cut, keyed and sorted on several threads) run in turn. With --keys "-k2,2" two runs
# each (--runs 3, then 2); whole lines one run each (--runs 1).
#                 -k2,2 before   -k2,2 after    whole before   whole after
#   C       100MB   1.65  3.83     4.29  4.99     3.39           3.23
#   C.UTF-8 100MB   2.64  3.53     5.41  5.38     3.02           4.38
#   en_US   100MB   1.09  1.12     5.01  5.72     3.26           5.95
#   C       300MB   2.17  3.72     5.34  3.37     2.00           5.24
#   C.UTF-8 300MB   3.32  4.92     6.08  6.73     2.80           5.17
#   en_US   300MB   1.28  1.40     8.04  6.00     3.04           9.70
#   C       1GB     3.52  3.29     4.46  3.69     2.71           3.49
#   C.UTF-8 1GB     4.39  4.55     3.81  4.06     4.26           4.44
#   en_US   1GB     1.09  1.24     6.55  5.86     4.81           8.22
# Then the tie groups of a collating locale (an empty key has a key of its own, whose group
# goes out as it comes; distinct values put in order once) and fewer wake-ups of the key
# makers: --sizes 300 --lines mixed --runs 3 --keys "-k2,2", the script on one build after
# the other, on a machine of load 2 to 20: gnu/ours, with our and coreutils' seconds. Build
# 0: before; 1: the empty keys, values put together by their bytes and the key makers;
# 2: few distinct values placed by insertion; 3: the distinct values' ranks, as now.
#   en_US   300MB  0: 1.09 (21.16 23.08)  1: 3.10 (7.20 22.32)  2: 3.28 (6.71 22.01)
#   en_US   300MB  0: 0.94 (29.17 27.35)  3: 4.06 (6.55 26.61)  3: 2.21 (12.79 28.21) load 20
#   C       300MB  0: 3.23 (3.87 12.49)   1: 3.59 (3.62 13.01)  2: 2.92 (3.63 10.59)
#                                         3: 3.22 (5.03 16.20) load 20
#   C.UTF-8 300MB  0: 3.25 (4.09 13.28)   1: 3.53 (4.03 14.24)  2: 3.79 (3.38 12.82)
#                                         3: 4.05 (4.34 17.56) load 20
set -euo pipefail
bin=$(cd "$1" && pwd)
shift
sizes="100 300 1000"
locales="C C.UTF-8 en_US.UTF-8"
runs=5
trace=no
lines=words
long=0
key_sets=("")
scenarios=no
long_lines=no
smoke=no
while [ $# -gt 0 ]; do
  case $1 in
  --sizes) sizes=$2; shift 2 ;;
  --locales) locales=$2; shift 2 ;;
  --runs) runs=$2; shift 2 ;;
  --trace) trace=yes; shift ;;
  --lines) lines=$2; shift 2 ;;
  --long) long=$2; shift 2 ;;
  --long-lines) long_lines=yes; shift ;;
  --keys) IFS=';' read -r -a key_sets <<<"$2"; shift 2 ;;
  --scenarios) scenarios=yes; shift ;;
  --smoke) smoke=yes; sizes=5; runs=1; shift ;;
  *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
work=$(mktemp -d "${TMPDIR:-/tmp}/sort_vs_gnu.XXXXXX")
trap 'rm -rf "$work"' EXIT
T=$work/T
mkdir -p "$T"
export ORX_CONFIG_DIR=$work/config LC_ALL=C
mkdir -p "$ORX_CONFIG_DIR"

# Points the registry's INIPATH at an option file with T2 = $1 bytes.
option_file() {
  /usr/bin/python3 "$root/tools/vlqnsort/vlqnini.py" "$work/vlqnsort.ini" --t2 "$1"
  "$bin/vlqninipath" "$work/vlqnsort.ini"
}

# Runs a command under /usr/bin/time; prints "wall_seconds peak_kib cpu_seconds".
timed() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; return 1; }
  awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time"
}

# As timed, to the tenth of a millisecond (a run of a few hundredths of a second).
timed_fine() {
  /usr/bin/python3 - "$work/stderr" "$@" <<'EOF' || { cat "$work/stderr" >&2; return 1; }
import os, sys, time
devnull = os.open(os.devnull, os.O_WRONLY)
err = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
start = time.perf_counter()
pid = os.fork()
if pid == 0:
    os.dup2(devnull, 1)
    os.dup2(err, 2)
    try:
        os.execvp(sys.argv[2], sys.argv[2:])
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
if os.waitstatus_to_exitcode(status) != 0:
    sys.exit(1)
print('%.4f %d %.4f' % (wall, usage.ru_maxrss, usage.ru_utime + usage.ru_stime))
EOF
}

# As timed, and the peak of the bytes $T takes on disk while it runs:
# "wall peak_kib cpu_seconds t_bytes".
timed_with_folder() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(du -s --block-size=1 "$T" 2>/dev/null | cut -f1)
    [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.05
  done
  wait "$pid" || { cat "$work/stderr" >&2; return 1; }
  echo "$(awk '{ printf "%s %s %.2f", $1, $2, $3 + $4 }' "$work/time") $peak"
}

# The thousands separator of the locale $1 where it is one byte, else nothing.
thousands_of() {
  local sep
  sep=$(LC_ALL=$1 locale thousands_sep 2>/dev/null || true)
  [ "${#sep}" = 1 ] && [ "$(printf '%s' "$sep" | wc -c)" = 1 ] && printf '%s' "$sep"
  return 0
}

make_input() { # MB, file[, locale]
  if [ "$lines" = numeric ]; then
    local grouping=()
    local sep
    sep=$(thousands_of "${3:-C}")
    [ -n "$sep" ] && grouping=(--thousands "$sep")
    /usr/bin/python3 "$here/gen_logs.py" 51 "$2" --bytes "$(($1 * 1000000))" "${grouping[@]}"
  elif [ "$lines" = mixed ]; then
    /usr/bin/python3 "$root/sort/tests/data/gen_mixed.py" 41 "$2" --bytes "$(($1 * 1000000))" \
      --long "$long"
  else
    /usr/bin/python3 "$here/gen_words.py" "$1" "$2" "$(($1 * 1000000))"
  fi
  # On the disk before the first sort: the kernel's writing of the new input would otherwise
  # fall into the first rows' times.
  sync "$2"
}

load_now() { cut -d' ' -f1 /proc/loadavg; }

size_table() {
  local trace_mb=${sizes%% *}
  [[ " $sizes " == *" 300 "* ]] && trace_mb=300
  printf '%-12s %-6s %-4s %7s %7s %7s %7s %8s %8s %8s %8s %7s %7s %7s %7s %9s %9s %9s %11s  %s\n' \
    locale size T2 'ours s' 'o cpu' 'gnu s' 'g cpu' 'ours MiB' 'gnu MiB' gnu/ours 'g/o cpu' \
    'ours T' 'gnu T' 'sort s' 's cpu' 'sort/ours' 's/o cpu' 'sort MiB' load keys
  local mb locale key_set
  for mb in $sizes; do
    local in=$work/$lines-$mb.txt made_for=
    [ "$lines" = numeric ] || make_input "$mb" "$in"
  for locale in $locales; do
    export LC_ALL=$locale
    if [ "$lines" = numeric ] && [ "$made_for" != "$(thousands_of "$locale")." ]; then
      make_input "$mb" "$in" "$locale"
      made_for="$(thousands_of "$locale")."
    fi
  for key_set in "${key_sets[@]}"; do
    local keys=()
    read -r -a keys <<<"$key_set"
    local load_before
    load_before=$(load_now)
    local t2=4194304
    [ "$mb" -ge 500 ] && t2=16777216
    option_file "$t2"
    local ours=("$bin/vlqnsort" -x nomsg -T "$T" "${keys[@]}" -o "$work/ours.out" "$in")
    # Our peak, rounded up to the MiB, is coreutils' memory.
    local first_wall first_peak first_cpu peak_mib
    read -r first_wall first_peak first_cpu <<<"$(timed "${ours[@]}")"
    peak_mib=$(((first_peak + 1023) / 1024))
    local gnu=(sort -s --parallel=1 -S "${peak_mib}M" -T "$T" "${keys[@]}" -o "$work/gnu.out" "$in")
    local plain=(sort -s -T "$T" "${keys[@]}" -o "$work/plain.out" "$in")
    local our_walls=() gnu_walls=() our_peaks=() gnu_peaks=() our_t=() gnu_t=() plain_walls=()
    local our_cpu=() gnu_cpu=() plain_cpu=() plain_peaks=()
    local k wall peak cpu folder
    for ((k = 0; k < runs; k++)); do
      read -r wall peak cpu folder <<<"$(timed_with_folder "${ours[@]}")"
      our_walls+=("$wall") our_peaks+=("$peak") our_t+=("$folder") our_cpu+=("$cpu")
      read -r wall peak cpu folder <<<"$(timed_with_folder "${gnu[@]}")"
      gnu_walls+=("$wall") gnu_peaks+=("$peak") gnu_t+=("$folder") gnu_cpu+=("$cpu")
      read -r wall peak cpu <<<"$(timed "${plain[@]}")"
      plain_walls+=("$wall") plain_cpu+=("$cpu") plain_peaks+=("$peak")
      cmp "$work/gnu.out" "$work/ours.out" || { echo "$mb MB: outputs differ" >&2; exit 1; }
      cmp "$work/plain.out" "$work/ours.out" ||
        { echo "$mb MB: plain sort's output differs" >&2; exit 1; }
    done
    /usr/bin/python3 - "$locale" "${mb}MB" "$((t2 >> 20))M" "${our_walls[*]}" "${gnu_walls[*]}" \
      "${our_peaks[*]}" "${gnu_peaks[*]}" "${our_t[*]}" "${gnu_t[*]}" "${plain_walls[*]}" \
      "$(stat -c %s "$in")" "${our_cpu[*]}" "${gnu_cpu[*]}" "${plain_cpu[*]}" \
      "${plain_peaks[*]}" "$load_before-$(load_now)" "${keys[*]:-whole lines}" <<'EOF'
import statistics, sys
(locale, size, t2, ours, gnu, our_peaks, gnu_peaks, our_t, gnu_t, plain, input_bytes, our_cpu,
 gnu_cpu, plain_cpu, plain_peaks, load, keys) = sys.argv[1:]
m = lambda text: statistics.median(float(x) for x in text.split())
# A time below the timer's hundredth gives no ratio.
r = lambda a, b: m(a) / m(b) if m(b) > 0 else float('nan')
folder = lambda text: '%.2fx' % (max(float(x) for x in text.split()) / float(input_bytes))
print('%-12s %-6s %-4s %7.2f %7.2f %7.2f %7.2f %8.1f %8.1f %8.2f %8.2f %7s %7s %7.2f %7.2f '
      '%9.2f %9.2f %9.1f %11s  %s' % (
      locale, size, t2, m(ours), m(our_cpu), m(gnu), m(gnu_cpu), m(our_peaks) / 1024,
      m(gnu_peaks) / 1024, r(gnu, ours), r(gnu_cpu, our_cpu), folder(our_t),
      folder(gnu_t), m(plain), m(plain_cpu), r(plain, ours), r(plain_cpu, our_cpu),
      m(plain_peaks) / 1024, load, keys))
EOF
    if [ "$trace" = yes ] && [ "$mb" = "$trace_mb" ]; then
      : >"$work/trace.txt"
      strace -ff -y -s 0 -o "$work/strace" \
        -e trace=read,write,openat,unlink,getdents64,flock,fcntl,newfstatat,fstat,statx,fallocate \
        "$bin/vlqnsort" -x nomsg -x "'trace $work/trace.txt'" -T "$T" -o "$work/ours.out" "$in"
      cmp "$work/gnu.out" "$work/ours.out"
      /usr/bin/python3 "$here/sort_trace_summary.py" "$work/trace.txt" "$in" "$work/ours.out" \
        "$T" "$work"/strace.* | sed 's/^/    /'
      rm -f "$work"/strace.*
    fi
    rm -f "$work/ours.out" "$work/gnu.out" "$work/plain.out"
  done
  done
    rm -f "$in"
  done
  export LC_ALL=C
}

gen() { /usr/bin/python3 "$root/sort/tests/data/gen.py" "$@"; }

scenario() { # name, M bytes, input, keys...
  local name=$1 m=$2 input=$3
  shift 3
  local keys="$*"
  option_file "$(numfmt --from=iec "$m")"
  local gnu="sort -s -S $m --parallel=1 -T $T $keys $input -o $work/gnu.out"
  local ours="$bin/vlqnsort -T $T $keys -o $work/ours.out $input"
  if [ "$keys" = -c ]; then # check writes nothing
    gnu="sort -c -s -S $m $input"
    ours="$bin/vlqnsort -c $input"
    : >"$work/gnu.out"
    : >"$work/ours.out"
  fi
  if [ "$smoke" = yes ]; then
    eval "$gnu"
    eval "$ours" 2>/dev/null
  else
    hyperfine -w1 -r5 -N --export-json "$work/$name.json" "$gnu" "$ours" >/dev/null
    /usr/bin/time -v $ours 2>"$work/ours.time" >/dev/null
    /usr/bin/time -v $gnu 2>"$work/gnu.time" >/dev/null
    local ratio
    ratio=$(/usr/bin/python3 -c "import json,sys; r=json.load(open('$work/$name.json'))['results']; print('%.2f' % (r[1]['mean']/r[0]['mean']))")
    local rss_ours rss_gnu
    rss_ours=$(awk '/Maximum resident/ {print $6}' "$work/ours.time")
    rss_gnu=$(awk '/Maximum resident/ {print $6}' "$work/gnu.time")
    printf '%-24s ours/GNU %5s   peak RSS ours %8s KiB  GNU %8s KiB  (M = %s)\n' \
      "$name" "$ratio" "$rss_ours" "$rss_gnu" "$m"
  fi
  cmp "$work/gnu.out" "$work/ours.out" || { echo "$name: outputs differ"; exit 1; }
}

all_scenarios() {
  local counts
  if [ "$smoke" = yes ]; then counts=100000; else counts="1000000 10000000"; fi
  for lines in $counts; do
    in=$work/in-$lines.txt
    gen 7 "$in" --lines "$lines"
    scenario "whole-$lines" 256M "$in"
    scenario "k2-$lines" 256M "$in" -k2,2
    scenario "k3n-$lines" 256M "$in" -k3,3n
    scenario "k1-k2r-$lines" 256M "$in" -k1,1 -k2,2r
    scenario "u-k1-$lines" 256M "$in" -u -k1,1
    sort -s "$in" -o "$work/sorted.txt"
    scenario "check-$lines" 256M "$work/sorted.txt" -c
    split -n l/64 "$in" "$work/part."
    for f in "$work"/part.*; do sort -s "$f" -o "$f"; done
    scenario "merge64-$lines" 256M "$(echo "$work"/part.*)" -m
    rm -f "$work"/part.* "$in"
  done
  if [ "$smoke" != yes ]; then
    # M = 4 MiB on about 300 MB: several hundred runs, a multi-pass merge.
    gen 8 "$work/big.txt" --bytes 300000000
    scenario "300MB-M4" 4M "$work/big.txt"
  fi
}

# 5,000 lines of 1,000 characters in each locale: ours, sort -s --parallel=1 and plain sort.
long_lines_table() {
  local in=$work/long-lines.txt
  /usr/bin/python3 "$root/sort/tests/data/gen_mixed.py" 43 "$in" --lines 5000 --length 1000
  option_file 4194304
  printf '%-12s %-10s %7s %7s %7s %7s %7s %7s %8s %8s %9s %9s\n' locale lines 'ours s' \
    'o cpu' 'gnu s' 'g cpu' 'sort s' 's cpu' 'ours/gnu' 'o/g cpu' 'ours/sort' 'o/s cpu'
  local locale k wall peak cpu
  for locale in $locales; do
    export LC_ALL=$locale
    local ours=("$bin/vlqnsort" -x nomsg -T "$T" -o "$work/ours.out" "$in")
    local gnu=(sort -s --parallel=1 -T "$T" -o "$work/gnu.out" "$in")
    local plain=(sort -s -T "$T" -o "$work/plain.out" "$in")
    local ow=() oc=() gw=() gc=() pw=() pc=()
    for ((k = 0; k < runs; k++)); do
      read -r wall peak cpu <<<"$(timed_fine "${ours[@]}")"
      ow+=("$wall") oc+=("$cpu")
      read -r wall peak cpu <<<"$(timed_fine "${gnu[@]}")"
      gw+=("$wall") gc+=("$cpu")
      read -r wall peak cpu <<<"$(timed_fine "${plain[@]}")"
      pw+=("$wall") pc+=("$cpu")
      cmp "$work/gnu.out" "$work/ours.out" || { echo "long lines: outputs differ" >&2; exit 1; }
    done
    /usr/bin/python3 - "$locale" "${ow[*]}" "${oc[*]}" "${gw[*]}" "${gc[*]}" "${pw[*]}" \
      "${pc[*]}" <<'EOF'
import statistics, sys
locale, ow, oc, gw, gc, pw, pc = sys.argv[1:]
m = lambda text: statistics.median(float(x) for x in text.split())
r = lambda a, b: '%.2f' % (m(a) / m(b)) if m(b) > 0 else '-'
print('%-12s %-10s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %8s %8s %9s %9s' % (
      locale, '5000x1000', m(ow), m(oc), m(gw), m(gc), m(pw), m(pc), r(ow, gw), r(oc, gc),
      r(ow, pw), r(oc, pc)))
EOF
  done
  export LC_ALL=C
  rm -f "$in" "$work/ours.out" "$work/gnu.out" "$work/plain.out"
}

size_table
if [ "$long_lines" = yes ]; then
  long_lines_table
fi
if [ "$scenarios" = yes ] || [ "$smoke" = yes ]; then
  all_scenarios
fi
