#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer into build/tsan and runs the tests in which an
# audio-thread reader races the editor or the host's saves, the assistant's applies and kit switches,
# and in which a host restores while the editor edits (or the tests matching the filter given as $1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
filter="${1:-*WhileTheEditorEdits*:ProcessorConcurrency.*}"

source "$root/scripts/ccache-launcher.sh"

test_home="$(mktemp -d /tmp/vexla-tsan-home-XXXXXX)"
trap 'rm -rf "$test_home"' EXIT

cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DVEXLA_SANITIZER=thread \
    -DVEXLA_BUILD_BENCHMARKS=OFF "${launcher[@]}"
HOME="$test_home" cmake --build "$root/build/tsan" --parallel "$(nproc)" --target vexla_tests

# Some of them build the editor: a private X server, never the caller's screen.
HOME="$test_home" TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
    xvfb-run -a -s "-screen 0 1600x1200x24" "$root/build/tsan/tests/vexla_tests" --gtest_filter="$filter"
