#!/usr/bin/env bash
# Whole-run timing of one 20 KB ARJ upload (tested, scanned, converted to
# ZIP) in an upload directory of its own against the same upload in a
# directory holding 10,000 other files and a FILES.BBS of 10,000 lines.
# The two runs alternate, A B A B ..., each from a fresh copy of the upload;
# the ratio busy/empty is taken pair by pair, its median and range printed.
# Then one run of each under strace: the system calls of one upload, and
# how often the upload directory is listed and its FILES.BBS opened.
#   bench/checker/drivers/busy_directory.sh [build-dir] [pairs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-15}
work=$(mktemp -d /tmp/mrv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n' > "$work/test.hdb"

# The upload: text and a small program, from a fixed seed.
mkdir -p "$work/src/BIN"
awk -v dir="$work/src" 'BEGIN {
  srand(7); n = 0
  while (n < 18000) {
    line = ""
    for (w = 0; w < 12; w++) { len = 2 + int(rand() * 8); word = ""
      for (k = 0; k < len; k++) word = word sprintf("%c", 97 + int(rand() * 26))
      line = line word " " }
    print line > (dir "/README.TXT"); n += length(line) + 1
  }
}'
head -c 2048 /dev/urandom > "$work/src/BIN/TOOL.COM"
(cd "$work/src" && arj a -r -y "$work/UP.ARJ" '*' >/dev/null)

# Two boards: C: with an empty upload directory, D: with a busy one.
for b in empty busy; do mkdir -p "$work/$b/up" "$work/$b/mrv"; done
awk -v dir="$work/busy/up" 'BEGIN {
  for (i = 0; i < 10000; i++) {
    name = sprintf("F%07d.ZIP", i)
    printf "x" > (dir "/" name); close(dir "/" name)
    printf "%-12s An older upload of the board, number %d\r\n", name, i > (dir "/FILES.BBS")
  }
}'

fresh() { rm -rf "$work/$1/up/"MRV* "$work/$1/up/FOO."* "$work/$1/mrv/"*; cp "$work/UP.ARJ" "$work/$1/up/FOO.ARJ"; }
run() {  # board
  env MRV_DRIVES="C=$work/$1" MRV_HOME="$work/$1/mrv" MRV_CLAMAV_DB="$work/test.hdb" \
    "$build/bin/morvante" 'C:\UP\FOO.ARJ' /N:1 </dev/null >/dev/null 2>&1 || true
}

seconds() {  # board: wall seconds of one check
  local t0=$EPOCHREALTIME
  run "$1"
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }'
}

for b in empty busy; do
  fresh "$b"; run "$b"   # warm-up
  [ -f "$work/$b/up/FOO.ZIP" ] || { echo "morvante did not convert the upload in $b:"; cat "$work/$b/mrv/"*.LOG; exit 1; }
done
a=(); c=(); ratios=()
for ((i = 0; i < pairs; i++)); do
  fresh empty; ta=$(seconds empty)
  fresh busy; tb=$(seconds busy)
  a+=("$ta"); c+=("$tb"); ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.6f", b / a }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
lowest() { printf '%s\n' "$@" | sort -g | head -1; }
highest() { printf '%s\n' "$@" | sort -g | tail -1; }
printf 'upload %s: empty directory %.3f s, 10,000 files %.3f s (medians of %d)\n' \
  "$(du -h "$work/UP.ARJ" | cut -f1)" "$(median "${a[@]}")" "$(median "${c[@]}")" "$pairs"
printf 'ratio 10,000 files / empty: median %.2f, range %.2f-%.2f\n' \
  "$(median "${ratios[@]}")" "$(lowest "${ratios[@]}")" "$(highest "${ratios[@]}")"

if command -v strace >/dev/null; then
  for b in empty busy; do
    fresh "$b"
    env MRV_DRIVES="C=$work/$b" MRV_HOME="$work/$b/mrv" MRV_CLAMAV_DB="$work/test.hdb" \
      strace -f -c -o "$work/$b.strace" "$build/bin/morvante" 'C:\UP\FOO.ARJ' /N:1 </dev/null >/dev/null 2>&1 || true
    awk -v b="$b" '$NF == "total" { total = $4 }
      $NF ~ /^(fsync|fdatasync)$/ { sync += $4 }
      $NF ~ /^(stat|lstat|newfstatat|statx)$/ { stats += $4 }
      $NF == "getdents64" { dents = $4 }
      END { printf "system calls of one upload (%s): %d in all, %d fsync/fdatasync, %d stat, %d getdents64\n", b, total, sync, stats, dents }' \
      "$work/$b.strace"
    fresh "$b"
    env MRV_DRIVES="C=$work/$b" MRV_HOME="$work/$b/mrv" MRV_CLAMAV_DB="$work/test.hdb" \
      strace -f -e trace=openat -o "$work/$b.opens" "$build/bin/morvante" 'C:\UP\FOO.ARJ' /N:1 </dev/null >/dev/null 2>&1 || true
    printf '  listings of the upload directory %d, opens of FILES.BBS %d\n' \
      "$(grep -c "\"$work/$b/up\", O_RDONLY|O_NONBLOCK|O_CLOEXEC|O_DIRECTORY" "$work/$b.opens" || true)" \
      "$(grep -c "\"$work/$b/up/FILES.BBS\"" "$work/$b.opens" || true)"
  done
fi
uptime
