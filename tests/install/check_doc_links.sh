#!/usr/bin/env bash
# Fails when a relative link of a markdown page under DIR names a file that
# is not there (where the pages are installed, the README's links to
# docs/*.md and its pictures must resolve), naming every such link. Links to
# web addresses, mail addresses and anchors of the same page are not files.
# Usage: check_doc_links.sh DIR
set -uo pipefail
dir=$1
[[ -f $dir/README.md ]] || { echo "FAIL: no README.md in $dir"; exit 1; }
broken=0
while IFS= read -r -d '' page; do
  # Every "](target)" of the page, one a line; a title after the target
  # ("](x.png "title")") is not part of it.
  while IFS= read -r target; do
    target=${target%% *}
    target=${target%%#*}
    [[ -z $target || $target == *://* || $target == mailto:* ]] && continue
    if [[ $target == /* || ! -e $(dirname "$page")/$target ]]; then
      echo "FAIL: ${page#"$dir"/} links to $target, which is not in $dir"
      broken=$((broken + 1))
    fi
  done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](//; s/)$//')
done < <(find "$dir" -name '*.md' -print0)
((broken == 0))
