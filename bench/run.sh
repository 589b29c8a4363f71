#!/usr/bin/env bash
# Runs the benchmarks against the programs in BUILD/bin. Each figure is
# printed under a line that says what it measures; the door's figures stand
# beside the floor's (a bare raw echo loop, bench/bare_echo.cpp) or the
# system tool's, measured in the same run, since the machine may be busy
# with other work: compare the ratios, not the absolute times.
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
echo "== What a door costs while it waits, how fast it echoes, how fast it sees a hang-up (about 2 minutes)"
"$build/bin/idle-bench" "$build/bin" "$here/../examples/bbs"
echo "== What a paste costs"
"$build/bin/paste-bench" "$build/bin" "$here/../examples/bbs"
echo "== What a node costs: memory, start-up, 500 lines closed at once, a purchase, a screen file (about a minute)"
"$build/bin/node-bench" "$build/bin" "$here/../examples/bbs" "$here/../examples/mercador"
echo "== A whole purchase on the fakes (the door's own work, without the system)"
"$build/bin/purchase-bench"
# The back office: sealing a record, and the sales view of 100 000 purchases.
"$build/bin/sales-bench"
