#!/usr/bin/env bash
# Runs a Windows program that opens windows under Wine, in a throw-away prefix, on a virtual X display of its
# own, bounded in time.
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
timeout 300 xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'wine "$@"; status=$?; wineserver -w; exit $status' \
  wine "$@"
