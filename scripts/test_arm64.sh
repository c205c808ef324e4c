#!/usr/bin/env bash
# Cross builds for arm64 (build-arm64/, warnings as errors) and runs every
# GoogleTest executable and the install and package test under user-mode
# emulation, offscreen. The Xvfb and INDI server tests stay with the native
# run (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
scripts/setup.sh
scripts/setup_arm64.sh
scripts/build.sh arm64
export QT_QPA_PLATFORM=offscreen
status=0
ctest --preset arm64 -j 2 --timeout 600 || status=$?
echo "arm64 (emulated): build and tests took $(($(date +%s) - start)) s, exit status $status"
exit "$status"
