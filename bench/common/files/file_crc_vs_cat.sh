#!/usr/bin/env bash
# Whole-run timing: the CRC of a 256 MiB file through the checker's FileCrc
# (bench/mrv_crc_file) against reading the same file with cat, five runs each
# from the page cache.
set -euo pipefail
build=${1:-build}
dir=$(mktemp -d /tmp/mrvcrc.XXXXXX)
trap 'rm -rf "$dir"' EXIT
head -c $((256 << 20)) /dev/urandom > "$dir/BIG.BIN"
cat "$dir/BIG.BIN" > /dev/null   # warm the page cache for both
TIMEFORMAT='%R s'
for run in 1 2 3 4 5; do
  echo -n "FileCrc run $run: "; { time MRV_DRIVES="C=$dir" "$build/bench/mrv_crc_file" 'C:\BIG.BIN' >/dev/null; } 2>&1
  echo -n "cat     run $run: "; { time cat "$dir/BIG.BIN" > /dev/null; } 2>&1
done
