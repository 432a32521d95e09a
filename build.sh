#!/usr/bin/env bash
# ./build.sh        install what is missing, build everything, run the demonstration
# ./build.sh test   build and run every test
# ./build.sh asan   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-all}
root=$PWD
jobs=$(nproc)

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
  local want=("en_US.ISO-8859-1 ISO-8859-1" "de_DE.ISO-8859-1 ISO-8859-1" "en_US.UTF-8 UTF-8")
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

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  local dir=$1
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

case $mode in
  all)
    install_packages
    configure_and_build build
    examples/run "$root/build"
    ;;
  test)
    install_packages
    configure_and_build build
    run_tests build
    ;;
  asan)
    install_packages
    configure_and_build build-asan -DORX_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  *)
    echo "usage: $0 [test|asan]" >&2
    exit 2
    ;;
esac
