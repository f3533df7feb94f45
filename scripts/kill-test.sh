#!/usr/bin/env bash
# The crash and many-node tests at full size, against a normal build:
#   scripts/kill-test.sh [build directory] [killed runs] [stress repeats]
# Each killed run is a SIGKILL of the checker at a random moment of a check
# and conversion, followed by a normal run that must give what a clean run
# gives; the stress test runs four nodes in one directory at once. The base
# modes follow: "/BASE" on each board type killed at the moments of a
# conversion, and four nodes on one area of each board type, repeated.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-120}
repeats=${3:-5}
cmake --build "$build" --target checker_tests morvante mrvtool
MRV_KILL_RUNS=$runs "$build/tests/checker_tests" --gtest_filter='Nodes.KilledAtAnyMomentTheNextRunFinishesTheJob'
"$build/tests/checker_tests" --gtest_filter='Nodes.FourNodesInOneDirectoryLoseAndDoubleNothing' --gtest_repeat="$repeats"
MRV_KILL_RUNS=$runs "$build/tests/checker_tests" --gtest_filter='BaseNodes.KilledInBaseModeOneRerunCompletesTheArea'
"$build/tests/checker_tests" --gtest_filter='BaseNodes.FourNodesOnOneAreaGiveTheBoardOfOne' --gtest_repeat="$repeats"
