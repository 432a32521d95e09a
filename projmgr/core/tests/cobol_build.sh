#!/bin/sh
# A COBOL project built by the build program with GnuCOBOL (cobc) and GNU
# make, in a folder with blanks, its source named with a blank, its
# actions in the form of the bundled example's solution ("%q%n.o" quoted):
# it builds and runs, builds again with nothing to do, and after the
# source changes compiles it again.
# Usage: cobol_build.sh BINDIR
set -u
bin=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
proj="$root/Cobol Work/Hello Project"
mkdir -p "$proj/Src" "$proj/Config"
cat >"$proj/Src/say hello.cbl" <<'COBOL'
       IDENTIFICATION DIVISION.
       PROGRAM-ID. SAYHELLO.
       PROCEDURE DIVISION.
           DISPLAY "hello from COBOL".
           STOP RUN.
COBOL
cat >"$proj/Config/cobol.slx" <<'SLX'
-Info
+name=COBOL solution
+version=1.0
-Types::COBOL
+mask=*.cbl
-Types::OBJ
+mask=*.o
-Types::EXE
+mask=*hello
-FileTools::Compile
+title=Compile
+program=cobc
+input=COBOL
+output=OBJ
+parm=-c -x %f -o "%q%n.o"
-FileTools::Link
+title=Link
+program=cobc
+input=OBJ
+output=EXE
+parm=-x -o %o %a %z
+target=%o
SLX
printf -- '-ProjectInfo\n+name=Cobol\n+type=cobol.slx\n-BuildInfo\n+target=hello\n+makefile=hello.mak\n-LocationInfo\n+defaultDir=%s\n+dirs=%s\n' \
  "$proj/Src" "$proj/Src" >"$proj/hello.pxp"
printf -- '-Project::Build normal\n+data=/action "Compile" /action "Link"\n' >"$proj/hello.PXO"
build() {
  (cd "$proj" && ORX_CONFIG_DIR="$proj" CONFIG_PATH="$proj/Config" \
    ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-cobol-build-$$" "$bin/qtrwbld1" /project hello.pxp /make "make -f %makefile%")
}
out=$(build 2>&1) || fail "the build ended with $?: $out"
echo "$out" | grep -qxF 'cobc -c -x "./say hello.cbl" -o "./say hello.o"' ||
  fail "no compile of say hello.cbl: $out"
[ -f "$proj/Src/say hello.o" ] || fail "no object say hello.o"
[ "$("$proj/Src/hello")" = "hello from COBOL" ] || fail "the program did not say hello"
out=$(build 2>&1) || fail "the second build ended with $?: $out"
echo "$out" | grep -q '^make: Nothing to be done' || fail "the second build was not a no-op: $out"
touch -d "+2 seconds" "$proj/Src/say hello.cbl"
out=$(build 2>&1) || fail "the build after the change ended with $?: $out"
[ "$(echo "$out" | grep -c '^cobc ')" = 2 ] || fail "not one compile and one link: $out"
[ $failed -eq 0 ] && echo passed
exit $failed
