#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite through CTest. Only the
# install runs as root (through sudo when something is missing); the build
# and the tests run as the user who typed the command. A folder the run
# command configured is turned over to the test build; what both build (the
# program, its library and the bundle) is not built again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" --tests
source "$root/scripts/desktop_user.sh"
continue_as_desktop_user "$root/scripts/test.sh" "$@"
bash "$root/scripts/build.sh" build -DBUILD_TESTING=ON
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
