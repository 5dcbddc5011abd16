# shellcheck shell=bash
# Sourced by the tests that run Ardour's Lua session tool (Debian package "ardour") on the built bundle.

# Sets session_tool and scanner; exits 77 (skipped) when Ardour is not installed, except in CI.
ardour_find_host() {
  session_tool="" scanner=""
  local candidate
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
}

# Gives the host the folder WORK as its own home, cache and configuration, so that nothing of the user's is
# read or written, with BUNDLE the only plug-in on its VST 3 path, and scans it there: the session tool finds
# VST 3 plug-ins only in its scan cache. Exits 1 when the scanner fails.
# Usage: ardour_scan_in_home BUNDLE WORK
ardour_scan_in_home() {
  local bundle=$1 work=$2
  mkdir "$work/vst3"
  ln -s "$bundle" "$work/vst3/Quorvale.vst3"
  export HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config VST3_PATH=$work/vst3

  # Ardour takes a cache entry only when it is newer than the module, to the second: a bundle built in the
  # second of the scan would be unknown to the session tool.
  local newest
  newest=$(find -L "$bundle" -printf '%T@\n' | sort -n | tail -1)
  for _ in {1..20}; do
    (($(date +%s) > ${newest%.*})) && break
    sleep 0.1
  done
  if ! LD_LIBRARY_PATH=$(dirname "$scanner") timeout 60 "$scanner" -f "$work/vst3/Quorvale.vst3" >"$work/scan.log" 2>&1; then
    echo "scanner failed:"; cat "$work/scan.log"; exit 1
  fi
}
