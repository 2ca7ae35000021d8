#!/usr/bin/env bash
# Installs, builds and starts the total-station converter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/bin/tostavi "$@"
