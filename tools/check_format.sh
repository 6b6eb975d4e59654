#!/usr/bin/env bash
# Fails when a tracked C++ or JavaScript file (the page's modules and its
# tests) differs from what clang-format 14 makes of it with the tree's
# .clang-format, and names every such file. Exits 77
# (a skip for ctest) when clang-format 14 or the git checkout is missing.
# Mend a failure with: clang-format-14 -i FILE... (a .cjs file, which
# clang-format does not know by its name: tools/check_format.sh --fix).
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

tracked() { git ls-files -- "$@" | while read -r f; do [[ -f $f ]] && echo "$f"; done; }
mapfile -t files < <(tracked '*.cpp' '*.h' '*.cc' '*.hpp' '*.js' '*.mjs')
# node's CommonJS files: clang-format takes a file's language from its
# name and knows no .cjs, so each is given on stdin as JavaScript.
mapfile -t commonjs < <(tracked '*.cjs')
if [[ ${1:-} == --fix ]]; then
  "$format" -i --style=file "${files[@]}"
  for f in "${commonjs[@]}"; do
    "$format" --style=file --assume-filename="${f%.cjs}.js" <"$f" >"$f.formatted" && mv "$f.formatted" "$f"
  done
fi
# One run over every file; each difference is an error naming its file.
output=$("$format" --dry-run --Werror --style=file "${files[@]}" 2>&1)
result=$?
for f in "${commonjs[@]}"; do
  more=$("$format" --dry-run --Werror --style=file --assume-filename="${f%.cjs}.js" <"$f" 2>&1) || result=1
  output+=$'\n'${more//${f%.cjs}.js/$f}
done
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
echo "format: ok ($((${#files[@]} + ${#commonjs[@]})) files)"
