#!/usr/bin/env bash
# Times ppdrive with macro.so against `cpp -P` on C twins of the same size, and prints the ratios:
# (a) 100,000 records without % statements; (b) the same records after 2,000 active CHARACTER
# and FIXED variables are declared and assigned, replaced 200,000 times (#defines in C).
# usage: preproc/macro/bench/macro_vs_cpp.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

records=100000
/usr/bin/python3 - "$work" "$records" <<'PY'
import sys
work, n = sys.argv[1], int(sys.argv[2])
with open(f"{work}/plain.pli", "w") as pli, open(f"{work}/plain.c", "w") as c:
    for i in range(n):
        pli.write(f" X{i % 1000} = Y{i % 777} + {i};\n")
        c.write(f" x{i % 1000} = y{i % 777} + {i};\n")
with open(f"{work}/vars.pli", "w") as pli, open(f"{work}/vars.c", "w") as c:
    for k in range(1000):
        pli.write(f" %DCL C{k} CHAR, F{k} FIXED;\n %C{k} = 'T{k}'; %F{k} = {k};\n")
        c.write(f"#define C{k} T{k}\n#define F{k} {k}\n")
    for i in range(n):
        pli.write(f" X{i % 1000} = C{i % 1000} + F{(i * 7) % 1000};\n")
        c.write(f" x{i % 1000} = C{i % 1000} + F{(i * 7) % 1000};\n")
PY

# Wall time of a command in seconds.
seconds() {
  /usr/bin/python3 -c 'import subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(f"{time.monotonic() - start:.3f}")' "$@"
}

for case in plain vars; do
  macro=$(seconds "$build/bin/ppdrive" --lib macro.so --entry BMMACRO --options 'FIXED(BIN)' \
    --source "$work/$case.pli" --output "$work/out.txt")
  cpp=$(seconds cpp -P "$work/$case.c" -o "$work/out.c")
  /usr/bin/python3 -c 'import sys
m, c = float(sys.argv[3]), float(sys.argv[4])
print(f"{sys.argv[1]}, records {sys.argv[2]}: macro.so {m:.3f} s, cpp -P {c:.3f} s, ratio {m / c:.2f}")' \
    "$case" "$records" "$macro" "$cpp"
done
