#!/usr/bin/env bash
# Holds the behaviour page, the code and HACKING.md together: every heading
# of docs/behaviour.md is cited in code ("// Behaviour: <heading>", "#" in
# scripts), every citation names a heading, no code cites the page without
# a heading, and HACKING.md's table gives each heading a row whose files
# all carry its citation. With --table it prints that table's rows as the
# citations in src/ and tools/ make them, to paste into HACKING.md.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 1
status=0
report() { echo "behaviour: $1"; status=1; }

mapfile -t headings < <(sed -nE 's/^### (.+[^ ])[[:space:]]*$/\1/p' docs/behaviour.md)
declare -A isHeading=()
for heading in "${headings[@]}"; do isHeading[$heading]=1; done

# Citations as "file<TAB>heading".
code_dirs=(src tools fuzz tests bench scripts)
citations=$(grep -rnoE '(//|#) Behaviour: .*[^ ]' "${code_dirs[@]}" --include='*.cpp' --include='*.h' \
  --include="*.js" --include="*.sh" --exclude=check_behaviour.sh 2>/dev/null | sed -E 's/^([^:]+):[0-9]+:(\/\/|#) Behaviour: /\1\t/')
declare -A cited=()
while IFS=$'\t' read -r file heading; do
  [[ -n $file ]] || continue
  if [[ -z ${isHeading[$heading]:-} ]]; then
    report "$file cites \"$heading\", which is no heading of docs/behaviour.md"
  fi
  cited["$heading"]+="$file "
done <<<"$citations"

if [[ ${1:-} == --table ]]; then
  for heading in "${headings[@]}"; do
    files=$(tr ' ' '\n' <<<"${cited[$heading]:-}" | grep -E '^(src|tools)/' | sort -u | sed 's/.*/`&`/' | paste -sd, - | sed 's/,/, /g')
    echo "| $heading | $files |"
  done
  exit 0
fi

for heading in "${headings[@]}"; do
  [[ -n ${cited[$heading]:-} ]] || report "\"$heading\" is cited nowhere: put \"// Behaviour: $heading\" at the code that does it"
done

vague=$(grep -rnF '(docs/behaviour.md)' "${code_dirs[@]}" --include='*.cpp' --include='*.h' --include='*.js' 2>/dev/null)
[[ -z $vague ]] || report "cite a heading, not the page: $vague"

# HACKING.md: "| heading | `file`, `file` |" for every heading.
for heading in "${headings[@]}"; do
  row=$(grep -F "| $heading |" HACKING.md | head -n 1)
  if [[ -z $row ]]; then
    report "HACKING.md has no row for \"$heading\" (tools/check_behaviour.sh --table prints the rows)"
    continue
  fi
  mapfile -t listed < <(grep -oE '`[^`]+`' <<<"$row" | tr -d '`')
  [[ ${#listed[@]} -gt 0 ]] || report "HACKING.md's row for \"$heading\" names no file"
  for file in "${listed[@]}"; do
    [[ " ${cited[$heading]:-} " == *" $file "* ]] || report "HACKING.md names $file for \"$heading\", which does not cite it"
  done
done

[[ $status -eq 0 ]] && echo "behaviour: ok (${#headings[@]} items)"
exit $status
