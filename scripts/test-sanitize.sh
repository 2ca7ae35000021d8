#!/usr/bin/env bash
# Builds the tests of the readers and of the windows, and every fuzz target, once more with the
# address and undefined-behaviour sanitizers (in build-sanitize/, no benchmarks) and runs them: a
# use-after-free, a read past a buffer, a leak or undefined behaviour fails the test that meets
# it. The fuzz targets run their smoke: their corpus, regression cases included, and 10,000
# mutations. CI runs this after scripts/test.sh.
#
#   scripts/test-sanitize.sh                 those tests
#   scripts/test-sanitize.sh --all           every test
#   scripts/test-sanitize.sh -R dao_tests    further arguments go to ctest
#
# Unoptimised, with line tables only: a report needs no more than file and line, and the
# sanitizers' checks make every file slower to compile; at -O0 the build costs about two thirds
# of the CPU time it costs at -O1, which matters on a CI machine of two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh

# The tests of the layers that read outside files and show windows, of the three programs'
# readers and windows, and the every-window walks; the engines' own tests run in the normal build.
TESTS=(
  sys_tests cad_tests sheet_tests dao_tests dao_held_writeback_tests forms_widgets_tests forms_flexgrid_tests
  shared_schema_tests shared_dbkeys_tests shared_font_tests shared_conv_tests shared_login_tests
  shared_numbers_tests project_tests helpwin_tests sharedwin_tests
  startup_tests section_tests section_store_tests sectiondraw_preview_tests quantities_tests
  levelbooks_window_tests windows_fit_tests every_box_tests
  fieldbook_tests tostavi_tests
  fuzz_driver_tests
)
targets=(fuzz_targets "${TESTS[@]}")
select=(-R "^(fuzz_[a-z_]+\.Fuzz\.Smoke|$(IFS='|'; echo "${TESTS[*]}")\.)")
if [ "${1:-}" = "--all" ]; then
  shift
  targets=(all)
  select=()
fi

step install bash scripts/install-deps.sh
if [ ! -f build-sanitize/build.ninja ]; then
  step "sanitizer configure" cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DROAD_UNITY_BUILD=${ROAD_UNITY_BUILD:-OFF}" -DROAD_SANITIZE=ON \
    -DROAD_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG" >/dev/null
fi
step "sanitizer build" cmake --build build-sanitize --target "${targets[@]}" -- -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
step "sanitizer tests" ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" "${select[@]}" "$@"
