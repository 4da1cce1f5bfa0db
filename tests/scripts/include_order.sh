#!/usr/bin/env bash
# Checks that every #include "..." of program code runs down the folder order.
#
# The folder order, lowest first. A folder includes its own headers and those
# of folders earlier in the list, never those of a later one:
#
#   platform    the platform layer (its backends platform/headless, platform/sdl count as platform)
#   state       the program-wide state: MainFrame, flags, InversionSettings, command ids
#   data        the survey data set, its files and the shared services
#   lsq         the least-squares engine
#   forward     model layout and forward modelling
#   settings    settings dialogs and DisplaySettings
#   draw        section drawing
#   invert      the inversion drivers of surface data
#   borehole    cross-borehole models and drivers
#   sip         spectral-IP and cylinder models and driver
#   dataedit    importers, the editing windows, the error statistics window
#   display     the Display Sections Window and the results-file reader
#   cyldisplay  the Cylindrical Sections Window
#   resources   menus and dialog templates
#   frame       the main frame: entry, main window, commands
#
# supportgen (the vorandel program) shares only the platform layer: it
# includes platform and itself, and no folder of kalvorin includes it.
#
# Usage: include_order.sh <build folder> <source folder>. It first runs the
# check on a small tree of its own with one upward include, which must be
# found, then on the source folder.
set -euo pipefail

order=(platform state data lsq forward settings draw invert borehole sip dataedit display cyldisplay
       resources frame)

# Allowed upward includes, one per line: "<from folder> <to folder>  <reason>". None today.
exceptions=(
)

# Rank of each folder in the order (looked up without a subshell per include).
declare -A rankof=()
for i in "${!order[@]}"; do rankof[${order[$i]}]=$i; done

allowed_exception() {  # allowed_exception <from> <to>
  local e f t
  for e in "${exceptions[@]+"${exceptions[@]}"}"; do
    read -r f t _ <<<"$e"
    [ "$f" = "$1" ] && [ "$t" = "$2" ] && return 0
  done
  return 1
}

# Prints one line per include that runs up the order and returns their count
# (0: the tree is in order).
check_tree() {
  local root=$1 bad=0 file line inc from to rf rt
  while IFS=: read -r file line inc; do
    from=${file#"$root"/}; from=${from%%/*}
    to=${inc#*\"}; to=${to%%\"*}
    case "$to" in */*) to=${to%%/*} ;; *) continue ;; esac
    [ "$from" = "$to" ] && continue
    if [ "$from" = supportgen ] || [ "$to" = supportgen ]; then
      if [ "$from" = supportgen ] && [ "$to" = platform ]; then continue; fi
      echo "${file#"$root"/}:$line: $from/ includes $to/ (vorandel shares only the platform layer)"
      bad=$((bad + 1)); continue
    fi
    rf=${rankof[$from]:--1}; rt=${rankof[$to]:--1}
    if [ "$rt" -lt 0 ]; then
      echo "${file#"$root"/}:$line: $from/ includes $to/, which is not in the folder order"
      bad=$((bad + 1)); continue
    fi
    if [ "$rt" -gt "$rf" ] && ! allowed_exception "$from" "$to"; then
      echo "${file#"$root"/}:$line: $from/ includes $to/, which is above it in the folder order"
      bad=$((bad + 1))
    fi
  done < <(cd "$root" && for d in "${order[@]}" supportgen; do
             [ -d "$d" ] && find "$d" \( -name '*.cpp' -o -name '*.h' \) -print0
           done | sort -z | xargs -0 -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
           sed "s|^|$root/|")
  return $((bad > 0 ? 1 : 0))
}

src=${2:?usage: include_order.sh <build folder> <source folder>}

# The check must see an upward include: a small tree with one.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/draw" "$scratch/frame" "$scratch/state" "$scratch/supportgen"
printf '#include "state/mainframe.h"\n#include "draw/draw.h"\n' > "$scratch/frame/main.cpp"
printf '// A section.\n#include "state/mainframe.h"\n#include "frame/commands.h"\n' > "$scratch/draw/section.cpp"
printf '#include "platform/platform.h"\n#include "data/survey.h"\n' > "$scratch/supportgen/gen.cpp"
if out=$(check_tree "$scratch"); then
  echo "FAIL: the planted upward includes were not found"
  exit 1
fi
expected=("draw/section.cpp:3: draw/ includes frame/, which is above it in the folder order"
          "supportgen/gen.cpp:2: supportgen/ includes data/ (vorandel shares only the platform layer)")
for e in "${expected[@]}"; do
  grep -qxF "$e" <<<"$out" || { echo "FAIL: expected \"$e\", got:"; echo "$out"; exit 1; }
done
[ "$(wc -l <<<"$out")" -eq 2 ] || { echo "FAIL: more than the planted includes reported:"; echo "$out"; exit 1; }

if ! out=$(check_tree "$src"); then
  echo "Includes that run up the folder order:"
  echo "$out"
  exit 1
fi
echo "include order: every include of program code runs down the folder order"
