#!/usr/bin/env bash
# The project's own includes point down the layers, and a file's folder says its layer:
# platform includes nothing of ours, update and the store only platform, window code lives only
# under lumarc/gui/ and never opens the store, and the engine, script and draft never reach a
# window. Every rule is a forbidden include pattern over a set of folders.
set -euo pipefail
root="$1"
cd "$root"
fail=0

# check <what> <folders or files...> -- <forbidden pattern> [-- <folders or files let off>]
# The pattern is matched against whole include lines (extended regex).
check() {
  local what="$1"; shift
  local paths=() except=()
  while [ "$1" != "--" ]; do [ -e "$1" ] && paths+=("$1"); shift; done
  shift
  local pattern="$1"; shift
  if [ "${1:-}" = "--" ]; then shift; except=("$@"); fi
  [ "${#paths[@]}" -gt 0 ] || return 0
  local hits
  hits="$(grep -rnE "$pattern" "${paths[@]}" --include='*.h' --include='*.cpp' || true)"
  for spared in "${except[@]}"; do
    hits="$(printf '%s\n' "$hits" | grep -v "^$spared" || true)"
  done
  if [ -n "$hits" ]; then
    echo "$what:"; echo "$hits"; fail=1
  fi
}

ours='^#include "(lumarc|lumarc-check|lumarc-data|update|upgrader|publish)/'
check "platform includes a higher layer" platform -- "$ours"
check "update includes a higher layer" update -- '^#include "(lumarc|lumarc-check|lumarc-data|upgrader|publish)/'
# The store's own folder and platform only; the list of the other folders follows the tree.
above_store="$(find lumarc -mindepth 1 -maxdepth 1 -type d ! -name store -printf '%f\n' | paste -sd'|')"
check "the store includes a higher layer" lumarc/store -- \
  "^#include \"(lumarc/($above_store)/|lumarc-check/|lumarc-data/|update/|upgrader/|publish/)"
check "upgrader includes the main program" upgrader -- '^#include "(lumarc|lumarc-check|lumarc-data)/'

# Widget-free code: no widget or browser header, nothing of lumarc/gui/. Outside lumarc/gui/ only
# the programs' entry points and lumarc-check's browser side (its page runs and the bridge's
# engine side) may use them.
widgets='^#include [<"](Q(Widget|Dialog|Label|LineEdit|PushButton|WebEngine|Table(View|Widget)|AbstractItemView|HeaderView|StyledItemDelegate|ItemDelegate|Application|GuiApplication|ComboBox|GroupBox|MessageBox|Painter|Menu|ScrollBar|ListWidget|TreeView|StatusBar|Cursor|Pixmap|Clipboard)|QtWidgets|QtGui|platform/(grid_control|screen_message_boxes|fixed_layout|gbk_limit|tab_control|web_pane|web_engine_start)|lumarc/gui/|lumarc/engine/web/)'
check "widget-free code includes a window or browser header" lumarc lumarc-check lumarc-data -- "$widgets" -- \
  lumarc/gui/ lumarc/engine/web/ lumarc/main.cpp lumarc-check/main.cpp lumarc-check/page_check. \
  lumarc-check/page_draft. lumarc-check/quiet_page.h
check "a program outside lumarc includes a window of lumarc" lumarc-check lumarc-data publish -- '^#include "lumarc/gui/'

# Windows ask the catalog and the other jobs' logic, which own the database.
check "window code includes the store" lumarc/gui -- '^#include "lumarc/store/'
# The company profile is asked of profile::CurrentProfile, which the profile page edits; no
# window reads or writes its store past it.
check "window code includes the profile's store" lumarc/gui -- '^#include "lumarc/profile/profile_store\.h"'

# The engine, the script and the draft sit below every window and below the workbench's logic.
check "engine, script or draft code reaches a window or the workbench" lumarc/engine lumarc/script lumarc/draft -- \
  '^#include "lumarc/(gui|workbench)/'
check "the script reaches the engine or the draft" lumarc/script -- '^#include "lumarc/(engine|draft)/'

# Accounts build on the catalog (an account belongs to a site); the catalog never includes them.
check "the catalog includes the accounts" lumarc/catalog -- '^#include "lumarc/accounts/'

# The application's start-up pieces stay below every job that uses them.
check "app includes a job above it" lumarc/app -- '^#include "lumarc/(catalog|accounts|profile|script|engine|draft|workbench|gui)/'

exit $fail
