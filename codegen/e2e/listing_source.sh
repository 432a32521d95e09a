#!/bin/bash
# Source lines in the listing: a unit whose line statements move forward and
# back through a source file with a long line and a last line without a line
# feed, into a CRLF include file named by a drive and folder the machine does
# not have, and into an include file that is missing. Every source comment
# of the -A and -C listings equals `sed -n Np` of its file (a missing file
# shows the line number); a listing-only run shows the same comments, and
# the listing assembles with llvm-ml after listing_filter.py.
#   listing_source.sh BIN_DIR WORK_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_lib.sh" "$@"
/usr/bin/python3 - <<'PY' || fail "sources"
main = [b"line %d of main" % n for n in range(1, 61)]
main[39] = b"long " + b"x" * 9000 + b" end"
main[40] = b"  indented\tand tabbed"
open("u.pli", "wb").write(b"\n".join(main))  # the last line has no line feed
inc = [b"include line %d" % n for n in range(1, 9)]
open("inc.pli", "wb").write(b"".join(l + b"\r\n" for l in inc))
PY
# file (as the W-code names it), line: the line statements in code order.
rows="0 3
0 4
0 40
1 2
1 5
0 41
0 10
2 7
0 12
0 60
0 5
1 1
0 59"
{
  cat <<'WCA'
options lang=4 level=1
declare sym=$sum class=10 dtype=14 name="sum"
declare sym=$twice class=10 dtype=14 name="twice"
declare sym=$r class=4 dtype=5 size=4 align=4 name="r"
entry sym=$sum linkage=31
entry sym=$twice linkage=31
source file=0 name="u.pli"
source file=1 name="C:\\SRC\\inc.pli"
source file=2 name="gone.inc"
file w
entry/sym sym=$sum
WCA
  n=0
  while read -r file line; do
    n=$((n + 1))
    [ $n -eq 11 ] && printf 'ret/plain\nexit/plain\nentry/sym sym=$twice\n'
    printf 'line/imm4 v2=%s attach=%s\n' "$line" "$file"
    printf 'load/sym sym=$r\nconst/value v1=%s dtype=5 size=4\nadd/plain\nstore/sym sym=$r\n' "$n"
  done <<<"$rows"
  printf 'ret/plain\nexit/plain\n'
} >u.txt
"$bin/wcasm" u.txt u || fail "wcasm"
while read -r file line; do
  case $file in
  0) printf '; %s %s\n' "$line" "$(sed -n "${line}p" u.pli)" ;;
  1) printf '; %s %s\n' "$line" "$(sed -n "${line}p" inc.pli | tr -d '\r')" ;;
  *) printf '; Source File: gone.inc -- Source Line: %s\n' "$line" ;;
  esac
done <<<"$rows" >want.txt
comments() { grep -a '^; ' "$1" | tr -d '\r'; }
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -O u.o -A u.asm -C u.cod >backend.out 2>&1 ||
  fail "backend: $(cat backend.out)"
comments u.asm >got.txt
cmp -s want.txt got.txt || fail "-A source lines: $(diff want.txt got.txt | cut -c1-200 | head -20)"
comments u.cod >got_c.txt
cmp -s want.txt got_c.txt || fail "-C source lines: $(diff want.txt got_c.txt | cut -c1-200 | head -20)"
# Each comment stands after an empty line, before the code of its line.
[ "$(grep -a -B1 '^; ' u.asm | grep -ac $'^\r$')" -eq 13 ] || fail "no empty line before a comment"
"$bin/backend" -F "$work/u" -S u.pli -T S -I 0 -A only.asm >backend.out 2>&1 ||
  fail "backend, listing only: $(cat backend.out)"
comments only.asm >got_only.txt
cmp -s want.txt got_only.txt || fail "listing-only source lines: $(diff want.txt got_only.txt | cut -c1-200 | head)"
/usr/bin/python3 "$here/listing_filter.py" u.asm f.asm || fail "filter"
llvm-ml-14 -m32 -c f.asm -Fo f.obj >ml.out 2>&1 || fail "llvm-ml: $(head -20 ml.out | cut -c1-200)"
echo PASS
