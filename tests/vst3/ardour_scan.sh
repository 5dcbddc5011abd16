#!/usr/bin/env bash
# Runs a real host's VST 3 scanner (Ardour's ardour-vst3-scanner, Debian package "ardour") on the built bundle
# and checks that it finds the class "Quorvale" by "Halvercon" with its category and sub-categories.
# The scanner runs headless: it loads the module, reads the factory, creates and initialises an instance to
# read its buses, and writes a cache file. Exit 77 (skipped) when the scanner is not installed, except in CI.
set -euo pipefail

bundle=${1:?usage: ardour_scan.sh path/to/Quorvale.vst3}
scanner=""
for candidate in /usr/lib/ardour*/ardour-vst3-scanner /usr/lib/*/ardour*/ardour-vst3-scanner; do
  if [[ -x $candidate ]]; then scanner=$candidate; break; fi
done
if [[ -z $scanner ]]; then
  echo "ardour-vst3-scanner not found (install the Debian package 'ardour' without recommends)"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
libdir=$(dirname "$scanner")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Its own home and cache, so that nothing of the user's is read or written; its private libraries beside it.
log=$work/scan.log
if ! HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config LD_LIBRARY_PATH=$libdir \
  timeout 60 "$scanner" -v -f "$bundle" >"$log" 2>&1; then
  echo "scanner failed:"; cat "$log"; exit 1
fi
cat "$log"

cache=$(find "$work/cache" -name '*.v3i' -print -quit)
[[ -n $cache ]] || { echo "FAIL: the scanner wrote no cache file"; exit 1; }

fail=0
check() { # pattern, file, what
  if grep -qF -- "$1" "$2"; then echo "ok: $3"; else echo "FAIL: $3 (no '$1')"; fail=1; fi
}
check "Class count: 1" "$log" "one class"
check "Class: 0 'Quorvale' 'Audio Module Class'" "$log" "class Quorvale in category Audio Module Class"
check 'uid="F2AEE70D00DE4F4E4876726371766C65"' "$cache" "class ID"
check 'name="Quorvale"' "$cache" "name"
check 'vendor="Halvercon"' "$cache" "vendor"
check 'category="Fx|Spatial"' "$cache" "sub-categories"
check 'version="1.0.5"' "$cache" "version"
check 'sdk-version="VST 3.7.2"' "$cache" "SDK version"
check 'n_inputs="2" n_outputs="2" n_aux_inputs="2"' "$cache" "stereo in/out with a stereo side chain"
exit $fail
