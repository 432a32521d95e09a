#!/usr/bin/env bash
# Times ppdrive with macro.so on macro procedures and prints:
# (a) 10,000 invocations of a one-line procedure whose results are rescanned, against m4
#     expanding 10,000 invocations of the equivalent define in one run, as a ratio;
# (b) a procedure looping 50,000 and then 500,000 times through GO TO (two jump items an
#     iteration, below the jump limit of one invocation): the ratio of the two times, near 10 when
#     a resolved jump costs O(1).
# usage: preproc/macro/bench/procedures_vs_m4.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

invocations=10000
/usr/bin/python3 - "$work" "$invocations" <<'PY'
import sys
work, n = sys.argv[1], int(sys.argv[2])
with open(f"{work}/calls.pli", "w") as pli, open(f"{work}/calls.m4", "w") as m4:
    pli.write(" %P: PROC(X) RETURNS(CHAR);\n   RETURN('Q' || X || 'Q');\n %END;\n %ACTIVATE P;\n")
    m4.write("define(`P', `Q$1Q')dnl\n")
    for i in range(n):
        pli.write(f" A{i % 100} = P(B{i % 37});\n")
        m4.write(f" A{i % 100} = P(B{i % 37});\n")
for count in (50000, 500000):
    with open(f"{work}/loop{count}.pli", "w") as pli:
        pli.write(" %L: PROC RETURNS(FIXED);\n   DCL I FIXED;\n   I = 0;\n"
                  f" AGAIN: I = I + 1;\n   IF I < {count} THEN GO TO AGAIN;\n   RETURN(I);\n"
                  " %END;\n %ACTIVATE L;\n X = L;\n")
PY

# Wall time of a command in seconds.
seconds() {
  /usr/bin/python3 -c 'import subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(f"{time.monotonic() - start:.3f}")' "$@"
}
macro() {
  seconds "$build/bin/ppdrive" --lib macro.so --entry BMMACRO --options 'FIXED(BIN)' \
    --source "$1" --output "$work/out.txt"
}

calls=$(macro "$work/calls.pli")
m4=$(seconds m4 "$work/calls.m4")
short=$(macro "$work/loop50000.pli")
long=$(macro "$work/loop500000.pli")
/usr/bin/python3 -c 'import sys
calls, m4, short, long = map(float, sys.argv[2:6])
print(f"invocations {sys.argv[1]}: macro.so {calls:.3f} s, m4 {m4:.3f} s, ratio {calls / m4:.2f}")
print(f"GO TO loops: 50,000 {short:.3f} s, 500,000 {long:.3f} s, ratio {long / short:.2f}")' \
  "$invocations" "$calls" "$m4" "$short" "$long"
