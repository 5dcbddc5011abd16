#!/usr/bin/env bash
# Runs a Windows program under Wine in a throw-away prefix, headless, bounded in time.
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
timeout 300 wine "$@"
