#!/usr/bin/env bash
# Builds the programs and runs the checker on a copy of the bundled demo
# board, so the board in the repository stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
board=$(mktemp -d /tmp/mrv-demo.XXXXXX)
cp -r demo/board/. "$board"
echo "Demo board copied to $board (drive C:)"
mkdir -p "$board/MRV"
MRV_DRIVES="C=$board" MRV_HOME="$board/MRV" ./build/checker/morvante "$board/FILES/UPLOADS/Linux Upload 2026.zip" /N:1 || true
echo "--- the node's log, $board/MRV/MRVHK001.LOG:"
iconv -f CP437 -t UTF-8 "$board/MRV/MRVHK001.LOG"
