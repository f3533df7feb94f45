#!/usr/bin/env bash
# The manual pages: groff reads them without a warning, morvante(1) names
# every option `morvante --help` lists, mrvcfg(1) every option of
# `mrvcfg --help`, and morvante.cfg(5) every field `mrvcfg --show` prints.
#   tests/doc/man_pages.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/mrv-man.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

for page in morvante.1 mrvcfg.1 morvante-upload-test.1 morvante.cfg.5; do
  warnings=$(groff -ww -z -man "$src/doc/$page" 2>&1) || bad "groff failed on $page"
  [ -z "$warnings" ] || bad "groff warns on $page: $warnings"
done

# The page's text as a reader searches it: roff's escaped minus and zero-width
# marks taken out.
page_text() { sed -e 's/\\-/-/g' -e 's/\\&//g' -e 's/\\c$//' "$src/doc/$1"; }

# Options of a usage text: /X, /X:, /.<ext>, -h, --long.
options_of() { grep -oE '(^|[ [|])(/[A-Z?.][A-Z&]*:?|--?[a-z][a-z-]*)' | sed -E 's/^[ [|]//' | sort -u; }

check_options() {
  local page=$1 usage=$2 text
  text=$(page_text "$page")
  local count=0
  while read -r opt; do
    count=$((count + 1))
    grep -qF -- "$opt" <<<"$text" || bad "$page does not name $opt"
  done < <(options_of <<<"$usage")
  [ "$count" -ge 5 ] || bad "only $count options found in the usage of $page"
}

export MRV_HOME=$tmp/home MRV_DRIVES="C=$tmp"
check_options morvante.1 "$("$build/bin/morvante" --help </dev/null | iconv -f CP437 -t UTF-8)"
check_options mrvcfg.1 "$("$build/bin/mrvcfg" --help)"

# The exit-code section of morvante(1) lists exactly the codes of
# checker/state/exit_codes.h.
codes=$(sed -n 's/^constexpr int k[A-Za-z]* = \([0-9]*\);.*/\1/p' "$src/checker/state/exit_codes.h" | sort -n | tr '\n' ' ')
listed=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$src/doc/morvante.1" | sed -n '/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p}' | sort -n | tr '\n' ' ')
[ -n "$codes" ] && [ "$codes" = "$listed" ] || bad "morvante.1 lists the exit codes '$listed', exit_codes.h has '$codes'"

cfg_text=$(page_text morvante.cfg.5)
fields=$("$build/bin/mrvcfg" --show | sed -n 's/^\([A-Za-z0-9]*\) = .*/\1/p')
[ "$(wc -l <<<"$fields")" -ge 50 ] || bad "mrvcfg --show printed too few fields"
for field in $fields; do
  case $field in
    HackFlags[0-9]*) grep -qF HackFlags1 <<<"$cfg_text" || bad "morvante.cfg.5 does not name $field" ;;
    *) grep -qE "(^|[ \"])$field( |\$)" <<<"$cfg_text" || bad "morvante.cfg.5 does not describe $field" ;;
  esac
done

[ "$fail" -eq 0 ] && echo "man pages: ok"
exit "$fail"
