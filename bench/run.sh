#!/usr/bin/env bash
# Runs the benchmarks against the programs in BUILD/bin.
set -euo pipefail
build=${1:-build}
"$build/bin/purchase-bench"
exec "$build/bin/idle-bench" "$build/bin" "$(dirname "$0")/../examples/bbs"
