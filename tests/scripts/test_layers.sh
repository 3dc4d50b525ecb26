#!/usr/bin/env bash
# The project's own includes point down the layers: platform includes nothing of ours above it,
# update and store only platform, no data code includes a window header, and nothing below the
# shell includes the shell.
set -euo pipefail
root="$1"
cd "$root"
fail=0

check() { # <what> <folders...> -- <forbidden include pattern>
  local what="$1"; shift
  local dirs=()
  while [ "$1" != "--" ]; do [ -d "$1" ] && dirs+=("$1"); shift; done
  local pattern="$2"
  local hits
  hits="$(grep -rnE "^#include \"($pattern)" "${dirs[@]}" --include='*.h' --include='*.cpp' || true)"
  if [ -n "$hits" ]; then
    echo "$what:"; echo "$hits"; fail=1
  fi
}

check "platform includes a higher layer" platform -- "lumarc/|update/"
check "update includes a higher layer" update -- "lumarc/|upgrader/"
check "upgrader includes the main program" upgrader -- "lumarc/"
check "store includes a higher layer" lumarc/store -- "lumarc/(core|catalog|accounts|profile|workbench|shell)/|update/"
check "a lower folder includes the shell" lumarc/core lumarc/catalog lumarc/accounts lumarc/profile lumarc/workbench lumarc/store platform update -- "lumarc/shell/"

# Data code (the files the core library builds) never includes a window header; window code
# (every other file of lumarc/ but the command-line programs' own sources) never includes the
# store: it asks the catalog and the other subsystems' logic, which own the database.
widget_headers='^#include [<"](Q(Widget|Dialog|Label|LineEdit|PushButton|WebEngine|Table(View|Widget)|AbstractItemView|HeaderView|StyledItemDelegate|ItemDelegate|Application|ComboBox|GroupBox|MessageBox|Painter|Menu|ScrollBar|ListWidget|TreeView|StatusBar)|QtWidgets|QtGui|platform/(grid_control|screen_message_boxes|fixed_layout|gbk_limit|tab_control|web_pane|page_bridge_engine))'
for list in lumarc/*/CMakeLists.txt; do
  dir="$(dirname "$list")"
  [ "$dir" = lumarc/store ] && continue
  core="$(awk '/target_sources\(lumarc_core/{on=1} on{print} on&&/\)/{on=0}' "$list" \
          | tr ' ()' '\n\n\n' | grep -E '\.(h|cpp)$' || true)"
  programs="$(awk '/add_executable\(/{on=1} on{print} on&&/\)/{on=0}' "$list" \
          | tr ' ()' '\n\n\n' | grep -E '\.(h|cpp)$' || true)"
  for path in "$dir"/*.h "$dir"/*.cpp; do
    [ -e "$path" ] || continue
    f="$(basename "$path")"
    if printf '%s\n' $core | grep -qxF "$f"; then
      hits="$(grep -nE "$widget_headers" "$path" || true)"
      if [ -n "$hits" ]; then echo "core file $path includes a window header:"; echo "$hits"; fail=1; fi
    elif ! printf '%s\n' $programs | grep -qxF "$f"; then
      hits="$(grep -nE '^#include "lumarc/store/' "$path" || true)"
      if [ -n "$hits" ]; then echo "window file $path includes the store:"; echo "$hits"; fail=1; fi
    fi
  done
done
exit $fail
