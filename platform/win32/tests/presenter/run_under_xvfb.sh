#!/bin/sh
# Runs a test program on a virtual X display with Qt's xcb platform.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (Debian package xvfb)"
  exit 77
fi
exec xvfb-run -a env QT_QPA_PLATFORM=xcb ORX_PRESENTER_REQUIRED=1 "$@"
