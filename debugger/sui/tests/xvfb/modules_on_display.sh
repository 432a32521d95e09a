#!/bin/sh
# The modules of a dynamically linked program (gcc's default), on a virtual X
# display: once dbgui has stopped it at main, File > Modules... lists the
# program and the shared libraries the dynamic linker loaded, the C library
# among them, by their paths (the dialog's screenshot, modules.png, is looked
# at); the module tree, which shows the modules with debug data, the program. File > Exit ends dbgui
# and the program with it. Screenshots go to OUT.
# modules_on_display.sh DBGUI OUT
set -u
dbgui=$1 out=$2
. "$(dirname "$0")/../../../../platform/win32/tests/presenter/display_steps.sh"
screen=1280x1024
on_xvfb "$0" "$@"
own_out_folder
log=$out/dbgui.log pid=

home_of_program=$(mktemp -d /tmp/orx-mod-XXXXXX)
trap 'status=$?; rm -rf "$home_of_program"; end_started; run_folder_end $status' EXIT
cat >"$home_of_program/sorted.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
static int by_value(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
int main(void) {
  int v[4] = {4, 2, 3, 1};
  qsort(v, 4, sizeof v[0], by_value);
  printf("%d\n", v[0]);
  return 0;
}
C
(cd "$home_of_program" && gcc -m32 -g -O0 -o sorted sorted.c) || fail "gcc -m32 made no program"
file "$home_of_program/sorted" | grep -q "dynamically linked" || fail "gcc -m32 made no dynamic program"
libc=$(readlink -f /lib32/libc.so.6)

no_emulator() { ! ps -eo args= | grep -v grep | grep -q "qemu-i386.*$1"; }
dump_of() { await 300 test -s "$out/$1" || fail "the window core wrote no $1"; }
no_box() {
  for asking in "Debug engine" "Warning" "Error" "Information"; do
    ! listed "$asking" || fail "a box \"$asking\" at $1"
  done
}
keys_to() {
  await 100 keys_still || true
  [ "$(keys_window)" = "$(printf '0x%x' "$1")" ] ||
    fail "the keys are with \"$(xdotool getwindowname "$(keys_window)" 2>/dev/null)\", not $2"
}

cat >"$out/modules.script" <<'STEPS'
wait "Debug session control"/"Ready" 120
dump "Debug session control" session.txt
wait "Modules" 120
dump "Modules" modules.txt
gone "Modules" 120
STEPS
program=$home_of_program/sorted
mkdir -p "$out/run/config" "$out/run/home"
(cd "$out" && HOME="$out/run/home" ORX_CONFIG_DIR="$out/run/config" QT_QPA_PLATFORM=xcb \
  ORX_INPUT_SCRIPT="$out/modules.script" "$dbgui" "$program" >"$log" 2>&1) &
pid=$!
wait_for '"Source: .*sorted.c' || fail "no program view"
dump_of session.txt
session=$(window "Debug session control" 60) || fail "no session window"
shot 01_started
# The module tree lists the modules with debug data (the C library has none:
# it is listed when the tree shows all modules).
grep -q 'item "sorted"' "$out/session.txt" || fail "the module tree does not list the program"
! grep -q "libc.so.6" "$out/session.txt" || fail "the module tree lists the C library, which has no debug data"

eval "$(geometry_shell "$session")"
status_y=$(sed -n 's/^  SessionStatusLine .*rect=([0-9]*,\([0-9]*\)).*/\1/p' "$out/session.txt")
xdotool mousemove $((X + 300)) $((Y + status_y + 8)) click 1
keys_to "$session" "the session window"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key m
modules=$(window "Modules" 60) || fail "File > Modules... opened no dialog Modules"
dump_of modules.txt
await 50 dialog_still "$modules" "$out/modules.png" || fail "the dialog Modules is never drawn whole"
shot 02_modules
grep -q "item \"[^\"]*sorted\"" "$out/modules.txt" ||
  fail "the Modules dialog does not list the program: $(grep item "$out/modules.txt")"
grep -q "item \"[^\"]*libc.so.6\"" "$out/modules.txt" ||
  fail "the Modules dialog does not list the C library ($libc): $(grep item "$out/modules.txt")"
grep -q "item \"[^\"]*ld-linux.so.2\"" "$out/modules.txt" ||
  fail "the Modules dialog does not list the dynamic linker: $(grep item "$out/modules.txt")"
no_box "the Modules dialog"
keys_to "$modules" "the dialog Modules"
xdotool key Escape
await 100 unlisted "Modules" || fail "Escape left the dialog Modules open"

keys_to "$session" "the session window at the end"
xdotool keydown alt key f keyup alt
await 50 menu_open || fail "Alt+F opened no pull-down in the session window"
xdotool key x
program_ends "File > Exit"
await 100 no_emulator "$program" || fail "the program outlived dbgui"
