#!/usr/bin/env bash
# A clone with nothing beside it configures and has a complete build graph, and
# the tests that need an outside archive are reported skipped, naming it.
# clone_alone.sh SOURCE_DIR
set -euo pipefail
src=$1
if ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "Skipped: $src is not a git checkout, so there is no clone to make"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/clone-alone.XXXXXX")
trap 'rm -rf "$work"' EXIT
clone=$work/clone
mkdir "$clone"
# What a clone holds, with the checkout's uncommitted changes: every file git
# tracks or would track, nothing it ignores.
git -C "$src" ls-files -z --cached --others --exclude-standard |
  tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$clone"
if [[ -e $work/shared ]]; then
  echo "FAIL: $work/shared exists beside the clone"
  exit 1
fi

fail=0
# No re-run rule, so that a dry run walks the whole graph instead of stopping
# at the glob check.
if ! cmake -S "$clone" -B "$clone/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_SUPPRESS_REGENERATION=ON >"$work/configure.log" 2>&1; then
  echo "FAIL: the clone alone does not configure:"
  tail -20 "$work/configure.log"
  exit 1
fi
if ! ninja -C "$clone/build" -n >"$work/dry-run.log" 2>&1; then
  echo "FAIL: the clone's build needs something it cannot make:"
  grep -v "^\[" "$work/dry-run.log" | tail -5
  fail=1
fi

# Every test whose archive lies outside the clone is skipped and names it.
ctest --test-dir "$clone/build" -V -R '^dbgdiff\.(minigzip_|tinycc_|tinyxml2_|xmltest)' >"$work/ctest.log" 2>&1 || true
for test in dbgdiff.minigzip_compress dbgdiff.minigzip_decompress dbgdiff.minigzip_session \
  dbgdiff.minigzip_O2 dbgdiff.minigzip_O1 dbgdiff.tinycc_compile dbgdiff.tinycc_session \
  dbgdiff.tinycc_O2 dbgdiff.tinyxml2_session dbgdiff.xmltest; do
  if ! grep -Eq "Test +#[0-9]+: $test [.]+[*]+Skipped" "$work/ctest.log"; then
    echo "FAIL: $test is not reported skipped in the clone alone"
    fail=1
  fi
done
for archive in zlib-src.tar.gz tinycc-src.tar.gz tinyxml2-src.tar.gz; do
  if ! grep -q "Skipped: the archive .*/shared/corpus/$archive is missing" "$work/ctest.log"; then
    echo "FAIL: the skipped tests do not name the missing archive $archive"
    fail=1
  fi
done
if ((fail)); then
  sed -n '1,60p' "$work/ctest.log"
  exit 1
fi
echo "The clone alone configures, its build graph is whole, and the archive tests are skipped."
