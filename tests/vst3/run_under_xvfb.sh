#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own; -noreset: the server must not restart (and refuse
# connections for a moment) each time the last client of one test disconnects. Exit 77 (skipped) when Xvfb is not installed.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run not found: install xvfb and xauth (tools/install-deps tests)" >&2
  exit 77
fi
exec xvfb-run -a -s "-screen 0 3200x1800x24 -nolisten tcp -noreset" "$@"
