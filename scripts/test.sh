#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest; then builds the
# Release plug-in that scripts/run.sh installs and plays it in the VST3 host tests, with a short
# run of the benchmarks against the same build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/dependencies.sh"
"$root/scripts/build.sh" Debug -DVEXLA_BUILD_TESTS=ON

test_home="$(mktemp -d /tmp/vexla-test-home-XXXXXX)"
trap 'rm -rf "$test_home"' EXIT

# No display in CI: tests that need one get a virtual X server.
cd "$root/build/debug"
HOME="$test_home" xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600

# Release faults (link-time optimisation, optimised code paths) do not show in a Debug build.
# Only the plug-ins users install (each link-time optimised artefact recompiles the whole
# library), the host tests and the benchmarks: the unit tests ran above.
release_dir="$root/build/release"
source "$root/scripts/ccache-launcher.sh"
cmake -S "$root" -B "$release_dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DVEXLA_BUILD_TESTS=ON -DVEXLA_BUILD_BENCHMARKS=ON
HOME="$test_home" cmake --build "$release_dir" --parallel "$(nproc)" \
    --target Vexla_VST3 Vexla_LV2 vexla_vst3_host_tests vexla_benchmarks

# The plug-ins and the benchmarks load JUCE's GUI code, which opens ":0.0" when there is no
# DISPLAY: a private X server each.
cd "$release_dir"
HOME="$test_home" xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --output-on-failure --timeout 600 -R 'HostedVexla'
HOME="$test_home" xvfb-run -a -s "-screen 0 1600x1200x24" \
    "$release_dir/benchmarks/vexla_benchmarks" --benchmark_min_time=0.01

# The clang build of the fuzz targets, compiled only, so that scripts/fuzz.sh keeps building.
FUZZ_BUILD_JOBS="$(nproc)" "$root/scripts/fuzz.sh" --build-only
