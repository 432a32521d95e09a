#!/bin/sh
# Runs a program (a test program of display tests, see orx_gtest DISPLAY) on
# a virtual X display of its own with Qt's xcb platform, under the openbox
# window manager with ORX_WINDOW_MANAGER=openbox, with folders of its own
# (isolated_test.sh). What it started ends with it, and then its display.
# run_under_xvfb.sh PROGRAM [ARG...]
set -u
here=$(dirname "$0")
[ -n "${ORX_ON_XVFB:-}" ] || [ -e "${ORX_TEST_OWNER:-}/.orx-test-owner" ] ||
  exec sh "$here/../../../testsupport/isolated_test.sh" sh "$0" "$@"
screen=1280x1024
. "$here/display_steps.sh"
on_xvfb "$0" "$@"
# The display the test main keeps: any other is left for a headless run.
ORX_TEST_DISPLAY=$DISPLAY QT_QPA_PLATFORM=xcb "$@"
