#!/bin/sh
# An owned window on a virtual X display follows a new owner: its screen
# window is transient for the new owner's, whether the owner changes while it
# is shown or while it is hidden and shown again at once; under a window
# manager it then stays above the new owner when that is raised, and no more
# above the old one; given none, it stays above neither. Screenshots of each
# step in OUTDIR.
# Usage: owner_on_display.sh OWNER_DRIVER OUTDIR
set -u
driver=$1
out=$2
. "$(dirname "$0")/display_steps.sh"
on_xvfb "$0" "$@"

own_out_folder
log=$out/driver.log
rm -f "$out/commands"
mkfifo "$out/commands"
"$driver" <"$out/commands" >"$log" 2>&1 &
pid=$!
exec 3>"$out/commands"
said ready || fail "the driver did not show its windows"
one=$(window "Owner One") || fail "no window Owner One"
two=$(window "Owner Two") || fail "no window Owner Two"
owned=$(window "Owned Window") || fail "no window Owned Window"

# The owned window's screen window as shown now: hidden and shown again, it
# may be made again.
owned_now() { xdotool search --onlyvisible --name '^Owned Window$' 2>/dev/null | head -1; }
owned_transient_for() {
  owned=$(owned_now)
  [ -n "$owned" ] || return 1
  if [ "$1" = none ]; then
    [ -z "$(transient_for "$owned")" ]
  else
    is_transient_for "$owned" "$1"
  fi
}

# Window ID in hexadecimal, as xprop gives it ("none" as it is).
hex() { [ "$1" = none ] && echo none || printf '0x%x' "$1"; }
# Whether window A is stacked above window B by the window manager.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr , '\n' |
    awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" '
      $1 == a {at_a = NR} $1 == b {at_b = NR} END {exit !(at_a && at_b && at_a > at_b)}'
}
# Raises window ID as a person does (under a window manager: activates it)
# and waits until the manager has it above OTHER.
raise_over() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  await 50 above "$1" "$2"
}
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG'; }
# The owned window is transient for OWNER (an id, or "none"), a dialog for
# an owner and a plain window for none; under the window manager it comes
# above its owner raised and stays below the other window raised. NAME: the
# step, for messages and screenshots.
check_owner() {
  _owner=$1 _other=$2 _name=$3
  await 50 owned_transient_for "$_owner" ||
    fail "$_name: the owned window is transient for '$(transient_for "$owned")', not $(hex "$_owner")"
  if [ "$_owner" = none ]; then
    is_dialog "$owned" && fail "$_name: the owned window is still a dialog without an owner"
  else
    _why=$(is_plain_dialog "$owned") || fail "$_name: the owned window is no dialog: $_why"
  fi
  managed || {
    shot "$_name"
    return 0
  }
  if [ "$_owner" = none ]; then
    raise_over "$one" "$owned" || fail "$_name: Owner One raised stays below the owned window"
    raise_over "$two" "$owned" || fail "$_name: Owner Two raised stays below the owned window"
    shot "$_name"
    return 0
  fi
  raise_over "$_other" "$owned" ||
    fail "$_name: the owned window stays above $(hex "$_other"), not its owner"
  shot "$_name-other-raised"
  # Raised, the owner brings its owned window with it, above them both.
  xdotool windowactivate --sync "$_owner" 2>/dev/null
  await 50 above "$owned" "$_owner" && await 50 above "$owned" "$_other" ||
    fail "$_name: the owned window stays below its owner raised"
  shot "$_name"
}
# Gives the driver the line LINE and waits until it is done.
tell() {
  echo "$1" >&3
  said "$1 done" || fail "the driver did not do $1"
}

check_owner "$one" "$two" 01-owned-by-one
tell "owner two"
check_owner "$two" "$one" 02-shown-given-two
tell "again one"
check_owner "$one" "$two" 03-shown-again-given-one
tell "owner none"
check_owner none none 04-shown-given-none
tell "again two"
check_owner "$two" "$one" 05-shown-again-given-two

echo quit >&3
exec 3>&-
program_ends "quit"
echo "passed; screenshots in $run_place/last"
