#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format 14 makes of
# it with the tree's .clang-format, and names every such file. Exits 77
# (a skip for ctest) when clang-format 14 or the git checkout is missing.
# Mend a failure with: clang-format-14 -i FILE...
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 1

format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && [[ $("$candidate" --version) == *"version 14."* ]]; then
    format=$candidate
    break
  fi
done
if [[ -z $format ]]; then
  echo "format: clang-format 14 is missing (Debian package clang-format-14)"
  exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: not a git checkout, no list of tracked files"
  exit 77
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.cc' '*.hpp' | while read -r f; do [[ -f $f ]] && echo "$f"; done)
# One run over every file; each difference is an error naming its file.
output=$("$format" --dry-run --Werror --style=file "${files[@]}" 2>&1)
result=$?
differing=$(grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' <<<"$output" | cut -d: -f1 | sort -u)
if [[ -n $differing ]]; then
  sed 's/^/format: differs from clang-format: /' <<<"$differing"
  exit 1
fi
if [[ $result -ne 0 ]]; then
  echo "format: clang-format failed"
  echo "$output"
  exit 1
fi
echo "format: ok (${#files[@]} files)"
