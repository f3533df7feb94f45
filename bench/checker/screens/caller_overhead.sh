#!/usr/bin/env bash
# What a caller on the line costs a check: the same upload (an ARJ archive
# converted to ZIP) checked with COM port 0 (nothing sent) and with an ANSI
# caller on a socket pair that answers the cursor query and reads
# everything (the action screen mirrored, every step sent). Both go through
# the same terminal-emulator driver, so only the caller differs. The runs
# alternate, A B A B ..., each from a fresh copy of the upload; the ratio is
# taken pair by pair and its median printed.
#   bench/checker/screens/caller_overhead.sh [build-dir] [pairs]
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-build}" && pwd)
pairs=${2:-9}
work=$(mktemp -d /tmp/mrv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$top/demo/board/." "$work"
cp "$work/FILES/UPLOADS/DEMO.ARJ" "$work/DEMO.ARJ"
cfg_with_port() {  # port -> a configuration in MRV_HOME with that COM port
  "$build/bin/mrvcfg" --set "ComPort=$1" "AnsiMode=2" --file "$work/MRV/MORVANTE.CFG" >/dev/null
}

seconds() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }'
}
fresh() {
  rm -f "$work/FILES/UPLOADS/DEMO."* "$work/MRV/"*.LOG
  cp "$work/DEMO.ARJ" "$work/FILES/UPLOADS/DEMO.ARJ"
}
run() {  # port
  cfg_with_port "$1"
  fresh
  seconds /usr/bin/python3 "$top/tests/support/caller_terminal.py" --link socket --answer \
    --env "MRV_DRIVES=C=$work" --env "MRV_HOME=$work/MRV" --env "MRV_CLAMAV_DB=$work/MRV/EICAR.HDB" \
    --env "PATH=/usr/bin:/bin" -- "$build/bin/morvante" 'C:\FILES\UPLOADS\DEMO.ARJ'
}

run 0 >/dev/null  # warm the caches
ratios=() ; without=() ; with=()
for ((i = 0; i < pairs; i++)); do
  a=$(run 0); b=$(run 1)
  without+=("$a"); with+=("$b")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", b / a }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "upload check without a caller: median $(median "${without[@]}") s"
echo "with an ANSI caller on a socket: median $(median "${with[@]}") s"
echo "ratio (with / without), median of $pairs pairs: $(median "${ratios[@]}")"
