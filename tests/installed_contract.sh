#!/usr/bin/env bash
# The checker's outside contract, through the installed programs as a sysop
# and a board's upload hook meet them:
#  - a wrong command line ends with exit code 64 (2 for a /C: file that is not
#    there), says why on standard error naming the parameter, and makes,
#    reads or writes nothing; the usage asked for ends with 0;
#  - without MRV_HOME the home directory is ~/.config/morvante, made on first
#    use with a notice; nothing is written beside the installed programs;
#  - a configuration saved by the editor names our own scanner independently
#    of the install prefix: installed under a second prefix (the first one
#    removed) the same upload is checked and scanned;
#  - a scanner without a signature database is named as such (exit code 3).
#   tests/installed_contract.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d /tmp/mrv-contract.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

p1=$tmp/first-prefix p2=$tmp/second/prefix
cmake --install "$build" --prefix "$p1" >/dev/null
cp -r "$src/demo/board" "$tmp/board"
unset MRV_TOOLS MRV_HOME XDG_CONFIG_HOME XDG_DATA_HOME
export HOME=$tmp/home MRV_DRIVES="C=$tmp/board" MRV_CLAMAV_DB="$tmp/board/MRV/EICAR.HDB" LANG=C.UTF-8
mkdir -p "$HOME"
up=$tmp/board/FILES/UPLOADS

# Everything the programs could touch: the user's home, the board, the prefix.
state() { (cd "$tmp" && find home board first-prefix -printf '%p %s %T@\n' | sort); }

# args... -> exit code, standard output and standard error of one run in the
# upload directory.
run() {
  code=0
  (cd "$up" && "$p1/bin/morvante" "$@" </dev/null >"$tmp/out" 2>"$tmp/err") || code=$?
}

before=$(state)
# Each case: expected exit code | text on standard error | arguments (";" between).
while IFS='|' read -r want text args; do
  [ -n "$want" ] || continue
  IFS=';' read -r -a argv <<<"$args"
  [ -n "$args" ] || argv=()
  run "${argv[@]}"
  [ "$code" -eq "$want" ] || fail "morvante ${argv[*]}: exit code $code, expected $want; stderr: $(cat "$tmp/err")"
  grep -qF -- "$text" "$tmp/err" || fail "morvante ${argv[*]}: stderr lacks \"$text\": $(cat "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "morvante ${argv[*]}: wrote to standard output: $(cat "$tmp/out")"
  [ "$(state)" = "$before" ] || fail "morvante ${argv[*]} touched files: $(diff <(echo "$before") <(state) || true)"
done <<EOF
64|MORVANTE: no archive given|
64|/srv/nothere/FOO.ZIP: no such|/srv/nothere/FOO.ZIP
64|nope.zip: no such file|nope.zip
64|--bogus: unknown option|--bogus
64|/X: unknown option|/X
64|/X: unknown option|DEMO.ARJ;/X
64|: is a directory|$tmp/board/FILES
64|C:\\NODIR\\*.ZIP: no such directory|C:\\NODIR\\*.ZIP
64|DEMO.ARJ: the archive comes first|/N:1;DEMO.ARJ
64|/A: belongs in the first place|DEMO.ARJ;/A
64|OTHER.ZIP: unexpected parameter|DEMO.ARJ;OTHER.ZIP
64|FOO: unexpected parameter (/BASE|/BASE;FOO
64|/C:: names no configuration file|DEMO.ARJ;/C:
2|/C:NODE9: Couldn't find CFG-File|DEMO.ARJ;/C:NODE9
2|Couldn't find CFG-File: Z:\\|DEMO.ARJ;/C:$tmp/none.cfg
EOF
# A drive letter given twice is a configuration error for both programs.
for prog in morvante mrvcfg; do
  code=0
  (cd "$up" && MRV_DRIVES="C=$tmp/board;c=$tmp" "$p1/bin/$prog" --show DEMO.ARJ </dev/null >/dev/null 2>"$tmp/err") || code=$?
  [ "$code" -eq 2 ] && grep -qF "drive C: is given twice" "$tmp/err" || fail "$prog with C twice: $code $(cat "$tmp/err")"
done
[ "$(state)" = "$before" ] || fail "a faulty MRV_DRIVES touched files"
# An empty parameter (an upload hook's variable that came out empty).
run ""
[ "$code" -eq 64 ] && grep -qF "the archive name is empty" "$tmp/err" || fail "an empty parameter: $code $(cat "$tmp/err")"
for help in "/?" -h --help; do
  run "$help"
  [ "$code" -eq 0 ] || fail "morvante $help ended with $code"
  for line in " /DEB " " /T:+|-   :" " /U <Name>:" " 64 = falscher Aufruf" " 3 = nicht geprüft"; do
    grep -qF -- "$line" "$tmp/out" || fail "morvante $help: the usage lacks \"$line\""
  done
done
[ "$(state)" = "$before" ] || fail "the usage touched files"
# A wildcard that matches nothing in an existing directory is a run with
# nothing to do.
MRV_HOME=$tmp/board/MRV run '*.LZH'
[ "$code" -eq 0 ] && grep -qF "Nothing to do" "$tmp/board/MRV/MORVANTE.LOG" || fail "an empty wildcard: exit $code"

# A run without MRV_HOME: the per-user home, made once with a notice.
home=$HOME/.config/morvante
run 'C:\FILES\UPLOADS\DEMO.ARJ' /N:1
[ "$code" -eq 0 ] || fail "the first run ended with $code: $(cat "$tmp/err" "$home/MRVHK001.LOG")"
grep -qF "made the home directory $home" "$tmp/err" || fail "no notice of the new home: $(cat "$tmp/err")"
grep -q "No problems detected" "$home/MRVHK001.LOG" || fail "no verdict in $home/MRVHK001.LOG"
[ "$(ls "$p1/bin")" = "$(printf 'morvante\nmorvante-upload-test\nmrvcfg')" ] || fail "written beside the programs: $(ls "$p1/bin")"
[ ! -e "$HOME/.local/share/morvante" ] || fail "a default drive was made though MRV_DRIVES maps C:"
mv "$up/DEMO.ZIP" "$tmp/DEMO.ZIP.checked"
cp "$src/demo/board/FILES/UPLOADS/DEMO.ARJ" "$up/"

# The editor saves the configuration, the scanner given by its installed
# path; nothing in the file may depend on the prefix.
"$p1/bin/mrvcfg" --set "ScannerPath=$p1/libexec/morvante/scan" VirusScan=1 ScanAlways=1 >/dev/null 2>&1 ||
  fail "mrvcfg --set failed"
if grep -qaF "LIBEXEC" "$home/MORVANTE.CFG"; then fail "the saved configuration names the install directory: $("$p1/bin/mrvcfg" --show | grep -a LIBEXEC)"; fi
grep -qaF "SCAN.EXE" "$home/MORVANTE.CFG" || fail "the scanner is not stored by its program name"
"$p1/bin/mrvcfg" --show | grep -qx "ScannerPath = SCAN.EXE" || fail "--show: $("$p1/bin/mrvcfg" --show | grep ScannerPath)"
"$p1/bin/mrvcfg" --show | "$p1/bin/mrvcfg" --set - >/dev/null || fail "--show fed to --set - was refused"

# Reinstalled elsewhere, the old prefix gone: the same upload is scanned.
cmake --install "$build" --prefix "$p2" >/dev/null
rm -rf "$p1"
code=0
(cd "$up" && "$p2/bin/morvante" 'C:\FILES\UPLOADS\DEMO.ARJ' /N:2 /DEB </dev/null >"$tmp/out" 2>"$tmp/err") || code=$?
[ "$code" -eq 0 ] || fail "after the reinstall: exit $code: $(iconv -f CP437 -t UTF-8 "$home/MRVHK002.LOG")"
grep -q "No problems detected" "$home/MRVHK002.LOG" || fail "after the reinstall: no verdict"
iconv -f CP437 -t UTF-8 "$home/MORVANTE.DEB" | grep -q "EXECWIN : .*SECOND.PREFIX.LIBEXEC.MORVANTE.SCAN" ||
  fail "the scanner of the second prefix did not run: $(grep -a EXECWIN "$home/MORVANTE.DEB")"

# A ClamAV without signatures: the upload is not checked, and the cause is named.
mkdir "$tmp/nodb"
code=0
(cd "$up" && MRV_CLAMAV_DB=$tmp/nodb "$p2/bin/morvante" DEMO.ZIP </dev/null >"$tmp/out" 2>&1) || code=$?
[ "$code" -eq 3 ] || fail "a scanner without signatures: exit $code: $(cat "$tmp/out")"
grep -qF "DEMO.ZIP: Not checked: the virus scanner has no signatures (run freshclam) -> " "$tmp/out" ||
  fail "a scanner without signatures is not named: $(cat "$tmp/out")"
echo "installed contract: ok"
