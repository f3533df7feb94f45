#!/usr/bin/env bash
# Installs the build into a temp prefix and checks an upload with the
# installed checker: bin/morvante must find its DOS tool personalities in
# libexec/morvante beside bin/, with no MRV_TOOLS and nothing from the build
# or source tree.
#   tests/install_run.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d /tmp/mrv-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/morvante bin/mrvcfg libexec/morvante/arj libexec/morvante/pkzip libexec/morvante/scan; do
  [ -x "$tmp/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
cp -r "$src/demo/board" "$tmp/board"
unset MRV_TOOLS
export MRV_DRIVES="C=$tmp/board" MRV_HOME="$tmp/board/MRV" MRV_CLAMAV_DB="$tmp/board/MRV/EICAR.HDB"
code=0
(cd "$tmp" && "$tmp/prefix/bin/morvante" 'C:\FILES\UPLOADS\DEMO.ARJ' /N:1 /DEB </dev/null >/dev/null 2>&1) || code=$?
[ "$code" -eq 0 ] || { echo "morvante ended with $code"; cat "$tmp/board/MRV/"*.LOG; exit 1; }
[ -f "$tmp/board/FILES/UPLOADS/DEMO.ZIP" ] || { echo "DEMO.ARJ was not converted"; cat "$tmp/board/MRV/"*.LOG; exit 1; }
[ ! -e "$tmp/board/FILES/UPLOADS/DEMO.ARJ" ] || { echo "DEMO.ARJ is still there"; exit 1; }
grep -q "No problems detected" "$tmp/board/MRV/MRVHK001.LOG" || { echo "no verdict in the log"; cat "$tmp/board/MRV/MRVHK001.LOG"; exit 1; }
# The packers that ran were the installed personalities.
debug=$(iconv -f CP437 -t UTF-8 "$tmp/board/MRV/MORVANTE.DEB")
grep -q "EXECWIN : .*LIBEXEC\\\\MORVANTE\\\\ARJ" <<<"$debug" || { echo "the installed ARJ personality did not run:"; grep EXECWIN <<<"$debug"; exit 1; }
if grep -qF "$build" <<<"$debug" || grep -qF "$src/" <<<"$debug"; then
  echo "the installed checker used the build or source tree:"; grep EXECWIN <<<"$debug"; exit 1
fi
echo "installed run: ok"
