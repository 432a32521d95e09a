#!/bin/bash
# One corpus through the whole road: wcasm, backend, gcc -m32, qemu-i386, and
# the object checked by the binary tools.
#   run_corpus.sh NAME BIN_DIR WORK_DIR (the run's own folder is made inside it)
set -u
name=$1
# The tools run in WORK_DIR: BIN_DIR as given from here.
bin=$(cd "$2" 2>/dev/null && pwd) || {
  echo "FAIL ($name): no folder $2"
  exit 1
}
here=$(cd "$(dirname "$0")" && pwd)
# Found through the link that scheduled.sh runs this by.
. "$(dirname "$(readlink -f "$0")")/../../platform/testsupport/run_folder.sh"
run_folder "$3"
work=$run_dir
cd "$work" || exit 1
fail() {
  echo "FAIL ($name): $*"
  exit 1
}
if [ -f "$here/corpus/$name.py" ]; then
  /usr/bin/python3 -S "$here/corpus/$name.py" >u.txt || fail "corpus generator"
else
  cp "$here/corpus/$name.wca" u.txt
fi
# A driver may take its C twin from the corpus generator.
if grep -q '"twin.h"' "$here/drivers/$name.c"; then
  if [ -f "$here/corpus/$name.twin.h" ]; then
    cp "$here/corpus/$name.twin.h" twin.h
  else
    /usr/bin/python3 -S "$here/corpus/$name.py" --twin >twin.h || fail "twin generator"
  fi
fi
"$bin/wcasm" u.txt u || fail "wcasm"
# The unit's level picks the back end's: level=2 runs with -I 1.
opt=$(sed -n 's/^options.* level=\([0-9]\).*/\1/p' u.txt | head -1)
opt=$((${opt:-1} > 1 ? ${opt:-1} - 1 : 0))
# A corpus may name another target (corpus/NAME.target: O or W): its OMF
# object is judged by check_omf.py and runs converted to ELF.
target=S
[ -f "$here/corpus/$name.target" ] && target=$(cat "$here/corpus/$name.target")
object=u.o
[ $target = S ] || object=u.obj
"$bin/backend" -F u -S u.pli -T $target -I $opt -O $object -A u.asm -C u.cod >backend.stdout \
  2>backend.out
rc=$?
cat backend.stdout backend.out
[ $rc -eq 0 ] || fail "backend exit $rc"
# Unasked, the back end writes nothing on its standard output.
[ -s backend.stdout ] && fail "backend wrote on its standard output"
if [ $target != S ]; then
  /usr/bin/python3 -S "$here/check_omf.py" module u.obj || fail "OMF module"
  /usr/bin/python3 -S "$here/omf_elf.py" u.obj u.o || fail "OMF to ELF"
  /usr/bin/python3 -S "$here/check_omf.py" same-code u.obj u.o u.cod || fail "listing against object"
fi
# The assembler listing assembles, resolves what the object resolves and
# holds the object's data bytes; for an ELF object, the code listing agrees
# with it too (check_object.py: both in one Python).
if [ $target = S ]; then
  /usr/bin/python3 -S "$here/corpus_checks.py" u.o u.asm listed u.cod
  rc=$?
  [ $rc -eq 3 ] && fail "assembler listing"
  [ $rc -eq 0 ] || fail "listing against object"
else
  /usr/bin/python3 -S "$here/check_listing.py" u.o u.asm listed || fail "assembler listing"
fi
# The driver may expect what the back end's level makes (UNIT_LEVEL: its -I).
# The helper library gives the routines generated code calls; a driver that
# counts the copy routines' calls wraps them.
helpers=$bin/../lib/i386/liborxcgrt.a
[ -f "$helpers" ] || fail "no helper library $helpers"
wrap=
grep -q '"move_routines.h"' "$here/drivers/$name.c" && wrap=-Wl,--wrap=_p6memcpy,--wrap=_p6memmove
flags=(-m32 -no-pie -mstackrealign -Wl,-z,noexecstack $wrap -I. -DUNIT_LEVEL=$opt)
# The driver's object comes from the build's compile cache when the tests
# name one: the corpora's runs at level 3 compile the same drivers.
cc=(gcc)
[ -n "${ORX_CC_CACHE:-}" ] && cc=("$bin/cg_cc_cache" "$ORX_CC_CACHE" --preprocessed gcc)
"${cc[@]}" "${flags[@]}" -c "$here/drivers/$name.c" -o driver.o || fail "driver"
# gold links these small programs in half the time of the default linker.
gcc "${flags[@]}" -fuse-ld=gold -o t driver.o u.o "$helpers" -lm || fail "link"
qemu-i386 ./t >run.out
rc=$?
cat run.out
[ $rc -eq 0 ] || fail "program exit $rc"
grep -q MISMATCH run.out && fail "results differ from the C twin"
[ -s run.out ] || fail "no output"
[ $target = S ] || {
  # The object judged by the corpus is the OMF module's code as ELF.
  if [ -x "$here/corpus/$name.check" ]; then
    "$here/corpus/$name.check" u.o || fail "$name.check"
  fi
  echo "PASS ($name)"
  exit 0
}
lint=$(eu-elflint --gnu-ld u.o 2>&1)
[ "$lint" = "No errors" ] || fail "eu-elflint: $lint"
ld -m elf_i386 -r u.o -o r.o || fail "ld -r"
bad_rel=$(readelf -rW u.o | awk '/R_386/ && $3 != "R_386_32" && $3 != "R_386_PC32"')
[ -z "$bad_rel" ] || fail "relocation types: $bad_rel"
# Every LOCAL symbol precedes the first GLOBAL one, which .symtab's sh_info names.
readelf -sW u.o | awk '$1 ~ /^[0-9]+:$/ { i = $1 + 0; if ($5 == "LOCAL") { if (seen) exit 1; last = i } else if (!seen) { seen = 1; first = i } }
  END { if (seen) print first; else print last + 1 }' >first_global || fail "a LOCAL symbol follows a GLOBAL one"
info=$(readelf -SW u.o | awk '$2 == ".symtab" || $3 == ".symtab" { print $(NF-1) }')
[ "$info" = "$(cat first_global)" ] || fail ".symtab sh_info $info, first global $(cat first_global)"
# A corpus may judge its object further: corpus/NAME.check OBJECT.
if [ -x "$here/corpus/$name.check" ]; then
  "$here/corpus/$name.check" u.o || fail "$name.check"
fi
echo "PASS ($name)"
