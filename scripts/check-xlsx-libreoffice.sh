#!/bin/sh
# Optional manual check (not run in CI): opens a workbook saved by the programs in LibreOffice
# without a display and prints its first sheet as CSV, as LibreOffice shows it, to confirm that
# the file opens and to compare its values and formula results with what the program showed.
#   scripts/check-xlsx-libreoffice.sh ~/Road/MyProject/EarthWork0.000TO1.200.xlsx
set -eu
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 <workbook.xlsx>" >&2
  exit 2
fi
office=$(command -v libreoffice || command -v soffice || true)
if [ -z "$office" ]; then
  echo "LibreOffice is not installed; nothing checked" >&2
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A private profile keeps the check away from the user's running LibreOffice.
"$office" -env:UserInstallation="file://$out/profile" --headless --calc \
  --convert-to csv --outdir "$out" -- "$1" >/dev/null
base=$(basename -- "$1")
cat -- "$out/${base%.*}.csv"
