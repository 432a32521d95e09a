#!/usr/bin/env bash
# Times ppdrive with macro.so on 100,000 records without % statements against `cpp -P` on a C
# twin of the same size, and prints the ratio.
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
PY

# Wall time of a command in seconds.
seconds() {
  /usr/bin/python3 -c 'import subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(f"{time.monotonic() - start:.3f}")' "$@"
}

macro=$(seconds "$build/bin/ppdrive" --lib macro.so --entry BMMACRO --source "$work/plain.pli" \
  --output "$work/out.txt")
cpp=$(seconds cpp -P "$work/plain.c" -o "$work/out.c")
/usr/bin/python3 -c 'import sys
m, c = float(sys.argv[2]), float(sys.argv[3])
print(f"records {sys.argv[1]}: macro.so {m:.3f} s, cpp -P {c:.3f} s, ratio {m / c:.2f}")' \
  "$records" "$macro" "$cpp"
