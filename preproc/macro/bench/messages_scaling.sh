#!/usr/bin/env bash
# Times ppdrive with macro.so on 10,000, 20,000 and 40,000 lines that each queue messages
# (" %I %END;"), and prints the time per thousand lines of each: close figures show the message
# queue growing in linear time.
# usage: preproc/macro/bench/messages_scaling.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for lines in 10000 20000 40000; do
  /usr/bin/python3 -c 'import sys; sys.stdout.write(" %I %END;\n" * int(sys.argv[1]))' "$lines" \
    > "$work/in.pli"
  start=$(date +%s.%N)
  "$build/bin/ppdrive" --lib macro.so --entry BMMACRO --source "$work/in.pli" \
    --output "$work/out.txt" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  /usr/bin/python3 -c 'import sys
n, s = int(sys.argv[1]), float(sys.argv[3]) - float(sys.argv[2])
print(f"lines {n}: {s:.2f} s, {s * 1000 / n:.4f} s per thousand lines")' "$lines" "$start" "$end"
done
