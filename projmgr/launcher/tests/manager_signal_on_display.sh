#!/bin/sh
# The project manager ended by a signal while its Build runs, on a virtual X
# display: a C project of the delivered solution whose one source takes gcc
# a while; Ctrl+B starts the build in its console, and once the compiler
# runs the manager gets SIGTERM (then, started again, SIGINT and SIGHUP).
# Each time the build program, make and the compilers it ran are gone soon
# after (the process table is watched until they are, a generous bound
# failing the test), no partial object is left, the console tells how the
# build ended and closes on a key pressed in it, after the manager has gone.
# Screenshots of each step go to OUT.
# Usage: manager_signal_on_display.sh PHPREP OUT
set -u
phprep=$1
out=$2
. "$(dirname "$0")/../../../platform/win32/tests/presenter/display_steps.sh"
. "$(dirname "$0")/console_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
mkdir -p "$out/home" "$out/work/Src"
work=$out/work
src=$work/Src
log=$out/phprep.log
pid=
build="Build normal"
printf -- '-ProjectInfo\n+name=Long\n+type=drc.slx\n-BuildInfo\n+target=long\n+makefile=long.MAK\n-LocationInfo\n+defaultDir=%s\n+dirs=%s\n' \
  "$src" "$src" >"$work/long.PXP"
cp "$(dirname "$phprep")/../share/orx/solutions/drc.pxo" "$work/long.PXO"
python3 -c "
for i in range(20000):
    print('int f%d(int x){int s=0;for(int i=0;i<x;i++)s+=i*%d^(s>>3);return s;}' % (i, i))
print('int main(void){return f1(3);}')
" >"$src/long.c"

# The processes below the manager, with their names.
below() { for _p in $(descendants "$pid"); do echo "$_p $(ps -o comm= -p "$_p" 2>/dev/null)"; done; }
compiling() { below | grep -q ' cc1$'; }
manager_gone() { ! ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z'; }
console_tells_stop() { console "$build" | grep -q '^The build was stopped by SIGINT; '; }
console_waits() {
  console "$build" | grep -q '^The program ended with return code [0-9]*\. Press a key to close\.$'
}
# Whether every process of the list LIST (ids) has gone (a zombie counts as gone).
all_gone() {
  for _p in $1; do
    ps -o stat= -p "$_p" 2>/dev/null | grep -qv '^Z' && return 1
  done
  return 0
}

for signal in TERM INT HUP; do
  rm -f "$src"/long.o "$src"/long.o.d
  cd "$work"
  # Started as from a person's terminal: a script's background job starts with SIGINT
  # ignored, which the manager keeps ignoring as nohup'd and background programs do.
  env --default-signal=INT -u CONFIG_PATH HOME="$out/home" ORX_CONFIG_DIR="$out/home/config" \
    QT_QPA_PLATFORM=xcb ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-signal-on-display-$$" \
    "$phprep" long.PXP >"$log" 2>&1 &
  pid=$!
  main=$(window "Project - Long" 20) || fail "no window Project - Long"
  managed && xdotool windowactivate --sync "$main" 2>/dev/null
  xdotool windowfocus --sync "$main" key ctrl+b
  await 600 compiling || fail "the build started no compiler: $(below)"
  shot "$signal-1-building"
  building=$(below | awk '$2 ~ /^(qtrwbld1|make|gcc|cc1|as)$/ {print $1}' | tr '\n' ' ')
  echo "SIG$signal at $(date +%s.%N)"
  kill -"$signal" "$pid"
  await 100 manager_gone || fail "SIG$signal did not end the manager"
  await 100 all_gone "$building" ||
    fail "after SIG$signal these still run: $(for p in $building; do ps -o pid=,comm= -p "$p"; done)"
  echo "gone at $(date +%s.%N)"
  [ -e "$src/long.o" ] && fail "the build stopped by SIG$signal left a partial long.o"
  await 100 console_tells_stop ||
    fail "the console does not tell that the build was stopped: $(console "$build")"
  await 100 console_waits ||
    fail "the console does not tell its end after SIG$signal: $(console "$build")"
  shot "$signal-2-stopped"
  _console=$(xdotool search --name "^$build\$" | tail -1)
  managed && xdotool windowactivate --sync "$_console" 2>/dev/null
  xdotool windowfocus --sync "$_console" key space
  await 50 unlisted "$build" || fail "after SIG$signal the console did not close on its key"
  shot "$signal-3-closed"
  wait "$pid" 2>/dev/null
done
echo "passed; screenshots in $run_place/last"
