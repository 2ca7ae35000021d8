#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need; with --fuzz also
# clang and its libFuzzer runtime, for scripts/fuzz.sh.
# Idempotent: when everything is there it prints nothing and returns at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libsqlcipher-dev sqlcipher libssl-dev libsodium-dev
  libdxflib-dev libxlsxwriter-dev libminizip-dev libpugixml-dev zlib1g-dev
  hershey-fonts-data fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-ezdxf python3-openpyxl
  xvfb xauth
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
