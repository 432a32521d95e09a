#!/bin/bash
# The assembler listing of a unit with procedures, externals, initialised,
# zero, communal and constant data: its head declares segments, publics and
# externals and lists the static data; after listing_filter.py it assembles
# with llvm-ml, the instruction stream of that object is the one objdump shows
# for the back end's own object, and its data segments hold the bytes of the
# object's data sections (relocated fields aside).
#   listing_head.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
cat >u.txt <<'WCA'
options lang=4 level=1
declare sym=1 class=10 dtype=14 name="pub"
declare sym=2 class=14 dtype=14 name="helper"
declare sym=3 class=11 dtype=14 name="show"
declare sym=4 class=4 dtype=5 size=4 align=4 name="gi"
declare sym=5 class=4 dtype=5 size=4 align=4 name="gz"
declare sym=6 class=4 dtype=5 size=4 align=4 name="gc"
declare sym=7 class=6 dtype=5 size=4 align=4 name="gx"
declare sym=8 class=4 dtype=13 size=12 align=4 name="tab"
declare sym=9 class=4 dtype=13 size=30 align=1 name="msg"
declare sym=10 class=4 dtype=11 size=8 align=8 name="one"
declare sym=11 class=4 dtype=11 size=8 align=8 name="copy"
entry sym=1 linkage=31
entry sym=2 linkage=31
entry sym=3 linkage=31
file wi
initial sym=4 length=4 offset=0 dtype=5 tail=x"d2040000"
initial sym=5 length=4 offset=0 dtype=5 tail=x"00000000"
initial sym=8 length=4 offset=0 dtype=17 tail=x"0000000004000000"
initial sym=8 length=4 offset=4 dtype=17 tail=x"0000000005000000"
initial sym=8 length=4 offset=8 dtype=17 tail=x"0400000007000000"
initial sym=9 length=30 offset=0 dtype=13 tail=x"4120737472696e67206f66207468697274792062797465732c20656e6421"
initial sym=10 length=8 offset=0 dtype=11 tail=x"000000000000f03f"
constant sym=1 length=20 count=1 dtype=13 flag=1 tail=x"68656c6c6f2066726f6d2074686520756e697400"
file w
entry/sym sym=2
load/sym sym=7
load/sym sym=4
add/plain
store/sym sym=6
load/sym sym=10
store/sym sym=11
ret/plain
exit/plain
entry/sym sym=1
call/call callee=2 args=0
eval/plain
caddr/sym sym=1
call/call callee=3 args=1
eval/plain
load/sym sym=5
const/value v1=1 dtype=5 size=4
add/plain
store/sym sym=5
ret/plain
exit/plain
WCA
"$bin/wcasm" u.txt u || fail "wcasm"
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -A u.asm || fail "backend"
# The head and the static data, line by line where the listing fixes them.
expect() { # TEXT (a whole line of the listing, printf escapes)
  local want
  want=$(printf "$1")
  tr -d '\r' <u.asm | grep -qxF -- "$want" || fail "no line '$1' in the listing"
}
expect '\ttitle\t'
expect '\t.386'
expect "CODE32\tsegment para use32 public 'CODE'"
expect "BSS32\tsegment para use32 public 'BSS'"
expect 'DGROUP\tgroup BSS32, DATA32'
expect '\tassume\tcs:FLAT, ds:FLAT, ss:FLAT, es:FLAT'
expect '\tpublic\tgi'
expect '\tpublic\tmsg'
expect '\textrn\tshow:proc'
expect '\textrn\tgx:dword'
expect 'comm\tgc:dword'
expect 'gi\tdd 04d2h'
expect '\tdd offset FLAT:gx+04h'
expect 'msg\tdb "A string of thirty bytes"'
expect '\tdb ", end!"'
expect 'comm\tcopy:byte:8'
expect 'one\tdq 3ff0000000000000r\t; 1.000000000000000e+00'
expect 'end\tpub'
# gc and copy are communal: declared, never listed as storage.
tr -d '\r' <u.asm | grep -q '^gc\b' && fail "the communal gc is listed with storage"
# Each name is declared once, though show is also called.
[ "$(grep -c 'extrn.show' u.asm)" = 1 ] || fail "show is declared $(grep -c 'extrn.show' u.asm) times"
/usr/bin/python3 "$here/listing_filter.py" u.asm f.asm || fail "filter"
llvm-ml-14 -m32 -c f.asm -Fo f.obj >ml.out 2>&1 || fail "llvm-ml: $(head -20 ml.out)"
# Procedure by procedure: the class-14 helper has a section of its own.
functions=$(readelf -sW u.o | awk '$4 == "FUNC" { print $8 }' | paste -sd,)
llvm-objdump-14 -d --no-show-raw-insn --x86-asm-syntax=intel f.obj |
  /usr/bin/python3 "$here/listing_stream.py" --functions "$functions" >listed.txt
objdump -d -M intel --no-show-raw-insn u.o |
  /usr/bin/python3 "$here/listing_stream.py" --functions "$functions" >object.txt
[ -s object.txt ] || fail "no instructions in u.o"
diff listed.txt object.txt >stream.diff || fail "instruction streams differ: $(cat stream.diff)"
# The data directives give the bytes of the object's data sections.
for pair in ".data DATA32" ".rodata CONST32_RO"; do
  set -- $pair
  /usr/bin/python3 "$here/listing_data.py" u.o "$1" f.obj "$2" || fail "$1 differs from $2"
done
echo PASS
