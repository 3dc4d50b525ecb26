#!/usr/bin/env bash
# Creates the prepared database at the given path from schema.sql, only when no file is there.
# An existing database is never touched. The file holds passwords: owner read/write only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
db="$1"
if [ -e "$db" ]; then
  exit 0
fi
tmp="$(dirname "$db")/.dat.db.new.$$"
trap 'rm -f "$tmp"' EXIT
(umask 077 && sqlite3 -bail "$tmp" < "$root/lumarc/store/schema.sql")
chmod 600 "$tmp"
# A link fails instead of replacing a database that appeared meanwhile.
ln "$tmp" "$db" 2>/dev/null || true
