#!/usr/bin/env bash
# Installs, builds and runs every test (without a display: Qt's offscreen platform).
# Each step prints its wall time as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
step tests ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
