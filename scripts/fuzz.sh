#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz, one per reader of outside input) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build/fuzz, runs each for the given
# seconds on its seed corpus, two at a time, and prints per target: executions, coverage and
# crashes (crash, hang over 2 s, leak or sanitizer report; each input is kept under
# build/fuzz/runs/<target>/artifacts).
# Usage: fuzz.sh [seconds-per-target, default 60] [target ...]
#        fuzz.sh --build-only   (builds the targets and runs none)
# FUZZ_PARALLEL sets how many targets run at once (default 2).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_only=false
if [ "${1:-}" = "--build-only" ]; then
    build_only=true
    shift
fi
seconds="${1:-60}"
shift || true
parallel="${FUZZ_PARALLEL:-2}"
build="$root/build/fuzz"

bash "$root/scripts/dependencies.sh" --fuzz
source "$root/scripts/ccache-launcher.sh"

# Building constructs nothing, but keep any stray write away from the real HOME.
build_home="$(mktemp -d /tmp/vexla-fuzz-build-home-XXXXXX)"
trap 'rm -rf "$build_home"' EXIT

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXLA_SANITIZER="address,undefined,fuzzer-no-link" -DVEXLA_LIBFUZZER=ON \
    -DVEXLA_BUILD_BENCHMARKS=OFF "${launcher[@]}"
HOME="$build_home" cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-4}" --target vexla_fuzz_targets
if [ "$build_only" = true ]; then
    exit 0
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/tests/fuzz/*Fuzzer.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

run_target() {
    local target="$1"
    local work="$build/runs/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    # New inputs go to the run's own corpus folder; the seed corpus is only read.
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$root/tests/fuzz/corpus/$target" >"$work/log.txt" 2>&1 || true
}

summarise() {
    local target="$1"
    local work="$build/runs/$target"
    local executions coverage crashes seconds_run
    executions="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)"
    seconds_run="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$work/log.txt" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || true)"
    coverage="$(grep -o 'cov: [0-9]*' "$work/log.txt" | tail -n 1 | grep -o '[0-9]*' || true)"
    crashes="$(find "$work/artifacts" -type f | wc -l)"
    printf '%-24s executions %10s  seconds %5s  coverage %6s  crashes %s\n' \
        "$target" "${executions:-?}" "${seconds_run:-?}" "${coverage:-?}" "$crashes"
}

running=0
for target in "${targets[@]}"; do
    echo "fuzzing $target for $seconds s"
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

echo
: >"$build/summary.txt"
failed=0
for target in "${targets[@]}"; do
    summarise "$target" | tee -a "$build/summary.txt"
    if [ -n "$(find "$build/runs/$target/artifacts" -type f)" ]; then
        failed=1
    fi
done
exit "$failed"
