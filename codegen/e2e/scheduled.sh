#!/bin/bash
# Every corpus again at level 3 with instruction scheduling on: each must
# still print what its C twin prints. With processor bytes given, the
# corpora take them in turn (a corpus that names its processor keeps it), so
# that every processor model schedules part of the corpus.
#   scheduled.sh BIN_DIR WORK_DIR [PROCESSOR_BYTE...]
set -u
bin=$1
work=$2
shift 2
processors=("$@")
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/corpus" || exit 1
ln -s "$here/drivers" "$work/drivers"
for f in run_corpus.sh check_object.py check_omf.py omf_elf.py check_listing.py listing_filter.py \
  listing_data.py; do
  ln -s "$here/$f" "$work/$f"
done
# The options line at level 3 without the bit that turns scheduling off.
cat >"$work/level3.py" <<'PY'
import re
import sys


def relevel(text, proc=None):
    text = text.split("\n")
    for n, line in enumerate(text):
        if line.startswith("options"):
            line = re.sub(r"level=\d", "level=3", line)
            if proc is not None and not re.search(r"\bproc=", line):
                line += " proc=" + proc
            bits = re.search(r"bits=(\S+)", line)
            if bits:
                line = line.replace(bits.group(0), "bits=%#x" % (int(bits.group(1), 0) & ~0x40000))
            else:
                line += " bits=0"
            text[n] = line
            break
    return "\n".join(text)


if __name__ == "__main__":
    sys.stdout.write(relevel(sys.stdin.read(), sys.argv[1] if len(sys.argv) > 1 else None))
PY
turn=0
for driver in "$here"/drivers/*.c; do
  name=$(basename "$driver" .c)
  proc=() extra=
  if [ ${#processors[@]} -gt 0 ]; then
    proc=("${processors[turn % ${#processors[@]}]}")
    extra=", \"${proc[0]}\""
    turn=$((turn + 1))
  fi
  # A corpus for another target keeps it.
  if [ -f "$here/corpus/$name.target" ]; then
    cp "$here/corpus/$name.target" "$work/corpus/$name.target"
  fi
  if [ -f "$here/corpus/$name.py" ]; then
    cat >"$work/corpus/$name.py" <<PY
import subprocess, sys
sys.path.insert(0, "$work")
import level3
out = subprocess.run(["/usr/bin/python3", "-S", "$here/corpus/$name.py"] + sys.argv[1:],
                     check=True, capture_output=True, text=True).stdout
if sys.argv[1:] == ["--twin"]:
    sys.stdout.write(out)
else:
    sys.stdout.write(level3.relevel(out$extra))
PY
  else
    /usr/bin/python3 -S "$work/level3.py" "${proc[@]}" <"$here/corpus/$name.wca" >"$work/corpus/$name.wca"
  fi
done
# A corpus's own .check judges the object of its own level and is left out.
run_one() {
  if ! "$work/run_corpus.sh" "$1" "$bin" "$work/run/$1" >"$work/$1.log" 2>&1; then
    echo "FAIL ($1) at level 3 with scheduling${processors[*]:+ (processors ${processors[*]})}: $(grep -m1 -e MISMATCH -e FAIL "$work/$1.log")"
    return 1
  fi
}
export -f run_one
export work bin
if ! ls "$here"/drivers/*.c | xargs -n1 basename | sed 's/\.c$//' | xargs -P 2 -I{} bash -c 'run_one {}'; then
  exit 1
fi
echo "PASS (every corpus at level 3 with scheduling)"
