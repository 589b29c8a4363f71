#!/usr/bin/env bash
# Runs the benchmarks against the programs in BUILD/bin.
set -euo pipefail
build=${1:-build}
"$build/bin/idle-bench" "$build/bin" "$(dirname "$0")/../examples/bbs"
"$build/bin/paste-bench" "$build/bin" "$(dirname "$0")/../examples/bbs"
"$build/bin/purchase-bench"
# The back office: sealing a record, and the sales view of 100 000 purchases.
"$build/bin/sales-bench"
