#!/usr/bin/env bash
# Installs what the build needs, then configures and builds everything into ./build.
# Each step prints its wall time as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh
step install bash scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  step configure cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DROAD_UNITY_BUILD=${ROAD_UNITY_BUILD:-OFF}" >/dev/null
fi
step build cmake --build build -- -j"$(nproc)"
