#!/usr/bin/env bash
# Refuses an include of a higher layer, and any use of the host's file API
# outside platform/. Layers, lowest first:
#   base/  <  platform/  <  common/ (with common/files/ < common/log/)  <  config/
#   <  tui/  <  exec/  <  checker/ editor/
# Inside checker/, lowest first: state/ (the run's state) and beside it
# screens/ (told what to show, they read no run state) < services/
# (not-checked, run end, check database, node waiting, list update, result
# line) < bases/ (the file-base records and writers) <
# archive/ and checks/ (the archive steps and the checks, one layer) <
# drivers/ (the command line, configuration, the upload and base drivers).
# formats/ (readers of archive headers, pure functions of bytes) may use base/
# only; the checker and tools/ use it. tools/ (the DOS tool personalities, a
# Linux program of their own that works on host paths) may use base/,
# platform/ and formats/ only; exec/ runs them in the checker's process, so
# it may use tools/.
set -u
top=${1:-.}
cd "$top" || exit 2
fail=0

below_checker="base/|platform/|formats/|common/|config/|tui/|exec/"
checker_layers="checker/state checker/screens checker/services checker/bases checker/archive checker/checks checker/drivers"

allowed() {  # folder -> include prefixes it may use
  case "$1" in
    base) echo "base/" ;;
    formats) echo "base/|formats/" ;;
    platform) echo "base/|platform/" ;;
    common) echo "base/|platform/|common/[^/]*\\.h" ;;
    common/files) echo "base/|platform/|common/[^/]*\\.h|common/files/" ;;
    common/log) echo "base/|platform/|common/" ;;
    config) echo "base/|platform/|common/|config/" ;;
    tui) echo "base/|platform/|common/|config/|tui/" ;;
    exec) echo "base/|platform/|tools/|common/|config/|tui/|exec/" ;;
    checker/state) echo "$below_checker|checker/state/" ;;
    checker/screens) echo "$below_checker|checker/screens/" ;;
    checker/services) echo "$below_checker|checker/(state|screens|services)/" ;;
    checker/bases) echo "$below_checker|checker/(state|screens|services|bases)/" ;;
    checker/archive|checker/checks) echo "$below_checker|checker/(state|screens|services|bases|archive|checks)/" ;;
    checker/drivers) echo "$below_checker|checker/" ;;
    editor) echo "base/|platform/|common/|config/|tui/|editor/" ;;
    tools) echo "base/|platform/|formats/|tools/" ;;
  esac
}

for dir in base formats platform common common/files common/log config tui exec $checker_layers editor tools; do
  [ -d "$dir" ] || continue
  pattern=$(allowed "$dir")
  depth=$([ "$dir" = common ] && echo "-maxdepth 1" || echo "")
  while IFS= read -r file; do
    while IFS= read -r inc; do
      path=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$inc")
      if ! grep -qE "^($pattern)" <<<"$path"; then
        echo "$file: includes $path from a higher layer"
        fail=1
      fi
    done < <(grep -E '^#include "' "$file")
  done < <(find "$dir" $depth \( -name '*.h' -o -name '*.cpp' \) | sort)
done

# Every file of checker/ stands in one of its layers.
stray=$(find checker -mindepth 1 \( -name '*.h' -o -name '*.cpp' \) | grep -vE "^($(tr ' ' '|' <<<"$checker_layers"))/[^/]+$")
if [ -n "$stray" ]; then
  echo "outside the checker's layer folders:"
  echo "$stray"
  fail=1
fi

# Only platform/ talks to the host's file system.
host_api='#include <(filesystem|fstream|dirent\.h|fcntl\.h|unistd\.h|sys/stat\.h|sys/xattr\.h)>|\b(fopen|opendir|unlink|rmdir|mkdir)\s*\('
hits=$(grep -rnE "$host_api" base formats common config tui exec checker editor 2>/dev/null)
if [ -n "$hits" ]; then
  echo "host file API outside platform/:"
  echo "$hits"
  fail=1
fi

[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
