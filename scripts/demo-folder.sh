# shellcheck shell=bash
# The run command's work folder (sourced by scripts/run.sh): one run command
# at a time on it, and what a run renews there. Whatever a user saved in the
# folder (recordings, reports, terminal files, Varnik's own files) stays.

demo_folder_source=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/demo

# demo_folder_lock DIR: makes DIR when missing (deleting nothing) and takes
# the lock of the run commands on it, held on descriptor 9 of the calling
# shell until that shell ends (also when it is killed; a program it starts
# should not inherit the descriptor, or it holds the lock on). Fails with one
# line when another run command holds it, having changed nothing in DIR.
demo_folder_lock() {
  local dir=$1
  mkdir -p "$dir" || return 1
  # Opened for appending, the lock file is never truncated: a run command
  # that finds the lock taken leaves the folder as it was.
  exec 9>>"$dir/.run.lock" || return 1
  if ! flock -n 9; then
    exec 9>&-
    echo "Another run command is running in $dir: this one stops and leaves the folder as it is." >&2
    return 1
  fi
}

# demo_folder_prepare DIR LINK PROTOCOL BAUD: removes what an earlier run
# left of its own in DIR (the simulator's link and log, the screenshot, the
# virtual screen's files, the runtime folder) and writes the demo's files
# anew: DL.INI and a Tyn.Ini with LINK as COM1 speaking PROTOCOL at BAUD (its
# lines ending CR LF, as the program writes them). Each file is written
# whole, under a temporary name first.
demo_folder_prepare() {
  local dir=$1 link=$2 protocol=$3 baud=$4 file name
  rm -rf "$dir/sim-port" "$dir/varnik-sim.log" "$dir/screen.png" "$dir/screen-new.png" "$dir/xvfb" \
    "$dir/xvfb-display" "$dir/xvfb.log" "$dir/runtime" || return 1
  for file in "$demo_folder_source"/*; do
    name=${file##*/}
    [ "$name" = Tyn.Ini.in ] && continue
    cp "$file" "$dir/$name.new" && mv -f "$dir/$name.new" "$dir/$name" || return 1
  done
  sed -e "s|@SIM_PORT@|$link|" -e "s|@PROTOCOL@|$protocol|" -e "s|@BAUD@|$baud|" "$demo_folder_source/Tyn.Ini.in" |
    grep -v '^;' | sed 's/$/\r/' >"$dir/Tyn.Ini.new" && mv -f "$dir/Tyn.Ini.new" "$dir/Tyn.Ini"
}
