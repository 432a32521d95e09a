#!/bin/sh
# Runs a test program on a virtual X display with Qt's xcb platform.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (Debian package xvfb)"
  exit 77
fi
# The display the test main keeps: any other is left for a headless run.
exec xvfb-run -a sh -c 'ORX_TEST_DISPLAY=$DISPLAY QT_QPA_PLATFORM=xcb ORX_PRESENTER_REQUIRED=1 exec "$@"' \
  sh "$@"
