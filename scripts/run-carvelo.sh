#!/usr/bin/env bash
# Installs, builds and starts the road design program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/bin/carvelo "$@"
