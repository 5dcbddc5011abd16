#!/usr/bin/env bash
# Loads the built bundle in a real host, headless: Ardour's Lua session tool (Debian package "ardour") on
# its Dummy backend runs ardour_session.lua, which sets, automates, processes, saves and reopens Quorvale.
# Ardour's session tool finds VST 3 plug-ins only in its scan cache, so its scanner runs first.
# Exit 77 (skipped) when Ardour is not installed, except in CI.
set -euo pipefail

bundle=${1:?usage: ardour_session.sh path/to/Quorvale.vst3}
bundle=$(cd "$bundle" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/ardour_host.sh
source "$here/ardour_host.sh"
ardour_find_host

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Ardour 7.3's AVX-512 mixing routine writes past its destination buffer (see ardour_export.sh); the session's
# buses mix with it too. Its SSE routines keep the host's heap intact, so what is left to fail is the plug-in.
export ARDOUR_FPU_FLAGS=15
ardour_scan_in_home "$bundle" "$work"
# Long enough for the run (about 13 s); a host that hangs fails here instead of holding up the suite.
status=0
timeout 90 "$session_tool" "$here/ardour_session.lua" "$work" || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL: the session tool exited with $status"
  exit 1
fi
