# The start the end-to-end scripts share, sourced with their arguments
# BIN_DIR WORK_DIR: `bin`, a fresh `work` folder made current, and `fail`.
set -u
bin=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}
