#!/bin/sh
# Optional manual check (not run in CI): opens a workbook saved by the programs (or one of their
# comma-separated reports) in LibreOffice without a display and prints its first sheet as CSV,
# as LibreOffice shows it, to confirm that the file opens and to compare its values and formula
# results with what the program showed.
#   scripts/check-xlsx-libreoffice.sh ~/Road/MyProject/EarthWork0.000TO1.200.xlsx
set -eu
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 <workbook.xlsx or report.csv>" >&2
  exit 2
fi
office=$(command -v libreoffice || command -v soffice || true)
if [ -z "$office" ]; then
  echo "LibreOffice is not installed; nothing checked" >&2
  exit 77
fi
# LibreOffice takes no "--" before its files; an absolute path never starts with "-", so no name
# can be read as an option.
case "$1" in
  /*) file=$1 ;;
  *) file=$(pwd)/$1 ;;
esac
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
base=$(basename "$file")
mkdir "$out/csv"
# A private profile keeps the check away from the user's running LibreOffice; the sheet comes out
# comma-separated, quoted where needed, in UTF-8.
"$office" -env:UserInstallation="file://$out/profile" --headless \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$out/csv" "$file" >"$out/log" 2>&1 || true
if [ ! -f "$out/csv/${base%.*}.csv" ]; then
  echo "LibreOffice could not open $file:" >&2
  cat "$out/log" >&2
  exit 1
fi
cat "$out/csv/${base%.*}.csv"
