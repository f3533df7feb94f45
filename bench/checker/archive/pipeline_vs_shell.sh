#!/usr/bin/env bash
# Whole-run timing of one upload: morvante checking a 5 MB ARJ archive (test,
# unpack, scan, convert to ZIP, date, clean up) against a plain shell script
# that runs the same external commands one after another. Needs hyperfine.
#   bench/pipeline_vs_shell.sh [build-dir]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d /tmp/mrv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/up" "$work/c/mrv" "$work/src"
# 5 MB of text-like data in a few files, so that the packers have work to do.
python3 - "$work/src" <<'PY'
import os, random, sys
random.seed(7)
words = [("".join(random.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(random.randint(2, 9)))) for _ in range(5000)]
for n in range(5):
    with open(os.path.join(sys.argv[1], f"PART{n}.TXT"), "w") as f:
        size = 0
        while size < 1024 * 1024:
            line = " ".join(random.choice(words) for _ in range(12)) + "\r\n"
            f.write(line)
            size += len(line)
PY
(cd "$work/src" && arj a -y "$work/UPLOAD.ARJ" '*' >/dev/null)
printf '44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n' > "$work/test.hdb"
ls -l "$work/UPLOAD.ARJ"

cat > "$work/by-hand.sh" <<SH
#!/bin/sh
# The same steps by hand: unpack (which tests), scan, pack anew, date, clean up.
set -e
cd "$work/c/up"
mkdir -p "$work/c/MRV-TMP.001" && cd "$work/c/MRV-TMP.001"
arj x -yi "$work/c/up/FOO.ARJ" '*' >/dev/null
clamscan --no-summary --infected --database "$work/test.hdb" "$work/c/MRV-TMP.001" >/dev/null
zip -q -r "$work/c/up/FOO.ZIP" .
touch -r "$work/c/up/FOO.ARJ" "$work/c/up/FOO.ZIP"
rm "$work/c/up/FOO.ARJ"
cd "$work" && rm -rf "$work/c/MRV-TMP.001"
SH
chmod +x "$work/by-hand.sh"

prepare="rm -rf $work/c/up/* $work/c/MRV-TMP.001; cp $work/UPLOAD.ARJ $work/c/up/FOO.ARJ"
env="MRV_DRIVES=C=$work/c MRV_HOME=$work/c/mrv MRV_CLAMAV_DB=$work/test.hdb"
hyperfine --warmup 1 --runs 8 --prepare "$prepare" \
  --command-name morvante "env $env $build/checker/morvante $work/c/up/FOO.ARJ /N:1" \
  --command-name by-hand "$work/by-hand.sh"
