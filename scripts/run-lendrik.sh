#!/usr/bin/env bash
# Installs, builds and starts the level field-book program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/bin/lendrik "$@"
