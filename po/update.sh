#!/bin/sh
# Brings po/morvante.pot and po/en.po up to the texts marked in the sources:
# new texts enter en.po untranslated, for a translator to fill in.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/po/extract.sh" "$root" "$root/po/morvante.pot"
msgmerge --quiet --update --backup=none --no-wrap --no-fuzzy-matching "$root/po/en.po" "$root/po/morvante.pot"
