# The start the end-to-end scripts share, sourced with their arguments
# BIN_DIR WORK_DIR: `bin`, `work` (the run's own folder inside WORK_DIR,
# platform/testsupport/run_folder.sh) made current, and `fail`.
set -u
bin=$1
. "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../platform/testsupport/run_folder.sh"
run_folder "$2"
work=$run_dir
cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}
