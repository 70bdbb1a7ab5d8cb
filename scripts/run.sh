#!/usr/bin/env bash
# Shows Varnik at work with nothing to set up: builds the program, its eBUS
# driver and the device simulator (nothing else), starts a simulated device on
# a pseudo-terminal (by default the VTK 570, a ChipCom device; --device NAME
# takes any of the simulator's devices), renews the demo's files in the work
# folder build/demo (scripts/demo-folder.sh; what a user saved there stays): a
# Tyn.Ini that has that device on COM1 with the protocol and rate it speaks,
# DL.INI, and the symbol or name files the device's window reads; and starts
# Varnik there; it connects and scans. A second run command on the same folder
# stops at once with a message while the first runs. Without a display (or
# with a DISPLAY that no X server answers) Varnik runs on a virtual screen
# (Xvfb) whose screenshot is build/demo/screen.png. Ctrl+C or the end of Varnik
# stops the simulator and the virtual screen and removes Varnik's lock and the
# temporary files (also the socket folder /tmp/.X11-unix that Xvfb made, when
# it is empty). Installs what it needs first; safe to run again. Other
# arguments go to Varnik.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/demo-folder.sh

device=vtk570
case "${1:-}" in
  --device) [ $# -ge 2 ] || { echo "--device needs the name of a simulated device" >&2; exit 2; }
            device=$2; shift 2 ;;
  --device=*) device=${1#--device=}; shift ;;
esac
# The older devices' profiles (EEPROM images) speak RAdi2 at 2400 Bd and come with
# the symbol file Varnik looks up after the scan; every other name is a ChipCom device.
if [ -f "sim/data/eeprom/$device.txt" ]; then
  protocol=SCom baud=2400
else
  protocol=CCom baud=9600
fi

root=$PWD
demo=$root/build/demo
link=$demo/sim-port
shot=$demo/screen.png
shot_every=2  # seconds between screenshots

# Asked before anything is built or installed: a second run command would take
# the first one's files, its screen and Varnik's single-instance lock. The lock
# goes with this shell alone: what it starts closes descriptor 9 (9>&-, and the
# build's pipeline, a subshell, closes it itself), so that a killed run command
# leaves no lock behind.
demo_folder_lock "$demo" || exit 1

bash scripts/deps.sh 9>&-
# Warnings are shown, never fatal: a newer compiler than the project's own checks
# use may warn where they do not. The log stays for when the build fails.
mkdir -p build
log=build/build.log
if ! { exec 9>&-
       cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNIK_WERROR=OFF &&
       cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target varnik varnik-sim eBus32; } \
     2>&1 | tee "$log" 9>&-; then
  echo "The build failed; its whole output is in $PWD/$log" >&2
  exit 1
fi

sim_pid="" xvfb_pid="" varnik_pid="" varnik_running="" shot_pid=""
# Xvfb keeps its socket in /tmp/.X11-unix, a folder it makes and leaves.
x11_dir=/tmp/.X11-unix x11_dir_made=""
stop() {
  trap - EXIT INT TERM HUP
  for pid in $varnik_running $shot_pid $sim_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # A Varnik that was stopped leaves its single-instance lock (first line: its
  # process id); a lock of another Varnik stays.
  if [ -n "$varnik_pid" ]; then
    for lock in "${XDG_RUNTIME_DIR:-/nonexistent}/Varnik.lock" "${TMPDIR:-/tmp}/Varnik-$(id -u).lock"; do
      [ -f "$lock" ] && [ "$(head -n 1 "$lock" 2>/dev/null)" = "$varnik_pid" ] && rm -f "$lock"
    done
  fi
  rm -rf "$demo/xvfb-display" "$demo/xvfb" "$demo/screen-new.png"
  rmdir "$demo/runtime" 2>/dev/null || true
  if [ -n "$x11_dir_made" ]; then rmdir "$x11_dir" 2>/dev/null || true; fi
}
trap stop EXIT
trap 'echo; echo "Stopped."; exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

demo_folder_prepare "$demo" "$link" "$protocol" "$baud"

# The simulator and Xvfb run in sessions of their own: Ctrl+C reaches only
# this script, which stops Varnik before what it uses.
sim_args=(--device "$device" --baud "$baud" --link "$link")
[ "$protocol" = SCom ] && sim_args+=(--radi2 --write-syc "$demo")
# The VTK 5xx window names its rows and fault texts from name files in its
# working folder: the simulator writes samples of its own there first.
case "$device" in
  vtk560 | vtk565 | vtk580 | wze001) sim_args+=(--write-names "$demo") ;;
esac
setsid build/sim/varnik-sim "${sim_args[@]}" >"$demo/varnik-sim.log" 2>&1 9>&- &
sim_pid=$!
for _ in $(seq 100); do
  [ -e "$link" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$demo/varnik-sim.log" >&2; exit 1; }
  sleep 0.1
done
[ -e "$link" ] || { echo "The simulator did not come up; see $demo/varnik-sim.log" >&2; exit 1; }
echo "Simulated device $device ($protocol, $baud Bd) on $(readlink "$link"), COM1 in $demo/Tyn.Ini."

headless="" gone_display=""
# A DISPLAY that no X server answers (a closed session, a stale variable) counts as none.
if [ -n "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && ! xdpyinfo >/dev/null 2>&1; then
  gone_display=$DISPLAY
  unset DISPLAY
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
  # Xvfb picks a free display number and writes it to the file; it keeps its
  # screen in an XWD file in xvfb/ (-fbdir), which the screenshot converts.
  # -noreset: the check below is a client of its own, and the last client's
  # leaving would otherwise reset the server just as Varnik connects.
  mkdir -p "$demo/xvfb"
  [ -e "$x11_dir" ] || x11_dir_made=1
  setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset -fbdir "$demo/xvfb" \
    3>"$demo/xvfb-display" 2>"$demo/xvfb.log" 9>&- &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$demo/xvfb-display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$demo/xvfb.log" >&2; exit 1; }
    sleep 0.1
  done
  grep -q . "$demo/xvfb-display" || { echo "Xvfb did not start; see $demo/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$demo/xvfb-display")"
  unset WAYLAND_DISPLAY
  # Varnik starts only once a client gets through the whole X connection setup
  # there, as Qt's does (xdpyinfo is such a client): a socket that accepts is
  # not yet a server that lets a client in (one that is going down accepts
  # until it closes its socket, then drops the client unanswered).
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$demo/xvfb.log" >&2; exit 1; }
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb does not let a client in at $DISPLAY; see $demo/xvfb.log" >&2; exit 1; }
fi

# Without a runtime folder Qt would say so and make one in /tmp; the demo
# gets its own, where Varnik also keeps its single-instance lock.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$demo/runtime"
  export XDG_RUNTIME_DIR=$demo/runtime
fi

cd "$demo"
"$root/build/app/varnik" "$@" 9>&- &
varnik_pid=$!
varnik_running=$varnik_pid
echo "Varnik runs in $demo (its files, the simulator's log varnik-sim.log); it connects and scans."
if [ -n "$headless" ]; then
  if [ -n "$gone_display" ]; then
    echo "No X server answers at $gone_display: Varnik runs on a virtual screen (Xvfb, display $DISPLAY) that nobody sees."
  else
    echo "No display found: Varnik runs on a virtual screen (Xvfb, display $DISPLAY) that nobody sees."
  fi
  echo "Its screenshot, renewed every $shot_every s, is $shot (the scan is over a few seconds after the start)."
  (
    nap=""
    trap '[ -n "$nap" ] && kill "$nap" 2>/dev/null; exit 0' TERM
    while kill -0 "$varnik_pid" 2>/dev/null; do
      sleep "$shot_every" &
      nap=$!
      wait "$nap"
      # Without a window manager Varnik's window keeps its size: the black
      # screen around it is cut off.
      xwdtopnm "$demo/xvfb/Xvfb_screen0" 2>/dev/null | pnmcrop -black -right -bottom 2>/dev/null |
        pnmtopng >"$demo/screen-new.png" 2>/dev/null &&
        mv -f "$demo/screen-new.png" "$shot"
    done
  ) 9>&- &
  shot_pid=$!
fi
echo "Press Ctrl+C to stop Varnik and the simulator."
status=0
wait "$varnik_pid" || status=$?
varnik_running=""
echo "Varnik ended (exit code $status)."
exit "$status"
