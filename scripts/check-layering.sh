#!/usr/bin/env bash
# The folders' dependencies run one way: each source folder may include its own headers and
# those of the folders its row names, nothing above. A folder with sources but no row fails
# too, so that a new folder is one more line here: a source folder is a top-level folder
# with a CMakeLists.txt. tests/ and bench/ may include any folder.
#   scripts/check-layering.sh [source root]   -> status 0, or 1 with one line per bad include
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A may_include=(
  [calc]=""                                   # standard library only
  [platform]="calc"                           # stand-ins: the core's exceptions and locale
  [output]="calc platform"                    # the listing, Chart1, the result file
  [fit]="calc"                                # the fit's models and solver
  [fitio]="calc fit"                          # measured curves in, fit reports out
  [app]="calc platform output"                # the window tsccalc
  [cli]="calc platform output fit fitio fitchart" # tsccurve
  [fitchart]="calc platform output"           # the fit chart and its pictures
  [fitapp]="calc platform output fit fitio fitchart" # the window tscfit
  [desktop]=""                                # the icon renderer, a build tool
)
not_checked=" tests bench cmake docs scripts "

status=0
for dir in */; do
  folder=${dir%/}
  [[ $not_checked == *" $folder "* ]] && continue
  [ -f "$folder/CMakeLists.txt" ] || continue
  sources=$(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \))
  [ -z "$sources" ] && continue
  if [[ ! -v may_include[$folder] ]]; then
    echo "$folder/: a folder with sources but no row in scripts/check-layering.sh"
    status=1
    continue
  fi
  allowed=" $folder ${may_include[$folder]} "
  while IFS= read -r hit; do
    # hit: file:line:#include "folder/Name.h"
    included=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$hit")
    [ -d "$included" ] || continue
    if [[ $allowed != *" $included "* ]]; then
      echo "$(cut -d: -f1,2 <<<"$hit"): $folder/ may not include $included/ (it may include: ${may_include[$folder]:-nothing})"
      status=1
    fi
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' $sources || true)
done
exit $status
