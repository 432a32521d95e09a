#!/usr/bin/env bash
# same_twins.sh REFERENCE CANDIDATE DIR... : writes the twin of every i386 ELF program with DWARF
# found under the folders DIR with two builds of dbgtwin, REFERENCE (e.g. a copy of main's
# build/bin/dbgtwin with its libdbgtwin.so beside it) and CANDIDATE, the candidate both on every
# allowed processor and on one, and compares the twins byte for byte. Prints each program that
# differs and a count; exits 1 when one does.
set -uo pipefail
if (($# < 3)); then
  echo "usage: same_twins.sh REFERENCE CANDIDATE DIR..." >&2
  exit 2
fi
reference=$1 candidate=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/same-twins.XXXXXX")
trap 'rm -rf "$work"' EXIT
first_cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
programs=0 different=0
while IFS= read -r -d '' file; do
  # i386 ELF executables and shared objects with a .debug_info section.
  readelf -h "$file" 2>/dev/null | grep -q 'Machine: *Intel 80386' || continue
  readelf -S "$file" 2>/dev/null | grep -q '\.debug_info' || continue
  programs=$((programs + 1))
  # Both write the same path: their messages name it.
  "$reference" "$file" "$work/twin.exe" >"$work/ref.err" 2>&1
  ref_status=$?
  [[ -e $work/twin.exe ]] && mv "$work/twin.exe" "$work/ref.exe"
  for how in all one; do
    if [[ $how == one ]]; then
      taskset -c "$first_cpu" "$candidate" "$file" "$work/twin.exe" >"$work/new.err" 2>&1
    else
      "$candidate" "$file" "$work/twin.exe" >"$work/new.err" 2>&1
    fi
    status=$?
    if ((status != ref_status)) || ! cmp -s "$work/ref.err" "$work/new.err" ||
      { ((status == 0)) && ! cmp -s "$work/ref.exe" "$work/twin.exe"; }; then
      echo "differs ($how processors): $file"
      different=$((different + 1))
    fi
    rm -f "$work/twin.exe"
  done
  rm -f "$work/ref.exe"
done < <(find "$@" -type f -size +1k -print0 2>/dev/null)
echo "$programs programs, $different twins that differ"
((different == 0))
