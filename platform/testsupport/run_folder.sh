# The run's own work folder for the shell tests, sourced by them (POSIX sh).
# `run_folder PLACE` makes a fresh folder inside PLACE, the test's fixed
# place in the build folder, and sets run_dir to it: two runs of one test,
# or two ctest runs in one build folder, never share a folder. When the run
# ends with status 0 its folder becomes PLACE/last (the one before removed),
# where a person looks at the latest run's files; a failed run keeps its own
# and names it. The caller's EXIT trap, when it needs one, ends with
# `run_folder_end STATUS`.
run_folder() {
  mkdir -p "$1" && run_dir=$(mktemp -d "$1/run-XXXXXX") || {
    echo "FAILED: no folder of its own in $1"
    exit 1
  }
  run_place=$1
  trap 'run_folder_end $?' EXIT
}

run_folder_end() {
  trap - EXIT
  if [ "$1" -eq 0 ]; then
    # Another run may put its own there meanwhile: a rename that finds one
    # leaves this run's folder to be removed.
    _old=$(mktemp -d "$run_place/old-XXXXXX")
    mv -T "$run_place/last" "$_old/last" 2>/dev/null
    mv -T "$run_dir" "$run_place/last" 2>/dev/null || rm -rf "$run_dir"
    rm -rf "$_old"
  else
    echo "The files of this run are in $run_dir"
  fi
  exit "$1"
}
