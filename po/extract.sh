#!/bin/sh
# Writes the template of every text marked Tr(...) or TrNoop(...) in the
# programs' sources to <out.pot>, in UTF-8.
# Usage: po/extract.sh <source dir> <out.pot>
# The sources keep their texts as CP437 bytes, an encoding xgettext does not
# read: it reads them byte for byte as Latin-1, and the bytes are then taken
# as CP437.
set -eu
src=$1
out=$2
cd "$src"
files=$(find checker editor tui common config platform -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
xgettext --from-code=ISO-8859-1 --language=C++ --keyword=Tr --keyword=TrNoop \
  --package-name=morvante --no-wrap --sort-by-file -o - $files |
  python3 -c 'import sys; t = sys.stdin.buffer.read().decode("utf-8"); sys.stdout.buffer.write(t.encode("latin-1").decode("cp437").encode("utf-8"))' > "$out"
