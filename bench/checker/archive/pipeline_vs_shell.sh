#!/usr/bin/env bash
# Whole-run timing of one upload against its floor: morvante checking an
# archive (unpack, scan, convert to ZIP or keep the ZIP, date, clean up)
# against a shell script that runs the same Linux tools for the same work,
# one after the other. A table of cases: {ARJ->ZIP, LZH->ZIP, ZIP kept} x
# {20 KB, 5 MB} x {clamscan, clamd}. For clamd the benchmark starts its own
# daemon on a socket in its temp directory, with a one-signature database;
# the floor hands it the unpacked files over the same socket with the
# lightest daemon client installed here (clamdscan is not): the SCAN
# personality program, which passes each file's descriptor as clamdscan
# --fdpass does.
# In each case the two commands run in turn, A B B A A B ..., each from a
# fresh copy of the upload; wall and CPU time (user + system of every
# process the command waited for; the daemon's own is on neither side) are
# taken pair by pair, and the medians and ranges of the ratios printed.
# With MRV_BENCH_TOOLS_AS_PROGRAMS=1 morvante finds the tool personalities
# in a copy of their directory, so that each runs as a program of its own
# (two processes per tool step), as any packer that is not ours runs.
#   bench/checker/archive/pipeline_vs_shell.sh [build-dir] [pairs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-11}
work=$(mktemp -d /tmp/mrv-bench.XXXXXX)
clamd_pid=
trap '[ -n "$clamd_pid" ] && kill "$clamd_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/c/up" "$work/c/mrv" "$work/db"
printf '44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n' > "$work/db/test.hdb"

# Text-like files and programs, from a fixed seed, in the three formats.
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
  (cd "$dir" && jlha aq "$work/$1.LZH" * >/dev/null)
  (cd "$dir" && zip -q -r "$work/$1.ZIP" .)
}
make_upload 5MB $((6 * 1024 * 1024)) $((1024 * 1024))
make_upload 20KB 16000 2048

# A daemon of our own: its socket here, its database the one signature.
socket="$work/clamd.sock"
cat > "$work/clamd.conf" <<CONF
LocalSocket $socket
DatabaseDirectory $work/db
Foreground yes
LogFile $work/clamd.log
CONF
/usr/sbin/clamd --config-file "$work/clamd.conf" >/dev/null 2>&1 &
clamd_pid=$!
for _ in $(seq 300); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || { echo "clamd did not start:"; cat "$work/clamd.log"; exit 1; }

# The same steps by hand: unpack (which tests), scan, pack anew, date, clean up.
floor_script() {  # format scanner
  local unpack scan repack=
  case $1 in
    ARJ) unpack="arj x -yi \"$work/c/up/FOO.ARJ\" '*' >/dev/null" ;;
    LZH) unpack="lhasa xfq2 \"$work/c/up/FOO.LZH\"" ;;
    ZIP) unpack="unzip -P '' -qq -o \"$work/c/up/FOO.ZIP\" -d \"$work/c/MRV-TMP.001\"" ;;
  esac
  case $2 in
    clamscan) scan="clamscan --no-summary --infected --recursive --database \"$work/db/test.hdb\" \"$work/c/MRV-TMP.001\" >/dev/null" ;;
    clamd) scan="MRV_CLAMD=\"$socket\" \"$build/libexec/morvante/scan\" \"$work/c/MRV-TMP.001\" >/dev/null" ;;
  esac
  if [ "$1" != ZIP ]; then
    repack="zip -q -r \"$work/c/up/FOO.ZIP\" .
touch -r \"$work/c/up/FOO.$1\" \"$work/c/up/FOO.ZIP\"
rm \"$work/c/up/FOO.$1\""
  fi
  cat > "$work/floor-$1-$2.sh" <<SH
#!/bin/sh
set -e
mkdir -p "$work/c/MRV-TMP.001" && cd "$work/c/MRV-TMP.001"
$unpack
$scan
$repack
cd "$work" && rm -rf "$work/c/MRV-TMP.001"
SH
  chmod +x "$work/floor-$1-$2.sh"
}
for f in ARJ LZH ZIP; do for s in clamscan clamd; do floor_script $f $s; done; done

# CPU seconds of the waited-for children so far, from a file the shell's own
# times wrote (a command substitution would time a subshell instead).
children_cpu() {
  awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); s += t[1] * 60 + t[2] } printf "%.3f", s }' "$1"
}
wall= cpu=
measure() {  # runs a command in this shell: wall and cpu
  local t0 t1
  times > "$work/times0"; t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  t1=$EPOCHREALTIME; times > "$work/times1"
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  cpu=$(awk -v a="$(children_cpu "$work/times0")" -v b="$(children_cpu "$work/times1")" 'BEGIN { printf "%.3f", b - a }')
}

tools_env=()
if [ "${MRV_BENCH_TOOLS_AS_PROGRAMS:-}" = 1 ]; then
  # On drive C:, where the search path finds them; each name a program file
  # of its own and no mrvtool beside them, so none is taken for ours.
  cp -rL "$build/libexec/morvante" "$work/c/tools" && rm "$work/c/tools/mrvtool"
  tools_env=(MRV_TOOLS="$work/c/tools")
fi
morvante() {  # format scanner
  if [ "$2" = clamd ]; then
    env "${tools_env[@]}" MRV_DRIVES="C=$work/c" MRV_HOME="$work/c/mrv" MRV_CLAMD="$socket" "$build/bin/morvante" "$work/c/up/FOO.$1" /N:1
  else
    env "${tools_env[@]}" MRV_DRIVES="C=$work/c" MRV_HOME="$work/c/mrv" MRV_CLAMAV_DB="$work/db/test.hdb" "$build/bin/morvante" "$work/c/up/FOO.$1" /N:1
  fi
}
fresh() { rm -rf "$work/c/up/"* "$work/c/MRV-TMP.001" "$work/c/mrv/"*.LOG; cp "$work/$2.$1" "$work/c/up/FOO.$1"; }

stats() {  # values -> "median min-max"
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%5.2f %4.2f-%4.2f", m, v[1], v[NR] }'
}

run_case() {  # format size scanner
  local walls=() cpus=() aw=() ar=()
  local mw mc fw fc
  fresh "$1" "$2"; morvante "$1" "$3" >/dev/null 2>&1 || true   # warm-up
  for ((i = 0; i < pairs; i++)); do
    for side in $( ((i % 2)) && echo "floor morvante" || echo "morvante floor"); do
      fresh "$1" "$2"
      if [ "$side" = morvante ]; then
        measure morvante "$1" "$3"; mw=$wall; mc=$cpu
        [ -f "$work/c/up/FOO.ZIP" ] && [ ! -d "$work/c/MRV-TMP.001" ] || {
          echo "morvante did not check the upload:"; cat "$work/c/mrv/"*.LOG; exit 1; }
      else
        measure "$work/floor-$1-$3.sh"; fw=$wall; fc=$cpu
      fi
    done
    aw+=("$mw"); ar+=("$fw")
    walls+=("$(awk -v a="$mw" -v b="$fw" 'BEGIN { printf "%.6f", a / b }')")
    cpus+=("$(awk -v a="$mc" -v b="$fc" 'BEGIN { printf "%.6f", (b > 0 ? a / b : 0) }')")
  done
  printf '%-9s %-5s %-8s  %s   %s   %s s   %s s\n' "$1$([ "$1" = ZIP ] && echo ' kept' || echo '->ZIP')" "$2" "$3" \
    "$(stats "${walls[@]}")" "$(stats "${cpus[@]}")" "$(stats "${aw[@]}")" "$(stats "${ar[@]}")"
}

echo "load before: $(uptime)"
printf '%-9s %-5s %-8s  %-16s   %-16s   %-18s   %s\n' case size scanner "wall ratio" "CPU ratio" "morvante wall" "floor wall"
printf '%-9s %-5s %-8s  %-16s   %-16s   %-18s   %s\n' "" "" "" "median min-max" "median min-max" "median min-max" "median min-max"
for size in 20KB 5MB; do
  for f in ARJ LZH ZIP; do
    for s in clamscan clamd; do run_case "$f" "$size" "$s"; done
  done
done
echo "$pairs alternating pairs per row; load after: $(uptime)"
