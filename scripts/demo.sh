#!/usr/bin/env bash
# Builds the programs and runs the checker on a copy of the bundled demo
# board, so the board in the repository stays as it is: the ARJ upload is
# tested, unpacked, scanned (with a small test signature database instead of
# ClamAV's own) and converted to ZIP.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
board=$(mktemp -d /tmp/mrv-demo.XXXXXX)
cp -r demo/board/. "$board"
echo "Demo board copied to $board (drive C:)"
export MRV_DRIVES="C=$board" MRV_HOME="$board/MRV" MRV_CLAMAV_DB="$board/MRV/EICAR.HDB"
code=0
./build/bin/morvante 'C:\FILES\UPLOADS\DEMO.ARJ' /N:1 || code=$?
echo "--- exit code $code; the upload directory now holds:"
ls "$board/FILES/UPLOADS"
echo "--- FILES.BBS:"
cat "$board/FILES/UPLOADS/FILES.BBS"
echo "--- the node's log, $board/MRV/MRVHK001.LOG:"
iconv -f CP437 -t UTF-8 "$board/MRV/MRVHK001.LOG"
