#!/bin/sh
# Runs a test program on a virtual X display of its own with Qt's xcb platform.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed (Debian package xvfb)"
  exit 77
fi
exec sh "$(dirname "$0")/../../../testsupport/xvfb_display.sh" \
  env QT_QPA_PLATFORM=xcb ORX_PRESENTER_REQUIRED=1 "$@"
