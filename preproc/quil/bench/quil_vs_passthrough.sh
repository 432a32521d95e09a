#!/usr/bin/env bash
# Times ppdrive with orxmexec.so and QUILTEST.so on a program of 100,000 lines with 2,000 EXEC
# QUIL statements against the same program without them (the pass-through floor), prints the
# ratio, and the peak of storage the compiler held (from the call log's GET and FREE).
# usage: preproc/quil/bench/quil_vs_passthrough.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
lines, execs = 100000, 2000
with open(f"{work}/exec.pli", "w") as e, open(f"{work}/plain.pli", "w") as p:
    for f in (e, p):
        f.write(" P: PROC OPTIONS(MAIN);\n")
    every = (lines - 2) // execs
    for i in range(lines - 2):
        if i % every == 0 and i // every < execs:
            e.write("   EXEC QUIL TESTEPBE SET(P) USING(Q);\n")
        else:
            e.write(f"   X{i % 1000} = Y{i % 777} + {i};\n")
        p.write(f"   X{i % 1000} = Y{i % 777} + {i};\n")
    for f in (e, p):
        f.write(" END P;\n")
PY

# Wall time of a run in seconds; its call log is kept.
seconds() {
  /usr/bin/python3 -c 'import subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(f"{time.monotonic() - start:.3f}")' "$@"
}
run() {
  seconds "$build/bin/ppdrive" --lib orxmexec.so --entry ORXMEXEC --profile quil \
    --options "SUBSYS(TEST)" --source "$work/$1.pli" --output "$work/$1.out" --log "$work/$1.log"
}
peak() {
  /usr/bin/python3 - "$1" <<'PY'
import re, sys
held, peak, sizes = 0, 0, {}
for line in open(sys.argv[1]):
    m = re.match(r"GET size=(\d+) -> #(\d+)", line)
    if m:
        sizes[m.group(2)] = int(m.group(1)); held += int(m.group(1)); peak = max(peak, held)
    m = re.match(r"FREE size=\d+ #(\d+)", line)
    if m:
        held -= sizes.pop(m.group(1), 0)
print(peak)
PY
}
with=$(run exec)
floor=$(run plain)
/usr/bin/python3 -c 'import sys
w, f = float(sys.argv[1]), float(sys.argv[2])
print(f"100000 lines: 2000 EXEC QUIL {w:.3f} s, none {f:.3f} s, ratio {w / f:.2f}")
print(f"peak storage held: {sys.argv[3]} bytes with EXEC QUIL, {sys.argv[4]} bytes without")' \
  "$with" "$floor" "$(peak "$work/exec.log")" "$(peak "$work/plain.log")"
