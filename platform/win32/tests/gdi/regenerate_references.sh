#!/bin/sh
# Remakes the reference PNGs of the drawing tests from the current drawing
# library. Run only after checking a change of the pictures by eye:
#   platform/win32/tests/gdi/regenerate_references.sh BUILD_DIR
set -e
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
ORX_GDI_REGENERATE=1 ORX_GDI_TEST_DIR="$here" "$build/tests/win32_gdi_tests" --gtest_filter='Paint*'
