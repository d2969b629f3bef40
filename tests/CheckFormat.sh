#!/usr/bin/env bash
# Every C++ file of the tree is as clang-format, with the root's .clang-format, writes it.
#   CheckFormat.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
if ! clang-format --dry-run --Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/huecast-format.$$"; then
  grep -E '^[^ ].*(warning|error):' "${TMPDIR:-/tmp}/huecast-format.$$" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /'
  rm -f "${TMPDIR:-/tmp}/huecast-format.$$"
  echo "run: clang-format -i on the files above"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/huecast-format.$$"
echo "format: ok (${#files[@]} files)"
