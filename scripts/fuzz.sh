#!/usr/bin/env bash
# Long fuzz runs of the readers (tests/fuzz): builds the fuzz targets with the address and
# undefined-behaviour sanitizers in a build folder of their own, then runs each until it has
# run its executions (1,000,000 unless told) or for 30 minutes, whichever comes first.
#
#   scripts/fuzz.sh                 every target in turn
#   scripts/fuzz.sh dxf             one target
#   scripts/fuzz.sh dxf 50000       one target, 50,000 executions
#
# With clang and its libFuzzer runtime (installed here when the machine allows it) the targets
# are linked with libFuzzer, in build-fuzz/; otherwise with the project's compiler and the plain
# mutation driver, in build-fuzz-plain/. FUZZ_ENGINE=plain asks for the plain driver anyway,
# FUZZ_SEED sets its seed (default 1), FUZZ_MINUTES the time limit, FUZZ_JOBS the build's jobs.
#
# New inputs libFuzzer finds go to <build folder>/corpus/<target>/, never into the seed corpus.
# A failure stops the run; its input is kept as <build folder>/artifacts/<target>-<kind>-<hash>
# and its name printed. Replay it with: <build folder>/fuzz/fuzz_<target> -runs=0 <that file>.
# Each target ends with one line of figures: executions, seconds, executions a second, corpus
# size, the coverage libFuzzer measured, and engine.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
runs=${2:-1000000}
minutes=${FUZZ_MINUTES:-30}
jobs=${FUZZ_JOBS:-$(nproc)}

have_libfuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

if [ "${FUZZ_ENGINE:-}" = plain ]; then
  bash scripts/install-deps.sh
  engine=plain
else
  # clang and libFuzzer where the machine lets us install them; the plain driver otherwise.
  bash scripts/install-deps.sh --fuzz || bash scripts/install-deps.sh
  if have_libfuzzer; then engine=libfuzzer; else engine=plain; fi
fi

if [ "$engine" = libfuzzer ]; then
  build=build-fuzz
  configure=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DROAD_LIBFUZZER=ON)
else
  build=build-fuzz-plain
  configure=()
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROAD_SANITIZE=ON \
    -DROAD_BUILD_BENCH=OFF "${configure[@]}" >/dev/null
fi

if [ "$target" = all ]; then
  cmake --build "$build" --target fuzz_targets -- -j"$jobs"
  targets=$(ls "$build/fuzz/"*.args | xargs -n1 basename | sed 's/\.args$//')
else
  cmake --build "$build" --target "fuzz_$target" -- -j"$jobs"
  targets=$target
fi

mkdir -p "$build/artifacts"
# A leak is reported when the target ends; the sanitizers stop at their first report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:max_allocation_size_mb=2048}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
status=0
for t in $targets; do
  mapfile -t args <"$build/fuzz/$t.args"
  log="$build/artifacts/$t.log"
  start=$(date +%s)
  if [ "$engine" = libfuzzer ]; then
    # libFuzzer takes folders only: the seed files the build lays out join the working corpus.
    mkdir -p "$build/corpus/$t"
    folders=()
    for a in "${args[@]:4}"; do
      if [ -d "$a" ]; then folders+=("$a"); else cp -f "$a" "$build/corpus/$t/"; fi
    done
    set +e
    "$build/fuzz/fuzz_$t" -runs="$runs" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "${args[@]:0:4}" "$build/corpus/$t" "${folders[@]}" 2>&1 | tee "$log" |
      grep -E '^#[0-9]+.*(pulse|REDUCE|NEW)' | awk 'NR % 50 == 1'
    rc=${PIPESTATUS[0]}
    set -e
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    corpus=$(($(find "$build/corpus/$t" -type f | wc -l) + $(find "${folders[@]}" -type f | wc -l)))
    # Code edges and features reached, from libFuzzer's last status line.
    cover=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 | awk '{print ", coverage " $2 " edges, " $4 " features"}' || true)
  else
    set +e
    "$build/fuzz/fuzz_$t" -runs="$runs" -max_total_time=$((minutes * 60)) -seed="${FUZZ_SEED:-1}" \
      -artifact_prefix="$build/artifacts/$t-" "${args[@]}" 2>&1 | tee "$log" | grep -E '^==fuzz==' | tail -n +1
    rc=${PIPESTATUS[0]}
    set -e
    line=$(grep -E '==fuzz== done:' "$log" || true)
    # Executions: the corpus inputs and the mutations.
    execs=$(echo "$line" | awk '{print $3 + $7}')
    corpus=$(echo "$line" | awk '{print $3}')
    cover=""
  fi
  seconds=$(($(date +%s) - start))
  rate="?"
  if [[ "${execs:-}" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ]; then rate=$((execs / seconds)); fi
  if [ "$rc" -ne 0 ]; then
    echo "FAILED $t after $seconds s ($engine): see $log"
    status=1
  else
    echo "figures $t: ${execs:-?} executions, $seconds s, $rate a second, corpus $corpus$cover, $engine"
  fi
done
exit $status
