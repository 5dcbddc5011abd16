#!/usr/bin/env bash
# Loads the built bundle in a real host, headless: Ardour's Lua session tool (Debian package "ardour") on
# its Dummy backend runs ardour_session.lua, which sets, automates, processes, saves and reopens Quorvale.
# Ardour's session tool finds VST 3 plug-ins only in its scan cache, so its scanner runs first.
# Exit 77 (skipped) when Ardour is not installed, except in CI.
set -euo pipefail

bundle=${1:?usage: ardour_session.sh path/to/Quorvale.vst3}
bundle=$(cd "$bundle" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
session_tool="" scanner=""
for candidate in /usr/bin/ardour*-lua; do
  if [[ -x $candidate ]]; then session_tool=$candidate; break; fi
done
for candidate in /usr/lib/ardour*/ardour-vst3-scanner /usr/lib/*/ardour*/ardour-vst3-scanner; do
  if [[ -x $candidate ]]; then scanner=$candidate; break; fi
done
if [[ -z $session_tool || -z $scanner ]]; then
  echo "ardour7-lua or ardour-vst3-scanner not found (install the Debian package 'ardour' without recommends)"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Its own home, cache and configuration, so that nothing of the user's is read or written; the bundle is the
# only one on its VST 3 path.
mkdir "$work/vst3"
ln -s "$bundle" "$work/vst3/Quorvale.vst3"
export HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config VST3_PATH=$work/vst3

# Ardour takes a cache entry only when it is newer than the module, to the second: a bundle built in the
# second of the scan would be unknown to the session tool.
newest=$(find -L "$bundle" -printf '%T@\n' | sort -n | tail -1)
for _ in {1..20}; do
  (($(date +%s) > ${newest%.*})) && break
  sleep 0.1
done
if ! LD_LIBRARY_PATH=$(dirname "$scanner") timeout 60 "$scanner" -f "$work/vst3/Quorvale.vst3" >"$work/scan.log" 2>&1; then
  echo "scanner failed:"; cat "$work/scan.log"; exit 1
fi
# Long enough for the run (about 13 s); a host that hangs fails here instead of holding up the suite.
status=0
timeout 90 "$session_tool" "$here/ardour_session.lua" "$work" || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL: the session tool exited with $status"
  exit 1
fi
