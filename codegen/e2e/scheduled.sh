#!/bin/bash
# Every corpus again at level 3 with instruction scheduling on: each must
# still print what its C twin prints. With processor bytes given, the
# corpora take them in turn (a corpus that names its processor keeps it), so
# that every processor model schedules part of the corpus. With --part K/N,
# only the corpora whose place in the sorted list is K modulo N run (the
# processors are still given by the place in the whole list).
#   scheduled.sh BIN_DIR WORK_DIR [--part K/N] [PROCESSOR_BYTE...]
set -u
bin=$1
place=$2
shift 2
part=0/1
if [ "${1:-}" = --part ]; then
  part=$2
  shift 2
fi
processors=("$@")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../platform/testsupport/run_folder.sh"
run_folder "$place"
work=$run_dir
mkdir -p "$work/corpus" || exit 1
ln -s "$here/drivers" "$work/drivers"
for f in run_corpus.sh corpus_checks.py check_object.py check_omf.py omf_elf.py check_listing.py \
  listing_filter.py listing_data.py; do
  ln -s "$here/$f" "$work/$f"
done
# Every unit of the part with its options line at level 3 without the bit that
# turns scheduling off, and the C twins the drivers take from the generators.
/usr/bin/python3 -S "$here/relevel3.py" --part "$part" "$here" "$work/corpus" "${processors[@]}" ||
  exit 1
# A corpus's own .check judges the object of its own level and is left out.
run_one() {
  if ! "$work/run_corpus.sh" "$1" "$bin" "$work/run/$1" >"$work/$1.log" 2>&1; then
    echo "FAIL ($1) at level 3 with scheduling${processors[*]:+ (processors ${processors[*]})}: $(grep -m1 -e MISMATCH -e FAIL "$work/$1.log")"
    return 1
  fi
}
export -f run_one
export work bin
# With processor bytes the corpora run last to first: beside the run without
# them, which CTest starts at the same time, each compiles half of the
# drivers and finds the other half in the compile cache.
order=
[ ${#processors[@]} -gt 0 ] && order=-r
if ! ls "$work"/corpus/*.wca | xargs -n1 basename | sed 's/\.wca$//' | sort $order |
  xargs -P 2 -I{} bash -c 'run_one {}'; then
  exit 1
fi
count=$(ls "$work"/corpus/*.wca | wc -l)
[ "$count" -gt 0 ] || { echo "FAIL: no corpus in part $part"; exit 1; }
echo "PASS ($count corpora of part $part at level 3 with scheduling)"
