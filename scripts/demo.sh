#!/usr/bin/env bash
# Builds the checker and its DOS tool personalities (nothing else) and runs
# the checker on a copy of the bundled demo board, so the board in the
# repository stays as it is: the ARJ upload is tested, unpacked, scanned
# (with a small test signature database instead of ClamAV's own) and
# converted to ZIP. MORVANTE names another checker to run (an installed
# one: MORVANTE=/usr/bin/morvante scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
morvante=${MORVANTE:-}
if [ -z "$morvante" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target morvante mrvtool
  morvante=./build/bin/morvante
fi
board=$(mktemp -d /tmp/mrv-demo.XXXXXX)
cp -r demo/board/. "$board"
export MRV_DRIVES="C=$board" MRV_HOME="$board/MRV" MRV_CLAMAV_DB="$board/MRV/EICAR.HDB"
code=0
"$morvante" 'C:\FILES\UPLOADS\DEMO.ARJ' /N:1 </dev/null >"$board/result.txt" 2>&1 || code=$?
cat <<TEXT

=== MORVANTE demo =====================================================
The board is a copy of demo/board in $board, mapped as drive C:
(MRV_DRIVES="C=$board"). Its upload C:\\FILES\\UPLOADS\\DEMO.ARJ was
checked as a board's upload hook would check it:

    $morvante 'C:\\FILES\\UPLOADS\\DEMO.ARJ' /N:1

Result line (the upload's host path, the verdict, where the file is now):
$(grep -- ' -> ' "$board/result.txt" | sed 's/^/    /' || sed 's/^/    /' "$board/result.txt")
Exit code: $code (0 checked and good, 1 bad or infected, 2 configuration,
3 not checked, 64 called wrongly)

The upload directory now holds:
$(ls "$board/FILES/UPLOADS" | sed 's/^/    /')

Its FILES.BBS entry:
$(iconv -f CP437 -t UTF-8 "$board/FILES/UPLOADS/FILES.BBS" | sed 's/^/    /')

The node's log, $board/MRV/MRVHK001.LOG:
$(iconv -f CP437 -t UTF-8 "$board/MRV/MRVHK001.LOG" | sed 's/^/    /')
=======================================================================
TEXT
exit "$code"
