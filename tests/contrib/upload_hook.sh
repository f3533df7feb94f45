#!/usr/bin/env bash
# contrib/upload-hook/morvante-upload-test called as a BBS calls an upload
# tester: file, node, uploader's name (quoted or split into words, with
# quotes and shell text in it). Checks the exit code, the one line of
# standard output (where the upload is now), that a wrong call never starts
# the checker, and that no text of the name or the path ever runs.
#   tests/contrib/upload_hook.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/mrv-hook.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
hook=$src/contrib/upload-hook/morvante-upload-test
fail=0
bad() { echo "FAIL: $*"; fail=1; }

board=$tmp/board up=$tmp/board/FILES/UPLOADS
cp -r "$src/demo/board" "$board"
printf 'no archive at all\r\n' >"$up/BROKEN.ZIP"
cp "$up/DEMO.ARJ" "$up/My Upload \$(touch PWNED).arj"
export MRV_DRIVES="C=$board" MRV_HOME="$board/MRV" MRV_CLAMAV_DB="$board/MRV/EICAR.HDB"
export MORVANTE=$build/bin/morvante
unset MRV_TOOLS

# The checker, started only through this stand-in, leaves a mark for each run.
cat >"$tmp/morvante" <<STANDIN
#!/bin/sh
echo run >>"$tmp/runs"
exec "$build/bin/morvante" "\$@"
STANDIN
chmod +x "$tmp/morvante"
MORVANTE=$tmp/morvante

# Each case: expected exit code | expected standard output ("" any, a glob) | arguments (";" between).
# calls <home>: the cases on standard input, with MRV_HOME=<home>.
calls() {
  local home=$1 want out args code got
  while IFS='|' read -r want out args; do
    [ -n "$want" ] || continue
    IFS=';' read -r -a argv <<<"$args"
    rm -f "$tmp/runs"
    code=0
    got=$(cd "$up" && MRV_HOME=$home "$hook" "${argv[@]}" 2>"$tmp/err") || code=$?
    [ "$code" = "$want" ] || { bad "[$args] ended with $code, not $want"; cat "$tmp/err"; }
    # shellcheck disable=SC2053
    [ -z "$out" ] || [[ $got == $out ]] || bad "[$args] printed '$got', not '$out'"
    if [ "$want" = 64 ] && [ -e "$tmp/runs" ]; then bad "[$args] started the checker"; fi
    [ "$want" = 64 ] || [ -e "$tmp/runs" ] || bad "[$args] did not start the checker"
    if [ -n "$(find "$tmp" -name 'PWNED' 2>/dev/null)" ]; then
      bad "[$args] ran text of its arguments"
      find "$tmp" -name 'PWNED' -delete
    fi
  done
}
calls "$MRV_HOME" <<CASES
0|$up/DEMO.ZIP|DEMO.ARJ;1;John "Q" O'Brien \$(touch PWNED)
1|$up/BROKEN.BAD|$up/BROKEN.ZIP;2;Jane;Doe
0|$up/MYU~*.ZIP|$up/My Upload \$(touch PWNED).arj;3;\`touch PWNED\`
64||$up/GONE.ZIP;1;Joe
64||;1;Joe
64||$up/FILES.BBS;;Joe
64||$up/FILES.BBS;1\$(touch PWNED);Joe
64||$up/FILES.BBS;0;Joe
64||$up/FILES.BBS
CASES

# A scan that cannot run (every upload scanned, no signature database): not
# checked (3), the upload where it was.
cp "$src/demo/board/FILES/UPLOADS/DEMO.ARJ" "$up/AGAIN.ARJ"
MRV_HOME=$tmp/scan-home "$build/bin/mrvcfg" --set ScanAlways=1 >/dev/null 2>&1
code=0
got=$(cd "$up" && MRV_HOME=$tmp/scan-home MRV_CLAMAV_DB=$tmp/no-such.hdb "$hook" AGAIN.ARJ 4 Joe 2>"$tmp/err") || code=$?
[ "$code" = 3 ] || { bad "a scan without signatures ended with $code, not 3"; cat "$tmp/err"; }
[ "$got" = "$up/AGAIN.ARJ" ] || bad "a scan without signatures printed '$got'"

# The recipe for a BBS with its own file database: no conversion. A good
# upload called in WWIV's form (directory and name joined, no user name)
# keeps its name, long ones too, and the hook prints it; a refused one is
# still put away.
MRV_HOME=$tmp/plain-home "$build/bin/mrvcfg" --set CvtPackIndex=0 >/dev/null 2>&1
cp "$src/demo/board/FILES/UPLOADS/DEMO.ARJ" "$up/KEEP.ARJ"
cp "$src/demo/board/FILES/UPLOADS/DEMO.ARJ" "$up/Keep My Name.arj"
printf 'no archive either\r\n' >"$up/REFUSED.ZIP"
calls "$tmp/plain-home" <<CASES
0|$up/KEEP.ARJ|$up//KEEP.ARJ;7
0|$up/Keep My Name.arj|$up/Keep My Name.arj;1
1|$up/REFUSED.BAD|$up//REFUSED.ZIP;7
CASES
[ ! -e "$up/KEEP.ZIP" ] || bad "without conversion KEEP.ARJ was converted"

# A BBS that gives every upload the same node (Mystic passes none): four
# calls at once as node 5 ("05" once) are checked one after the other, and
# every good upload is converted, none taken for bad.
for i in 1 2 3 4; do cp "$src/demo/board/FILES/UPLOADS/DEMO.ARJ" "$up/SAME$i.ARJ"; done
pids=()
for i in 1 2 3 4; do
  node=5; [ "$i" = 4 ] && node=05
  (c=0; cd "$up" && "$hook" "SAME$i.ARJ" "$node" Joe >"$tmp/same$i" 2>&1 || c=$?; echo "$c" >"$tmp/same$i.code") &
  pids+=("$!")
done
wait "${pids[@]}"
for i in 1 2 3 4; do
  [ "$(cat "$tmp/same$i.code")" = 0 ] || { bad "call $i of four as one node ended with $(cat "$tmp/same$i.code")"; cat "$tmp/same$i"; }
  [ -f "$up/SAME$i.ZIP" ] || bad "call $i of four as one node did not convert SAME$i.ARJ"
done

# A home directory that cannot be made: configuration error (2), the
# upload untouched.
cp "$src/demo/board/FILES/UPLOADS/DEMO.ARJ" "$up/LOCKED.ARJ"
printf 'not a directory' >"$tmp/plain-file"
code=0
(cd "$up" && MRV_HOME=$tmp/plain-file/home "$hook" LOCKED.ARJ 6 Joe >/dev/null 2>"$tmp/err") || code=$?
[ "$code" = 2 ] || { bad "an unusable home ended with $code, not 2"; cat "$tmp/err"; }
[ -f "$up/LOCKED.ARJ" ] || bad "an unusable home moved the upload"

# The name reached the log as the BBS gave it, quotes and all.
grep -aqF "John \"Q\" O'Brien \$(touch PWNED)" "$board/MRV/MRVHK001.LOG" || bad "the quoted name is not in node 1's log"
grep -aqF "Jane Doe" "$board/MRV/MRVHK002.LOG" || bad "the name given in words is not in node 2's log"

[ "$fail" -eq 0 ] && echo "upload hook: ok"
exit "$fail"
