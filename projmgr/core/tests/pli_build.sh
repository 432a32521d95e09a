#!/bin/sh
# A project of the delivered PL/I solution with a PL/I source and a C source,
# built by the build program on a system without the PL/I compiler: the C
# source is compiled, and the build ends with errors (a return code not 0)
# after one message that names the missing compiler and its action.
# Usage: pli_build.sh BINDIR SOLUTIONS
set -u
bin=$(cd "$1" && pwd)
solutions=$(cd "$2" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
command -v pli >/dev/null 2>&1 && { echo "a program pli is on PATH: $(command -v pli)"; exit 1; }
mkdir -p "$root/Sums"
cp "$solutions/drpli.pxo" "$root/sums.PXO"
printf -- '-ProjectInfo\n+name=Sums\n+type=drpli.slx\n-BuildInfo\n+target=sums\n+makefile=sums.MAK\n-LocationInfo\n+defaultDir=%s\n+dirs=%s\n' \
  "$root/Sums" "$root/Sums" >"$root/sums.PXP"
printf "SUMS: PROC OPTIONS(MAIN);\n  PUT LIST(ADD(1, 2));\nEND;\n" >"$root/Sums/sums.pli"
printf 'int add(int a, int b) { return a + b; }\n' >"$root/Sums/add.c"
out=$(cd "$root" && ORX_CONFIG_DIR="$root" ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-pli-build-$$" \
  "$bin/qtrwbld1" /project sums.PXP /toolName "Build normal" 2>&1)
rc=$?
[ $rc -ne 0 ] || fail "the build without a PL/I compiler ended with 0: $out"
[ -f "$root/Sums/add.o" ] || fail "the C source was not compiled: $out"
said="The program pli of the action Compile PL/I is not on this system: what it makes is not built."
[ "$(echo "$out" | grep -cxF "$said")" = 1 ] || fail "the build did not name the missing compiler once: $out"
echo "$out" | grep -qxF "The build ended with errors." || fail "no end with errors: $out"
[ $failed -eq 0 ] && echo passed
exit $failed
