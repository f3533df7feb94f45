#!/usr/bin/env bash
# The example units and the logrotate snippet of contrib/: systemd-analyze
# verify accepts an instance of each unit (when systemd-analyze is there),
# and logrotate reads the snippet without an error (when logrotate is there).
# The units' program is pointed at the build's checker, which verify wants
# to find executable.
#   tests/contrib/units.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/mrv-units.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail=0

if command -v systemd-analyze >/dev/null; then
  for unit in service timer path; do
    sed "s#/usr/bin/morvante#$build/bin/morvante#" "$src/contrib/systemd/morvante-base@.$unit" \
      >"$tmp/morvante-base@.$unit"
  done
  ln -s "morvante-base@.service" "$tmp/morvante-base@demo.service"
  ln -s "morvante-base@.timer" "$tmp/morvante-base@demo.timer"
  ln -s "morvante-base@.path" "$tmp/morvante-base@demo.path"
  if ! (cd "$tmp" && SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no \
          morvante-base@demo.service morvante-base@demo.timer morvante-base@demo.path) >"$tmp/verify" 2>&1 ||
     [ -s "$tmp/verify" ]; then
    echo "FAIL: systemd-analyze verify:"; cat "$tmp/verify"; fail=1
  fi
else
  echo "systemd-analyze not installed: units not verified"
fi

if command -v logrotate >/dev/null || [ -x /usr/sbin/logrotate ]; then
  mkdir -p "$tmp/home"
  touch "$tmp/home/MORVANTE.LOG"
  sed -e "s#/home/bbs/.config/morvante#$tmp/home#g" -e '/^ *su /d' -e '/^ *create /d' \
    "$src/contrib/logrotate/morvante" >"$tmp/logrotate.conf"
  if ! PATH=$PATH:/usr/sbin logrotate --debug --state "$tmp/state" "$tmp/logrotate.conf" >"$tmp/rotate" 2>&1 ||
     grep -qi 'error' "$tmp/rotate"; then
    echo "FAIL: logrotate:"; cat "$tmp/rotate"; fail=1
  fi
else
  echo "logrotate not installed: snippet not read"
fi
[ "$fail" -eq 0 ] && echo "units: ok"
exit "$fail"
