#!/usr/bin/env bash
# Makes the kept database of this version for the upgrade tests: a database
# made by this version's own tool with the demonstration data, a row added to
# every table the demonstration data leaves empty (tools/fill-empty-tables.sql),
# dumped as plain SQL compressed with gzip to tests/tools/dumps/VERSION.sql.gz
# (a tenth of the custom format's size: that compresses each object alone). Run it from a clean checkout of the
# release, before the schema changes again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
tavimor_build tavimor-db
tool="$TAVIMOR_BUILD/bin/tavimor-db"
version="$(sed -n 's/^tavimor-db \(.*\)$/\1/p' < <("$tool" --version))"
[ -n "$version" ] || { echo "make-kept-dump.sh: cannot tell the tool's version" >&2; exit 1; }
out="$TAVIMOR_REPO/tests/tools/dumps/$version.sql.gz"

server="$(mktemp -d /tmp/tavimor-dump.XXXXXX)"
stop() { "$tool" local stop "$server" >/dev/null 2>&1 || true; rm -rf "$server"; }
trap stop EXIT
# The postgres system user runs the server for root and must reach the folder.
chmod 755 "$server"
"$tool" local init --throwaway --users 10 "$server"
"$tool" local start "$server"
connection="host=$server dbname=tavimor_kept"
TAVIMOR_ADMIN_PASSWORD= "$tool" create "$connection" --demo --admin admin
psql -X -q -v ON_ERROR_STOP=1 "$connection" -f "$TAVIMOR_REPO/tools/fill-empty-tables.sql"
pg_dump --format=plain --no-owner "$connection" | gzip -9 -n >"$out.part"
mv "$out.part" "$out"
echo "Kept $(du -h "$out" | cut -f1) in $out"
