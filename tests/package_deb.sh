#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control fields
# and contents, unpacks it into a scratch root and checks the demo board's
# upload with the packaged programs (nothing of the build or source tree).
# lintian, when installed, must report no errors. With CI=true, as root,
# the package of a build without sanitizers is also installed with apt-get
# and the demo runs against /usr/bin/morvante.
#   tests/package_deb.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
# The package is made from the normal build only: a sanitizer build's
# programs need the sanitizer runtime and are no programs to ship.
if grep -q '^MRV_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "sanitizer build: no package made from it"
  exit 0
fi
tmp=$(mktemp -d /tmp/mrv-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/out/morvante_*.deb)

field() { dpkg-deb -f "$deb" "$1"; }
# The package names of a relation field, without versions.
names() { field "$1" | tr ',' '\n' | sed -e 's/^ *//' -e 's/ .*//'; }
[ "$(field Package)" = morvante ] || fail "Package is $(field Package)"
for dep in arj zip unzip lhasa clamav libc6 libstdc++6; do
  grep -qxF "$dep" <<<"$(names Depends)" || fail "Depends lacks $dep: $(field Depends)"
done
for rec in jlha-utils arc nomarch unar clamav-daemon; do
  grep -qxF "$rec" <<<"$(names Recommends)" || fail "Recommends lacks $rec: $(field Recommends)"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/morvante usr/bin/mrvcfg usr/libexec/morvante/mrvtool usr/libexec/morvante/arj \
         usr/libexec/morvante/pkunzip usr/libexec/morvante/scan usr/share/man/man1/morvante.1.gz \
         usr/share/man/man1/mrvcfg.1.gz usr/share/man/man1/morvante-upload-test.1.gz usr/share/man/man5/morvante.cfg.5.gz \
         usr/share/doc/morvante/copyright usr/share/doc/morvante/changelog.gz \
         usr/share/doc/morvante/README.md usr/bin/morvante-upload-test \
         usr/share/doc/morvante/examples/systemd/morvante-base@.service \
         usr/share/locale/en/LC_MESSAGES/morvante.mo; do
  [ -e "$root/$f" ] || fail "not in the package: /$f"
done
if find "$root" -type f -exec grep -lF "$build" {} + >/dev/null 2>&1; then
  fail "a packaged file names the build tree"
fi

# The demo board's ARJ upload, checked and converted by the given checker.
demo_run() {
  local morvante=$1 board=$tmp/board-$2 code=0
  cp -r "$src/demo/board" "$board"
  (cd "$tmp" && env -u MRV_TOOLS MRV_DRIVES="C=$board" MRV_HOME="$board/MRV" MRV_CLAMAV_DB="$board/MRV/EICAR.HDB" \
     "$morvante" 'C:\FILES\UPLOADS\DEMO.ARJ' /N:1 </dev/null >"$tmp/out-$2" 2>&1) || code=$?
  [ "$code" -eq 0 ] || { cat "$tmp/out-$2"; fail "$morvante ended with $code"; }
  grep -q ': No problems detected -> .*/DEMO.ZIP$' "$tmp/out-$2" || { cat "$tmp/out-$2"; fail "no result line"; }
  [ -f "$board/FILES/UPLOADS/DEMO.ZIP" ] || fail "DEMO.ARJ was not converted by $morvante"
}
demo_run "$root/usr/bin/morvante" unpacked
# The packaged programs find the packaged catalogue beside them.
env MRV_LANG=en MRV_HOME="$tmp/home" "$root/usr/bin/morvante" --help | grep -q '^ Mode :' ||
  fail "the packaged morvante shows no English under MRV_LANG=en"
env LANG=C MRV_HOME="$tmp/home" "$root/usr/bin/morvante" --help | grep -q '^ Modus :' ||
  fail "the packaged morvante is not German in the C locale"

if command -v lintian >/dev/null; then
  lintian --fail-on error --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1 ||
    { cat "$tmp/lintian.log"; fail "lintian reports errors (or could not run)"; }
  grep -E '^W: ' "$tmp/lintian.log" || true
else
  echo "lintian not installed: not run"
fi

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get install failed"; }
  demo_run /usr/bin/morvante installed
  dpkg -L morvante | grep -qx /usr/share/man/man1/morvante.1.gz || fail "the installed package has no morvante(1)"
fi
echo "package $(basename "$deb"): ok"
