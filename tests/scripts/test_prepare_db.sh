#!/usr/bin/env bash
# The prepared database: made from schema.sql when absent, owner-only, never overwritten.
set -euo pipefail
root="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
db="$dir/dat.db"

"$root/scripts/prepare-db.sh" "$db"
[ "$(stat -c %a "$db")" = 600 ] || { echo "FAIL: mode $(stat -c %a "$db")"; exit 1; }
tables="$(sqlite3 "$db" "select group_concat(name) from (select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name)")"
[ "$tables" = "企业资料表,框架来源表,用户表,网站表" ] || { echo "FAIL: tables $tables"; exit 1; }
[ -z "$(ls -A "$dir" | grep -v '^dat.db$' || true)" ] || { echo "FAIL: stray files"; ls -A "$dir"; exit 1; }

sqlite3 "$db" "insert into 网站表(网站名称) values('保留');"
before="$(sha256sum "$db")"
"$root/scripts/prepare-db.sh" "$db"
[ "$before" = "$(sha256sum "$db")" ] || { echo "FAIL: existing database changed"; exit 1; }
echo "prepare-db: ok"
