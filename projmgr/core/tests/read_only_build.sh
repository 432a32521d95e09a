#!/bin/sh
# The build program on the example C project as a user without privileges
# (nobody), where read-only folders are read-only:
#  1. the project and its sources in a read-only folder, its work folder
#     elsewhere and the Compile action's target there: it builds, the
#     program runs, and nothing in the project's folder changes;
#  2. the sources' folder read-only and the makefile to be written there:
#     the message names the folder and the reason, and the build fails;
#  3. a build that changes no option (nothing to do, or one source
#     changed) leaves the options file as it was, its bytes and its time
#     stamp.
# Run as root (setpriv changes the user); exits 77 (skipped) otherwise.
# Usage: read_only_build.sh BINDIR EXAMPLE
set -u
bin=$1
example=$2
if [ "$(id -u)" != 0 ]; then
  echo "skipped: setpriv needs root to become nobody"
  exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
# build PROJECT_FOLDER HOME: the build program run there as nobody.
build() {
  (cd "$1" && as_nobody env HOME="$2" ORX_CONFIG_DIR="$2" CONFIG_PATH="$1/Config" \
    TMPDIR="$2" ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-read-only-build-$$" \
    "$bin/qtrwbld1" /project hello.pxp /make "make -f %makefile%")
}
listing() { (cd "$1" && find . -exec stat -c '%n %s %Y %a' {} + | sort); }

# 1. Everything of the project read-only; outputs in the work folder.
proj="$root/Read Only/Hello World"
work="$root/Work Folder"
mkdir -p "$root/Read Only" "$work"
cp -r "$example" "$proj"
sed -i -e "s|^+defaultDir=.*|+defaultDir=$work|" -e "s|@SRC@|$proj/Src|" "$proj/hello.pxp"
sed -i 's|^+parm=-c %f -o "%q%n.o"$|+parm=-c %f -o "%n.o"\n+target=%n.o|' "$proj/Config/demo.slx"
grep -qx '+target=%n.o' "$proj/Config/demo.slx" || fail "the example's Compile form changed"
chown nobody:nogroup "$work"
chmod -R a+rX,a-w "$root/Read Only"
before=$(listing "$proj")
out=$(build "$proj" "$work" 2>&1)
status=$?
[ $status -eq 0 ] || fail "the build in a read-only folder ended with $status: $out"
echo "$out" | grep -qx "The build ended successfully." || fail "no success line: $out"
[ "$(as_nobody "$work/hello" 2>&1)" = "hello, world" ] || fail "the program in $work did not run"
[ -f "$work/main.o" ] && [ -f "$work/greet.o" ] || fail "the objects are not in $work"
[ "$(listing "$proj")" = "$before" ] || fail "the build changed the read-only project folder"
# Built again: nothing to do, nothing changes.
again=$(build "$proj" "$work" 2>&1)
echo "$again" | grep -q "^make: Nothing to be done" || fail "the second build was not a no-op: $again"

# 2. The sources' folder read-only, the makefile to go there.
proj2="$root/Sources Read Only/Hello World"
mkdir -p "$root/Sources Read Only"
cp -r "$example" "$proj2"
sed -i "s|@SRC@|$proj2/Src|" "$proj2/hello.pxp"
chmod -R a+rX "$root/Sources Read Only"
chown -R nobody:nogroup "$proj2"
chmod a-w "$proj2/Src"
out=$(build "$proj2" "$proj2" 2>&1)
status=$?
[ $status -ne 0 ] || fail "the build with read-only sources succeeded: $out"
reason=$(python3 -c 'import errno, os; print(os.strerror(errno.EACCES))')
echo "$out" | grep -qxF "The file hello.mak of project Hello could not be written in $proj2/Src: $reason." ||
  fail "the message does not name the folder and the reason: $out"
echo "$out" | grep -q 'ZZ[0-9]' && fail "the message names a scratch file: $out"

# 3. The options file after builds that change no option.
proj3="$root/Options/Hello World"
mkdir -p "$root/Options"
cp -r "$example" "$proj3"
sed -i "s|@SRC@|$proj3/Src|" "$proj3/hello.pxp"
chmod -R a+rX "$root/Options"
chown -R nobody:nogroup "$proj3"
build "$proj3" "$proj3" >/dev/null 2>&1 || fail "the first build in $proj3 failed"
# The second build keeps the objects the first made as files of the project.
build "$proj3" "$proj3" >/dev/null 2>&1 || fail "the second build in $proj3 failed"
cp -p "$proj3/hello.PXO" "$root/options-before"
stamp=$(stat -c %y "$proj3/hello.PXO")
sleep 1.1
build "$proj3" "$proj3" >/dev/null 2>&1 || fail "the no-op build in $proj3 failed"
touch "$proj3/Src/main.c"
build "$proj3" "$proj3" >/dev/null 2>&1 || fail "the build after main.c changed failed"
cmp -s "$proj3/hello.PXO" "$root/options-before" || fail "the options file's text changed"
[ "$(stat -c %y "$proj3/hello.PXO")" = "$stamp" ] || fail "the options file was written again"

[ $failed -eq 0 ] && echo passed
exit $failed
