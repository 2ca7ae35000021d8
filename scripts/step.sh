# Sourced by the build and test scripts: `step <name> <command...>` runs the command and prints
# the step's wall time as it ends (on standard error, so that hiding a command's output keeps
# it), so that a slow step shows in every run and in CI's log.
step() {
  local name=$1
  shift
  local start=$SECONDS rc=0
  "$@" || rc=$?
  local took=$((SECONDS - start))
  local failed=""
  [ "$rc" -ne 0 ] && failed=" (failed, exit $rc)"
  printf '== step %s: %d min %02d s%s\n' "$name" $((took / 60)) $((took % 60)) "$failed" >&2
  return "$rc"
}
