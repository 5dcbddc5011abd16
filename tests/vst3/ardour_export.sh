#!/usr/bin/env bash
# Exports through the built bundle in a real host again and again while every core is busy: Ardour's Lua
# session tool (Debian package "ardour") on its Dummy backend runs ardour_export.lua once per export. A host that
# aborts or crashes in any export, during it or at session close, fails the test, as does a missing or short
# file. Exit 77 (skipped) when Ardour is not installed, except in CI.
#
# Ardour 7.3's AVX-512 mixing routine (x86_avx512f_mix_buffers_no_gain, chosen on CPUs with AVX-512F) writes up
# to 7 floats past the end of its destination when destination and source differ in alignment; a 1024-sample
# mix at 16 and 48 bytes past a 64-byte boundary writes 4. Its export reads the master outputs through a delay
# line into a 1024-sample heap buffer with that routine, so whether an export corrupts the heap depends only on
# where malloc placed the two, with or without a plug-in on the track. ARDOUR_FPU_FLAGS=15 (flush-to-zero,
# denormals-are-zero, SSE, SSE2) keeps Ardour on its SSE routines, which stay inside their buffers: what is
# left to fail here is the plug-in.
# Usage: ardour_export.sh path/to/Quorvale.vst3 [EXPORTS]
set -euo pipefail

bundle=${1:?usage: ardour_export.sh path/to/Quorvale.vst3 [EXPORTS]}
exports=${2:-20}
bundle=$(cd "$bundle" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/ardour_host.sh
source "$here/ardour_host.sh"
ardour_find_host

work=$(mktemp -d)
busy=()
cleanup() {
  ((${#busy[@]})) && kill "${busy[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export ARDOUR_FPU_FLAGS=15
ardour_scan_in_home "$bundle" "$work"

# One busy loop per core, each ending by itself after five minutes should this script be killed.
for _ in $(seq "$(nproc)"); do
  timeout 300 bash -c 'while :; do :; done' &
  busy+=($!)
done

# Two seconds of 16-bit stereo at 48 kHz and the header.
min_bytes=$((2 * 48000 * 2 * 2))
failed=0
start=$SECONDS
retried=0
export_once() {
  rm -rf "$work/session" "$work/render.wav"
  status=0
  timeout 60 "$session_tool" "$here/ardour_export.lua" "$work" >"$work/export.log" 2>&1 || status=$?
  size=$(stat -c %s "$work/render.wav" 2>/dev/null || echo 0)
}
for i in $(seq "$exports"); do
  export_once
  # On a shared machine the session tool now and then stalls for a whole minute with its cores starved; such
  # an export (timed out, no crash) is run once more, and a second stall fails like any other failure.
  if [[ $status -eq 124 ]]; then
    echo "export $i timed out after 60 s (file of $size bytes); running it once more"
    grep -v 'encoder is not available' "$work/export.log" | tail -5
    retried=$((retried + 1))
    export_once
  fi
  if [[ $status -ne 0 || $size -lt $min_bytes ]]; then
    echo "FAIL: export $i: the session tool exited with $status, file of $size bytes"
    grep -v 'encoder is not available' "$work/export.log" | tail -5
    failed=$((failed + 1))
  fi
done
echo "$exports exports under load in $((SECONDS - start)) s, $failed failed, $retried run again after a stall"
((failed == 0))
