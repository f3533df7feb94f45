#!/bin/sh
# The English catalogue against the sources: every text marked for
# translation has an English entry, and every English text fits where the
# German one stands: never longer, and exactly as long where the German is
# a field padded with blanks (two or more at its end). Placeholders (%1..%9)
# stay, and every English character exists in CP437.
# Usage: catalogue.sh <build dir> <source dir>
set -eu
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$src/po/extract.sh" "$src" "$tmp/marked.pot"
# msgcmp counts untranslated and fuzzy entries as missing.
msgcmp "$src/po/en.po" "$tmp/marked.pot"
msgattrib --no-wrap --no-obsolete -o "$tmp/en.po" "$src/po/en.po"
python3 - "$tmp/en.po" <<'PY'
import re, sys

def unquote(s):
    return bytes(s, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")

entries, key, cur = [], None, {}
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    m = re.match(r'^(msgid|msgstr) "(.*)"$', line)
    if m:
        key = m.group(1)
        if key == "msgid" and cur:
            entries.append(cur)
            cur = {}
        cur[key] = unquote(m.group(2))
    elif line.startswith('"') and key:
        cur[key] += unquote(line[1:-1])
if cur:
    entries.append(cur)

bad = []
for e in entries:
    de, en = e.get("msgid", ""), e.get("msgstr", "")
    if not de:
        continue
    why = None
    if len(en) > len(de):
        why = "longer than the German (%d > %d)" % (len(en), len(de))
    elif de.endswith("  ") and len(en) != len(de):
        why = "a padded field of %d, English has %d" % (len(de), len(en))
    elif sorted(re.findall(r"%[1-9]", de)) != sorted(re.findall(r"%[1-9]", en)):
        why = "placeholders differ"
    else:
        try:
            en.encode("cp437")
        except UnicodeEncodeError:
            why = "a character CP437 lacks"
    if why:
        bad.append("%s: %r -> %r" % (why, de, en))
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY
