#!/usr/bin/env bash
# Builds and runs the benchmarks against a private Firebird server that lives in a fresh
# temporary folder for the length of the run. Figures go to stdout.
#
#   scripts/bench.sh [NAME...]   the named programs of bench/ (default: every one in BENCHES)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# One line per benchmark program (bench/NAME.cpp).
BENCHES=(
  data_layer   # attach, one count row, re-opening the counted-rows list
  feed         # stock feed of 10 terminals x 5,000 rows into 50,000 products, both kinds; search
  preview      # "Conferir Estoque" of the same 10 x 5,000 rows vs reading them and their lookups direct
  scan_latency # 1,000 scans through the counting page vs the same statements direct; 100 and 100,000 rows counted
  stations     # 1 to 20 station processes scanning 3 codes/s each against one back office (about 8 min)
  startup      # from launch to the barcode field ready, demo (embedded) and server
  wifi         # the window through a relay at an RTT of 0, 2, 10 and 30 ms: round trips, scan-to-ready, start-up
)
# Run only when named (tens of minutes):
#   feed_large   100 terminals x 10,000 rows into 500,000 products, both kinds, against 10 x 5,000
if (($#)); then
  BENCHES=("$@")
fi

install_missing
build_all "${BENCHES[@]}"

start_private_server "$(make_work_dir travuno-bench)"
# The stations benchmark reads the server's CPU time.
TRAVUNO_SERVER_PID=$(<"$FB_ROOT_DIR/firebird.pid")
export TRAVUNO_SERVER_PID

for name in "${BENCHES[@]}"; do
  echo "== $name"
  "$BUILD/bench/$name"
done
