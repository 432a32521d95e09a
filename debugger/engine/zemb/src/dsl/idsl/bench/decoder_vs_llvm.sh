#!/usr/bin/env bash
# The decoder against LLVM's disassembler: RUNS (default 5) runs of x86_decode_bench on each
# corpus, the i386 libstdc++ and tinycc from ../shared/corpus built with gcc -m32 -O0 (not
# linked statically, so its code is that of gcc -O0 alone; skipped, said so, without the
# archive). Each run prints LLVM's and our instructions a second with text (mnemonic, operands
# and bytes) and their ratio, and the ratio of the length and kind scan. Within a run each side
# is measured REPS times (default 5) in a random order of the two, and its median taken: a
# burst of load on the machine then falls on both sides, not on the one measured last.
# usage: decoder_vs_llvm.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../../../../../.." && pwd)
bench=$build/bin/x86_decode_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpora=(default)
archive=$root/../shared/corpus/tinycc-src.tar.gz
if [ -r "$archive" ]; then
  tar xzf "$archive" -C "$work"
  (cd "$work/tinycc" && ./configure --cpu=i386 --extra-cflags="-m32 -O0" --extra-ldflags="-m32" \
    >/dev/null && make ONE_SOURCE=no tcc >/dev/null 2>&1)
  corpora+=("$work/tinycc/tcc")
else
  echo "tinycc: $archive is missing, skipped"
fi
for corpus in "${corpora[@]}"; do
  args=()
  [ "$corpus" = default ] || args=("$corpus")
  echo "corpus: $([ "$corpus" = default ] && echo "i386 libstdc++" || echo "tinycc, gcc -m32 -O0")"
  for r in $(seq "${RUNS:-5}"); do
    "$bench" --benchmark_filter='BM_llvm|BM_disassemble_instruction|BM_scan_instruction' \
      --benchmark_repetitions="${REPS:-5}" --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true --benchmark_format=json "${args[@]}" \
      >"$work/run.json" 2>/dev/null
    /usr/bin/python3 - "$work/run.json" "$r" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))
rate = {b["run_name"]: b["items_per_second"] for b in run["benchmarks"]
        if b.get("aggregate_name") == "median"}
llvm, ours, scan = rate["BM_llvm"], rate["BM_disassemble_instruction"], rate["BM_scan_instruction"]
print("  run %s: %s instructions; LLVM %.2fM/s, ours %.1fM/s: %.2f times (scan %.2f)" % (
    sys.argv[2], run["context"]["instructions"], llvm / 1e6, ours / 1e6, ours / llvm, scan / llvm))
PY
  done
done
