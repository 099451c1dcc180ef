#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer into build/asan and runs the window tests that close
# the editor while its menus, theme picker or OpenGL context are open (or the tests matching the
# filter given as $1), each in a desktop session of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
filter="${1:-EditorClosingWindow.*}"

source "$root/scripts/ccache-launcher.sh"

test_home="$(mktemp -d /tmp/vexla-asan-home-XXXXXX)"
trap 'rm -rf "$test_home"' EXIT

cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DVEXLA_SANITIZER=address \
    -DVEXLA_BUILD_BENCHMARKS=OFF "${launcher[@]}"
HOME="$test_home" cmake --build "$root/build/asan" --parallel "${VEXLA_BUILD_JOBS:-4}" --target vexla_tests

# Graphics drivers keep allocations until exit that are not ours: report errors, not leaks.
tests="$("$root/build/asan/tests/vexla_tests" --gtest_list_tests --gtest_filter="$filter" |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')"
status=0
for test in $tests; do
    HOME="$test_home" ASAN_OPTIONS="detect_leaks=0 halt_on_error=1 ${ASAN_OPTIONS:-}" \
        bash "$root/tests/support/gui-session.sh" -- \
        "$root/build/asan/tests/vexla_tests" --gtest_filter="$test" || status=1
done
exit $status
