#!/bin/sh
# A project of the delivered C solution built by the build program with GNU
# make while its files go, as a person removes them with rm and mv: a header
# removed with the #include that read it, a source removed with the call of
# its function, a source renamed (its function defined once, in the new
# object), a source removed whose function nothing calls, and a header list
# written by an older build (without -MP) naming a header removed since.
# Each next build ends with 0, the program runs, and nm of the program
# judges what is linked: the removed sources' functions are not, and their
# objects and lists are gone with them; a prebuilt object of no source stays
# linked. Through every build the options file, rewritten shorter as the
# lists of files shrink, holds each section and each field once and nothing
# behind its end byte, also when it came with older records there.
# Usage: removed_files_build.sh BINDIR SOLUTIONS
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
src=$root/Src
mkdir -p "$src"
# As a rewrite that was not cut left it: older records behind the end byte.
{
  cat "$solutions/drc.pxo"
  printf '\032/main.o" \r\n+date=739984\r\n+time=43603\r\n\032'
} >"$root/calc.PXO"
printf -- '-ProjectInfo\n+name=Calc\n+type=drc.slx\n-BuildInfo\n+target=calc\n+makefile=calc.MAK\n-LocationInfo\n+defaultDir=%s\n+dirs=%s\n' \
  "$src" "$src" >"$root/calc.PXP"

# A build; its output in $out, its status returned.
build() {
  out=$(cd "$root" && env -u CONFIG_PATH ORX_CONFIG_DIR="$root" \
    ORX_OBJECT_NAMESPACE="${ORX_OBJECT_NAMESPACE:-orx}-removed-$$" \
    "$bin/qtrwbld1" /project calc.PXP /toolName "Build normal" 2>&1)
}
# The functions nm finds defined in the program, on one line.
defined() { nm "$src/calc" | awk '$2 == "T" && $3 !~ /^_/ {print $3}' | sort | tr '\n' ' '; }
# What is wrong with the options file: a section or a section's field more
# than once, or bytes behind the end byte.
options_fault() {
  python3 - "$root/calc.PXO" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
end = data.find(b"\x1a")
if end != len(data) - 1:
    print("bytes behind its end byte:", data[end:])
sections, fields = set(), set()
for line in data[:end].decode("latin-1").split("\r\n"):
    if line.startswith("-"):
        if line in sections:
            print("section twice:", line)
        sections.add(line)
        fields = set()
    elif line.startswith("+"):
        key = line.split("=", 1)[0]
        if key in fields:
            print("field twice:", line)
        fields.add(key)
EOF
}
# A step: STEP named, its build ends with 0, the program ends with CODE and
# defines the functions FUNCTIONS.
step() {
  name=$1 code=$2 functions=$3
  build || { fail "$name: the build ended with $?: $out"; return 1; }
  fault=$(options_fault)
  [ -z "$fault" ] || fail "$name: the options file: $fault"
  "$src/calc"
  got=$?
  [ "$got" = "$code" ] || fail "$name: the program ended with $got, not $code"
  [ "$(defined)" = "$functions" ] || fail "$name: the program defines '$(defined)', not '$functions'"
  # Make judges by time: what the next step changes is newer than what this one made.
  for file in "$src"/*; do touch -d "-1 minute" "$file"; done
}

printf '#define A 1\n' >"$src/extra.h"
printf '#include "extra.h"\nint twice(int);\nint gone(void);\nint main(void) { return twice(A) + gone() - 3; }\n' >"$src/main.c"
printf 'int twice(int x) { return 2 * x; }\n' >"$src/util.c"
printf 'int gone(void) { return 1; }\n' >"$src/gone.c"
printf 'int unused(void) { return 9; }\n' >"$src/spare.c"
step "first build" 0 "gone main twice unused "

printf 'int twice(int);\nint gone(void);\nint main(void) { return twice(1) + gone() - 3; }\n' >"$src/main.c"
rm "$src/extra.h"
step "extra.h removed with its #include" 0 "gone main twice unused "

printf 'int twice(int);\nint main(void) { return twice(1) - 2; }\n' >"$src/main.c"
rm "$src/gone.c"
step "gone.c removed with its call" 0 "main twice unused "
for file in gone.o gone.o.d; do
  [ -e "$src/$file" ] && fail "the object of the removed gone.c stays: $file"
done

mv "$src/util.c" "$src/helpers.c"
step "util.c renamed helpers.c" 0 "main twice unused "
[ -e "$src/helpers.o" ] || fail "the renamed source was not compiled: $(ls "$src")"
[ -e "$src/util.o" ] && fail "the object of the renamed util.c stays"

# Nothing calls unused(): only the link's list of objects tells that it went.
rm "$src/spare.c"
step "spare.c removed, nothing calling it" 0 "main twice "

# A header list of an older build, without -MP, naming a header gone since.
printf 'int twice(int);\nint main(void) { return twice(1) - 2; }\n' >"$src/main.c"
printf '%s/main.o: main.c old.h\n' "$src" >"$src/main.o.d"
touch "$src/main.c"
step "an older list naming a removed header" 0 "main twice "

# An object of no source of the project, put there by hand, is linked.
printf 'int prebuilt(void) { return 0; }\n' >"$root/prebuilt.c"
gcc -c "$root/prebuilt.c" -o "$src/prebuilt.o"
step "a prebuilt object" 0 "main prebuilt twice "
step "the prebuilt object again" 0 "main prebuilt twice "

exit $failed
