#!/usr/bin/env bash
# ./build.sh        install what is missing, build everything, run the demonstration
# ./build.sh test   build, run the demonstration (its output in build/examples.log) and every
#                   test (build/ and the i386 tree build/i386/), and the fuzz shards under the
#                   sanitizers (build-fuzz-asan/)
# ./build.sh asan   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
# ./build.sh fuzz   every fuzz target on a fresh seed under the sanitizers (FUZZ_RUNS runs
#                   each, 2,000; FUZZ_TARGETS a list separated by commas, all)
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-all}
root=$PWD
jobs=${ORX_JOBS:-$(nproc)} # ORX_JOBS: fewer on a shared machine

install_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z $pkg || $pkg == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < tools/setup/debian-packages.txt
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
  ensure_locales
}

ensure_locales() {
  local want=("en_US.ISO-8859-1 ISO-8859-1" "de_DE.ISO-8859-1 ISO-8859-1" "en_US.UTF-8 UTF-8"
    "de_DE.UTF-8 UTF-8" "cs_CZ.UTF-8 UTF-8")
  local have
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
  local changed=0
  for entry in "${want[@]}"; do
    local name=${entry%% *}
    local norm
    norm=$(echo "$name" | tr 'A-Z' 'a-z' | tr -d '-')
    if ! grep -qx "$norm" <<<"$have"; then
      local sudo=""
      [[ $(id -u) -ne 0 ]] && sudo=sudo
      grep -qx "$entry" /etc/locale.gen 2>/dev/null || echo "$entry" | $sudo tee -a /etc/locale.gen >/dev/null
      changed=1
    fi
  done
  if ((changed)); then
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo locale-gen >/dev/null
  fi
}

# Wall and CPU seconds of each phase go to BUILD_DIR/budget.txt (tools/ci-budget.md).
phase() { # phase BUILD_DIR NAME COMMAND...
  local dir=$1 name=$2 rc=0 t0 t1 tmp
  shift 2
  tmp=$(mktemp)
  t0=$(date +%s.%N)
  # The command runs in a subshell whose only children are its own: what this shell reaps
  # meanwhile (the fuzz tree's build, a background job) is not counted. `times` is a builtin
  # there; its last line is the children's user and system time.
  ("$@" && rc=0 || rc=$?; times >"$tmp"; exit $rc) || rc=$?
  t1=$(date +%s.%N)
  mkdir -p "$dir"
  awk -v n="$name" -v t0="$t0" -v t1="$t1" \
    'END { split($1, u, /[ms]/); split($2, s, /[ms]/)
           printf "%s %.0f %.0f\n", n, t1 - t0, u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$tmp" >>"$dir/budget.txt"
  rm -f "$tmp"
  return $rc
}

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
# ORX_LINE_TABLES=1 (.ci/run): the main tree's product with line tables only as debug
# information, the same code for less compile time (tools/ci-budget.md); otherwise the full.
line_tables=OFF
[[ ${ORX_LINE_TABLES:-0} == 1 ]] && line_tables=ON

configure_and_build() {
  local dir=$1
  shift
  rm -f "$dir/budget.txt"
  phase "$dir" configure configure "$dir" "$@"
  phase "$dir" build cmake --build "$dir" -j "$jobs"
}

# The test run's own temporary folder and name (tools/ci/left_behind.py): every test's
# TMPDIR is below the one and its named-object namespace begins with the other, so that what
# the run leaves is found whatever else the machine runs, another run beside it too.
run_env=()
start_run() {
  run_folder=$(mktemp -d "${TMPDIR:-/tmp}/orx-run-XXXXXX")
  run_name=$(basename "$run_folder")
  # Open to others, as the temporary folder is: a test may run a program as another user.
  chmod 755 "$run_folder"
  mkdir -m 1777 "$run_folder/tmp"
  run_env=(TMPDIR="$run_folder/tmp" ORX_TEST_RUN="$run_name")
  /usr/bin/python3 tools/ci/left_behind.py start "$run_folder"
}
# Lists what the run left in its TMPDIR, /dev/shm and /tmp, and fails when it left anything.
end_run() {
  local rc=0
  /usr/bin/python3 tools/ci/left_behind.py check "$run_folder" || rc=1
  rm -rf "$run_folder"
  return $rc
}

run_tests() {
  local dir=$1
  # On a new build folder CTest knows no test's cost: start from the recorded
  # ones, so the longest tests start first.
  local costs=$dir/Testing/Temporary/CTestCostData.txt
  if [[ ! -f $costs && -f tools/ci/test-costs.txt ]]; then
    mkdir -p "$(dirname "$costs")"
    cp tools/ci/test-costs.txt "$costs"
  fi
  # Two tests more than cores: some wait (locks with timeouts, displays, child
  # programs, the disk), and their cores would be idle (tools/ci-budget.md).
  local rc=0
  phase "$dir" test env "${run_env[@]}" ctest --test-dir "$dir" -j "$((jobs + 2))" \
    --output-on-failure --timeout 600 --output-junit Testing/ctest-junit.xml || rc=$?
  list_skipped "$dir"
  return $rc
}

# The tests a run skipped, each with its reason (CTest names them only).
list_skipped() {
  /usr/bin/python3 tools/ci/skipped.py "$1/Testing/ctest-junit.xml" || true
}

# The second tree: what compiled i386 programs link with (the run time and
# the helper routines), built with -m32 and tested under qemu-i386.
# The bundled examples, as ./build.sh runs them for the README's first command; in the test run
# their output goes to build/examples.log, and its end is shown when a step fails.
run_examples() {
  local log=$root/build/examples.log
  # The examples' programs in the run's namespace.
  if ! env "${run_env[@]}" ORX_OBJECT_NAMESPACE="$run_name" examples/run "$root/build" \
    >"$log" 2>&1; then
    echo "examples/run failed; the end of its output ($log):"
    tail -n 30 "$log"
    return 1
  fi
}

i386_tree=build/i386
configure_i386() { # [HOST_BUILD_DIR]: the tree whose tools it builds with (build)
  configure_and_build "$i386_tree" --toolchain "$root/cmake/i386-toolchain.cmake" \
    -DORX_HOST_BIN_DIR="$root/${1:-build}/bin"
}

# The third tree: the fuzz targets of every family and the libraries they drive, with
# AddressSanitizer and UndefinedBehaviorSanitizer, and their fuzz tests alone
# (tools/ci-budget.md says what it costs).
fuzz_asan_tree=build-fuzz-asan
# The preprocessors' tests need the run time's test libraries configured (not built), the
# engine's the object-model evaluator's.
fuzz_asan_folders="tools/fuzz;sort;tools/vlqnsort;converters/zrccnv;converters/imgconv;\
converters/orxpcnv;platform/dbgtwin;editor-parser;tools/lsdrive;preproc;tools/ppdrive;tools/lrgen;\
pliruntime;codegen;debugger/eval-cxx;tools/cxxpp;tools/cxxeval;tools/cxxparse;tools/cxxnames;\
projmgr;debugger/engine;debugger/eval-tov;tools/pefix;tools/symdump"
sanitizer_env=(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  "LSAN_OPTIONS=suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0")
fuzz_asan_build() {
  local dir=$fuzz_asan_tree targets
  # The programs at -O1 with line tables only, as the sanitizers want them, a third less to
  # compile; no test program replaces an archive member here, so the archives batch theirs.
  phase "$dir" configure configure "$dir" -DORX_SANITIZE=ON "-DORX_ONLY=$fuzz_asan_folders" \
    -DORX_ARCHIVE_UNITY=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  targets=$(cmake --build "$dir" --target help | sed -n 's/^\(fuzz_[a-z0-9_]*_tests\):.*/\1/p')
  # shellcheck disable=SC2086 # one word a target
  phase "$dir" build cmake --build "$dir" -j "$jobs" --target $targets
}
fuzz_asan_test() {
  local dir=$fuzz_asan_tree rc=0
  # A case the sanitizers do not end in time is run again by the plain build's programs.
  phase "$dir" test env "${sanitizer_env[@]}" "${run_env[@]}" FUZZ_PLAIN_BIN="$root/build/bin" \
    ctest --test-dir "$dir" -R '^Fuzz/' \
    -j "$((jobs + 2))" --output-on-failure --timeout 600 --output-junit Testing/ctest-junit.xml ||
    rc=$?
  list_skipped "$dir"
  return $rc
}
# Fresh fuzz seeds, apart from CI's fixed mutations: FUZZ_RUNS runs (2,000) of each target of
# FUZZ_TARGETS (all), drawn seeds printed, under the sanitizers (tools/fuzz/README.md).
fuzz_fresh() {
  fuzz_asan_build
  local plain=()
  [[ -x build/bin/ppdrive ]] && plain=(--plain-bin build/bin)
  env "${sanitizer_env[@]}" /usr/bin/python3 tools/fuzz/fuzz.py fresh "${FUZZ_TARGETS:-all}" \
    --bin "$fuzz_asan_tree/bin" --plugin "$fuzz_asan_tree/tools/ppdrive/tests/pptest.so" --slow \
    "${plain[@]}" \
    --runs "${FUZZ_RUNS:-2000}" --jobs "$jobs"
}

case $mode in
  all)
    install_packages
    configure_and_build build -DORX_LINE_TABLES_ONLY=$line_tables
    configure_i386
    examples/run "$root/build"
    ;;
  test)
    install_packages
    configure_and_build build -DORX_LINE_TABLES_ONLY=$line_tables
    configure_i386
    start_run
    phase build examples run_examples
    # The fuzz tree builds beside the tests, its compiles taking the time the tests leave
    # the cores idle (tests that wait on displays, child programs, the disk); in a process
    # group of its own, ended with this script. Its tests run once the others have, and
    # every tree's tests run whatever another's gave.
    mkdir -p "$fuzz_asan_tree"
    fuzz_log=$root/$fuzz_asan_tree/build.log
    rm -f "$fuzz_asan_tree/budget.txt"
    set -m
    fuzz_asan_build >"$fuzz_log" 2>&1 &
    fuzz_build=$!
    set +m
    trap 'kill -TERM -- "-$fuzz_build" 2>/dev/null || true' EXIT
    rc=0
    run_tests build || rc=1
    run_tests "$i386_tree" || rc=1
    if ! wait "$fuzz_build"; then
      echo "The fuzz tree did not build; the end of $fuzz_log:"
      tail -n 40 "$fuzz_log"
      end_run || true
      exit 1
    fi
    trap - EXIT
    fuzz_asan_test || rc=1
    end_run || rc=1
    exit $rc
    ;;
  fuzz)
    install_packages
    fuzz_fresh
    ;;
  asan)
    install_packages
    configure_and_build build-asan -DORX_SANITIZE=ON
    # The debugger's road tests link their i386 programs with this tree.
    configure_i386 build-asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS=suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0 run_tests build-asan
    ;;
  *)
    echo "usage: $0 [test|asan|fuzz]" >&2
    exit 2
    ;;
esac
