#!/usr/bin/env bash
# Whole-run timing of one upload: morvante checking an ARJ archive (unpack,
# scan, convert to ZIP, date, clean up) against a shell script that runs the
# same Linux tools on the same input, one after the other. Two uploads: 5 MB
# with programs inside (so both sides scan) and 20 KB with a program inside.
# The two commands run in turn, A B A B ..., each from a fresh copy of the
# upload; the ratio is taken pair by pair and its median printed.
#   bench/checker/archive/pipeline_vs_shell.sh [build-dir] [pairs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-11}
work=$(mktemp -d /tmp/mrv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/up" "$work/c/mrv"
printf '44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n' > "$work/test.hdb"

# Text-like files and programs, from a fixed seed.
make_upload() {  # name bytes-of-text bytes-of-programs
  local dir="$work/src-$1"
  mkdir -p "$dir/BIN"
  awk -v total="$2" -v dir="$dir" 'BEGIN {
    srand(7); n = 0; part = 0; file = dir "/PART0.TXT"
    while (n < total) {
      line = ""
      for (w = 0; w < 12; w++) { len = 2 + int(rand() * 8); word = ""
        for (k = 0; k < len; k++) word = word sprintf("%c", 97 + int(rand() * 26))
        line = line word " " }
      print line > file; n += length(line) + 1
      if (n > (part + 1) * 1048576) { close(file); part++; file = dir "/PART" part ".TXT" }
    }
  }'
  head -c "$3" /dev/urandom > "$dir/BIN/SETUP.EXE"
  head -c 2048 /dev/urandom > "$dir/TOOL.COM"
  (cd "$dir" && arj a -r -y "$work/$1.ARJ" '*' >/dev/null)
}
make_upload big $((6 * 1024 * 1024)) $((1024 * 1024))
make_upload small 16000 2048

cat > "$work/by-hand.sh" <<SH
#!/bin/sh
# The same steps by hand: unpack (which tests), scan, pack anew, date, clean up.
set -e
mkdir -p "$work/c/MRV-TMP.001" && cd "$work/c/MRV-TMP.001"
arj x -yi "$work/c/up/FOO.ARJ" '*' >/dev/null
clamscan --no-summary --infected --recursive --database "$work/test.hdb" "$work/c/MRV-TMP.001" >/dev/null
zip -q -r "$work/c/up/FOO.ZIP" .
touch -r "$work/c/up/FOO.ARJ" "$work/c/up/FOO.ZIP"
rm "$work/c/up/FOO.ARJ"
cd "$work" && rm -rf "$work/c/MRV-TMP.001"
SH
chmod +x "$work/by-hand.sh"

seconds() { # runs a command, prints its wall time in seconds
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }' 
}

fresh() { rm -rf "$work/c/up/"* "$work/c/MRV-TMP.001" "$work/c/mrv/"*.LOG; cp "$work/$1.ARJ" "$work/c/up/FOO.ARJ"; }

run_pairs() {  # upload
  local ratios=() a=() b=()
  fresh "$1"; env MRV_DRIVES="C=$work/c" MRV_HOME="$work/c/mrv" MRV_CLAMAV_DB="$work/test.hdb" \
    "$build/bin/morvante" "$work/c/up/FOO.ARJ" /N:1 >/dev/null 2>&1 || true   # warm-up
  for ((i = 0; i < pairs; i++)); do
    fresh "$1"
    ta=$(seconds env MRV_DRIVES="C=$work/c" MRV_HOME="$work/c/mrv" MRV_CLAMAV_DB="$work/test.hdb" \
      "$build/bin/morvante" "$work/c/up/FOO.ARJ" /N:1)
    [ -f "$work/c/up/FOO.ZIP" ] || { echo "morvante did not convert the upload:"; cat "$work/c/mrv/"*.LOG; exit 1; }
    fresh "$1"
    tb=$(seconds "$work/by-hand.sh")
    a+=("$ta"); b+=("$tb"); ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.6f", a / b }')")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  printf '%-6s %s: morvante %.3f s, by hand %.3f s (medians of %d), ratio %.2f (median of the pairs)\n' \
    "$1" "$(du -h "$work/$1.ARJ" | cut -f1)" "$(median "${a[@]}")" "$(median "${b[@]}")" "$pairs" "$(median "${ratios[@]}")"
}
run_pairs big
run_pairs small
