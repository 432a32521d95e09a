#!/bin/bash
# A W-code main procedure run on its own: wcasm and backend (the host's), at
# back-end levels 0, 1 and 2, linked with gcc -m32 against the i386 run time
# and the helper routines only, run under qemu-i386. NAME.py computes from
# the unit the program's exact standard output (into the file it is given)
# and its exit status (printed); NAME.check, when there is one, judges the
# object and the listing (OBJECT LISTING); the files the program must leave in its
# folder, by name, in want.files/; and, in want.err, the lines its error
# output must hold (an empty want.err: no error output). NAME.runs, when there
# is one, says how the program runs: under qemu-i386, natively or both
# ("qemu native"); a program that must run natively, on a machine that runs
# i386 programs only through an emulator or not at all, is skipped (exit 77).
#   run_program.sh NAME HOST_BIN I386_BUILD WORK_DIR (the run's own folder is made inside it)
set -u
name=$1
host=$2
i386=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../platform/testsupport/run_folder.sh"
run_folder "$4"
work=$run_dir
cd "$work" || exit 1
fail() {
  echo "FAIL ($name): $*"
  exit 1
}
runs=qemu
[ -e "$here/$name.runs" ] && runs=$(cat "$here/$name.runs")
# Whether this machine runs i386 programs natively, as the processor runs
# them: an unmasked x87 overflow traps there (an emulator delivers nothing).
native_works() {
  cat >native_probe.c <<'C'
#define _GNU_SOURCE
#include <fenv.h>
#include <signal.h>
#include <unistd.h>
static void trapped(int s) { (void)s; _exit(0); }
int main(void) {
  signal(SIGFPE, trapped);
  feenableexcept(FE_OVERFLOW);
  volatile double x = 1e300, y = x * x;
  (void)y;
  return 1;
}
C
  gcc -m32 -o native_probe native_probe.c -lm >/dev/null 2>&1 && ./native_probe >/dev/null 2>&1
}
case " $runs " in
*" native "*)
  if ! native_works; then
    [ "$runs" = native ] && {
      echo "SKIP ($name): this machine does not run i386 programs natively (no x87 exceptions)"
      exit 77
    }
    runs=qemu
    echo "($name: the native runs are left out: this machine does not run i386 programs natively)"
  fi
  ;;
esac
want_status=$(/usr/bin/python3 -B "$here/$name.py" "$here/$name.wca" want.out) || fail "expectation"
"$host/wcasm" "$here/$name.wca" u || fail "wcasm"
# A unit that registers its frame with the base library (as a PL/I prologue
# does) links it too.
base=""
grep -q 'name="kbrRegisterFrame"' "$here/$name.wca" && base="$i386/bin/KBRWS20.so"
for level in 0 1 2; do
  "$host/backend" -F u -T S -I $level -O u$level.o -A u$level.asm >backend$level.out 2>&1 ||
    fail "backend -I $level"
  # The listing reassembles to the object's data; NAME.check judges the
  # object and the listing further.
  /usr/bin/python3 -S "$here/../../codegen/e2e/check_listing.py" u$level.o u$level.asm listed$level ||
    fail "-I $level: assembler listing"
  # A stream statement's call flag (request offset 46) is one byte: a wider
  # store would clear the request's active byte at 48.
  if grep -q "^declare sym=\$request" "$here/$name.wca"; then
    grep -qE "mov	byte ptr request[0-9]+\+02eh," u$level.asm || fail "-I $level: no call flag store"
    ! grep -E "mov	(word|dword) ptr request[0-9]+\+02[cdef]h," u$level.asm ||
      fail "-I $level: the call flag store is wider than a byte"
  fi
  if [ -x "$here/$name.check" ]; then
    "$here/$name.check" u$level.o u$level.asm || fail "-I $level: $name.check"
  fi
  # A decimal main unit's entry comes from the helper library.
  entries=""
  nm u$level.o | grep -qx ' *U _HMWR_BCDMAINX' && entries=-Wl,--require-defined=_HMWR_BCDMAINX
  gcc -m32 -no-pie -Wl,-z,noexecstack $entries -o prog$level u$level.o -L"$i386/lib" -lorxcgrt \
    "$i386/bin/orxws20.so" $base -Wl,-rpath,"$i386/bin" || fail "link -I $level"
  for run in $runs; do
    runner=qemu-i386
    [ "$run" = native ] && runner=
    for f in want.files/*; do [ -e "$f" ] && rm -f "$(basename "$f")"; done
    $runner ./prog$level >got$level.out 2>got$level.err
    status=$?
    [ "$status" = "$want_status" ] || fail "-I $level ($run): exit status $status, wanted $want_status"
    cmp want.out got$level.out || fail "-I $level ($run): output differs"
    if [ -e want.err ]; then
      [ -s want.err ] || [ ! -s got$level.err ] || fail "-I $level ($run): error output: $(cat got$level.err)"
      while IFS= read -r line; do
        grep -qxF -- "$line" got$level.err || fail "-I $level ($run): no error line: $line"
      done <want.err
      # Both outputs on one terminal: each message line stands on its own.
      if [ -s want.err ]; then
        $runner ./prog$level >both$level.out 2>&1
        while IFS= read -r line; do
          grep -qxF -- "$line" both$level.out || fail "-I $level ($run): not a line of its own: $line"
        done <want.err
      fi
    fi
    # A condition's location line gives its offset in MAIN, inside the block.
    if grep -q "in procedure MAIN\.$" got$level.err; then
      main=$(nm prog$level | sed -n 's/^\([0-9a-f]*\) T main$/\1/p')
      main_end=$(nm prog$level | sed -n 's/^\([0-9a-f]*\) t main_end$/\1/p')
      offset=$(sed -n 's/.* At offset +\([0-9A-F]\{8\}\) in procedure MAIN\.$/\1/p' got$level.err)
      [ -n "$offset" ] || fail "-I $level ($run): no offset in: $(grep 'procedure MAIN' got$level.err)"
      [ $((0x$main + 0x$offset)) -lt $((0x$main_end)) ] ||
        fail "-I $level ($run): offset +$offset past the end of MAIN"
    fi
    for f in want.files/*; do
      [ -e "$f" ] || continue
      cmp "$f" "$(basename "$f")" || fail "-I $level ($run): $(basename "$f") differs"
    done
  done
done
echo "PASS ($name): exit status $want_status at levels 0, 1 and 2 ($runs)"
