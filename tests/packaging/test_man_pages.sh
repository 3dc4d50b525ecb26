#!/usr/bin/env bash
# Each program's manual page against its --help: every option that --help lists is in the
# page, every option the page's OPTIONS section describes is one the program has, and the page
# names the exit status and renders without groff warnings.
set -euo pipefail
build="$1"
status=0
fail() { echo "test_man_pages: $*" >&2; status=1; }

# The option names of --help's option lines: "  -h, --help   text", "  --jobs N   text".
help_options() {
  "$build/bin/$1" --help | grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//' |
    grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | sed -E 's/^[ ,]//' | sort -u
}

# The option names in the tag lines of the page's OPTIONS section.
page_options() {
  awk '/^\.SH /{section=$0} section==".SH OPTIONS" && previous==".TP" {print} {previous=$0}' "$1" |
    sed 's/\\-/-/g' | grep -oE -- '(^|[ "])--?[A-Za-z][A-Za-z-]*' | sed -E 's/^[ "]//' | sort -u
}

for program in lumarc lumarc-check lumarc-data lumarc-publish; do
  page="$build/packaging/man/$program.1"
  [ -f "$page" ] || { fail "no manual page $page"; continue; }
  text="$(sed 's/\\-/-/g' "$page")"
  helped="$(help_options "$program")"
  [ -n "$helped" ] || fail "$program --help lists no options"
  for option in $helped; do
    grep -qE -- "(^|[^A-Za-z-])$option([^A-Za-z-]|\$)" <<<"$text" ||
      fail "$program: --help lists $option, the manual page does not"
  done
  for option in $(page_options "$page"); do
    grep -qxF -- "$option" <<<"$helped" ||
      fail "$program: the manual page describes $option, which --help does not list"
  done
  grep -q '^\.SH EXIT STATUS' "$page" || fail "$program: the manual page has no EXIT STATUS"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)"
  [ -z "$warnings" ] || fail "$program: groff warns: $warnings"
done
# The environment a user sets to reach a team's web service.
for name in LUMARC_WEB_SERVICE_BASE WebUrl; do
  grep -q "$name" "$build/packaging/man/lumarc.1" || fail "lumarc.1 does not name $name"
done
exit "$status"
