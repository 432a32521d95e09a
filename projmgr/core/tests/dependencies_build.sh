#!/bin/sh
# A project of three C sources and two headers built with the delivered C
# solution by the build program, its compiler gcc, g++, cc, c++, clang and
# gcc named by its path in turn: the second build has nothing to do, and a
# header touched makes again exactly the objects of the sources that
# include it (clang writes its list of headers after the object: the list
# is read, the object is not made again for it). A compiler that lists no
# headers (one by the name of a script) is named once in each build.
# Usage: dependencies_build.sh BINDIR SOLUTIONS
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

# The objects a build's output says it compiled, sorted, on one line.
compiled() {
  echo "$1" | sed -n 's/^[^ ]* -g -c \.\/\([a-z]*\)\.c .*/\1/p' | sort | tr '\n' ' '
}

# The sources, headers, objects and program of DIR a minute old, so that a
# file touched now is newer than what a build made (the makefile keeps its
# time: the build would take it for one changed by hand).
age() {
  for file in "$1"/Src/*.c "$1"/Src/*.h "$1"/Src/*.o "$1"/Src/*.o.d "$1/Src/calc"; do
    [ -e "$file" ] && touch -d "-1 minute" "$file"
  done
}

# A project in folder DIR whose compile and link actions run COMPILER.
project() {
  dir=$1 compiler=$2
  mkdir -p "$dir/Config" "$dir/Src"
  sed "s#^+program=gcc\$#+program=$compiler#" "$solutions/drc.slx" >"$dir/Config/drc.slx"
  cp "$solutions/drc.pxo" "$dir/calc.PXO"
  printf -- '-ProjectInfo\n+name=Calc\n+type=drc.slx\n-BuildInfo\n+target=calc\n+makefile=calc.MAK\n-LocationInfo\n+defaultDir=%s\n+dirs=%s\n' \
    "$dir/Src" "$dir/Src" >"$dir/calc.PXP"
  printf '#define A 1\n' >"$dir/Src/a.h"
  printf '#define B 2\n' >"$dir/Src/b.h"
  printf '#include "a.h"\nint f(void);\nint g(void);\nint main(void) { return f() + g() - A - 4; }\n' \
    >"$dir/Src/main.c"
  printf '#include "b.h"\nint f(void) { return B; }\n' >"$dir/Src/f.c"
  printf '#include "a.h"\n#include "b.h"\nint g(void) { return A + B; }\n' >"$dir/Src/g.c"
}

build() {
  (cd "$1" && ORX_CONFIG_DIR="$1" CONFIG_PATH="$1/Config" \
    ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-dependencies-$$" \
    "$bin/qtrwbld1" /project calc.PXP /toolName "Build normal")
}

# The builds of the project in DIR with COMPILER; the first fault ends them.
builds() {
  dir=$1 compiler=$2
  project "$dir" "$compiler"
  out=$(build "$dir" 2>&1) || { fail "$compiler: the build ended with $?: $out"; return; }
  [ "$(compiled "$out")" = "f g main " ] ||
    { fail "$compiler: the first build compiled $(compiled "$out"): $out"; return; }
  "$dir/Src/calc" || { fail "$compiler: the program does not end with 0"; return; }
  out=$(build "$dir" 2>&1) || { fail "$compiler: the second build ended with $?: $out"; return; }
  echo "$out" | grep -qx "make: Nothing to be done for 'all'." ||
    { fail "$compiler: the second build had something to do: $out"; return; }
  age "$dir"
  touch "$dir/Src/a.h"
  out=$(build "$dir" 2>&1) || { fail "$compiler: the build after a.h ended with $?: $out"; return; }
  [ "$(compiled "$out")" = "g main " ] ||
    { fail "$compiler: a.h touched compiled $(compiled "$out"): $out"; return; }
  age "$dir"
  touch "$dir/Src/b.h"
  out=$(build "$dir" 2>&1) || { fail "$compiler: the build after b.h ended with $?: $out"; return; }
  [ "$(compiled "$out")" = "f g " ] ||
    { fail "$compiler: b.h touched compiled $(compiled "$out"): $out"; return; }
  # A list of headers gone: its object is made again, as nothing tells what it read.
  rm "$dir/Src/f.o.d"
  out=$(build "$dir" 2>&1) || { fail "$compiler: the build without f.o.d ended with $?: $out"; return; }
  [ "$(compiled "$out")" = "f " ] ||
    { fail "$compiler: f.o.d gone compiled $(compiled "$out"): $out"; return; }
}

for compiler in gcc g++ cc c++ clang "$(readlink -f "$(command -v gcc)")"; do
  builds "$root/$(basename "$compiler")" "$compiler"
done

# A compiler whose name tells nothing of its headers.
dir="$root/mycc"
mkdir -p "$root/bin"
printf '#!/bin/sh\nexec gcc "$@"\n' >"$root/bin/mycc"
chmod +x "$root/bin/mycc"
project "$dir" "$root/bin/mycc"
said="The compiler mycc lists no headers it reads: a changed header does not make again what includes it."
out=$(build "$dir" 2>&1) || fail "mycc: the build ended with $?: $out"
[ "$(echo "$out" | grep -cxF "$said")" = 1 ] || fail "mycc: the first build did not say once that mycc lists no headers: $out"
out=$(build "$dir" 2>&1) || fail "mycc: the second build ended with $?: $out"
[ "$(echo "$out" | grep -cxF "$said")" = 1 ] || fail "mycc: the second build did not say it once: $out"
echo "$out" | grep -qx "make: Nothing to be done for 'all'." || fail "mycc: the second build had something to do: $out"
[ $failed -eq 0 ] && echo passed
exit $failed
