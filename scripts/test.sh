#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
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
