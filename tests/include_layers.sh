#!/usr/bin/env bash
# The game's folders include only their own headers and those of the floors below them, and only
# the platform folder includes SDL or the window system's headers.
#   platform            the kit, the hosts and the system files: includes nothing of the game
#   records             shared records, the picture table and their shared drawing: the kit only
#   save, units         the saved files; the rules of play with the battle records they change
#   battle, title       the two scenes
#   app                 the entry point and the frame loop
# tools/, board/ (the board service), web/ (the page and its entry point), tests/, benchmarks/ and fuzz/ may include anything.
# The game calls the kit through platform/kit/kit.h and a few named system headers; it never
# includes the kit's shared internals, the host table or the scripted host, which the desktop game
# does not even link.
set -uo pipefail
source=${2:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$source" || exit 1

declare -A floor=([platform]=0 [records]=1 [save]=2 [units]=2 [battle]=3 [title]=3 [app]=4)
free=" tools board web tests benchmarks fuzz game build "
hidden=" platform/kit/internal.h platform/hosts/host.h platform/hosts/scripted.h "

faults=0
fault() { echo "$1"; faults=$((faults + 1)); }

for dir in */; do
  dir=${dir%/}
  [[ -n "${floor[$dir]+set}" || "$free" == *" $dir "* || "$dir" == build* ]] && continue
  if compgen -G "$dir/*.cpp" > /dev/null || compgen -G "$dir/*.h" > /dev/null; then
    fault "$dir/: a source folder with no place in the order; add it to tests/include_layers.sh"
  fi
done

shopt -s globstar nullglob
for dir in "${!floor[@]}"; do
  for file in "$dir"/**/*.cpp "$dir"/**/*.h; do
    line=0
    while IFS= read -r text; do
      line=$((line + 1))
      [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+) ]] || continue
      quote=${BASH_REMATCH[1]} target=${BASH_REMATCH[2]}
      if [[ "$dir" != platform && "$target" =~ ^(SDL|X11/|windows\.h) ]]; then
        fault "$file:$line: includes $target: only platform/ talks to the system"
        continue
      fi
      [[ "$quote" == '"' ]] || continue
      into=${target%%/*}
      [[ "$into" == "$target" ]] && { fault "$file:$line: \"$target\" names no folder"; continue; }
      [[ "$into" == "$dir" ]] && continue
      if [[ "$hidden" == *" $target "* ]]; then
        fault "$file:$line: includes $target, which the game's folders may not include"
        continue
      fi
      if [[ -z "${floor[$into]+set}" ]]; then
        fault "$file:$line: includes $target from $into/, which the game may not use"
      elif (( floor[$into] >= floor[$dir] )); then
        fault "$file:$line: $dir/ includes $target from $into/, which is not below it"
      fi
    done < "$file"
  done
done

# Inside the platform the doors open one way: the hosts include the kit, never the other way round,
# and the hosts that show the game reach the kit through hosts/host.h alone.
for file in platform/kit/*.cpp platform/kit/*.h; do
  while IFS=: read -r line _; do
    fault "$file:$line: includes a host's header; the hosts include the kit, not the other way round"
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/hosts/' "$file")
done
for file in platform/hosts/window.cpp platform/hosts/web.cpp; do
  if grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/kit/internal.h"' "$file"; then
    fault "$file: includes platform/kit/internal.h; a shown host reaches the kit through hosts/host.h"
  fi
done

if (( faults > 0 )); then
  echo "$faults include(s) out of order"
  exit 1
fi
echo "ok"
