#!/usr/bin/env bash
# The run command's work folder (scripts/demo-folder.sh, scripts/run.sh), on a
# copy of the scripts in a temporary folder, so that the checkout's build/ is
# not touched: the preparation keeps a user's files and renews the demo's;
# with the lock held by another shell, run.sh says so in one line, fails and
# leaves the folder as it was; the lock is free again once its holder is gone,
# even killed. Argument: the checkout.
set -euo pipefail
src=$(cd "${1:?usage: demofolder.sh CHECKOUT}" && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/varnik-demofolder.XXXXXX")
holder=""
cleanup() {
  if [ -n "$holder" ]; then
    {
      kill -KILL "$holder" || true
      wait "$holder" || true
    } 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

checkout=$tmp/checkout
demo=$checkout/build/demo
mkdir -p "$checkout/scripts"
cp "$src/scripts/run.sh" "$src/scripts/demo-folder.sh" "$checkout/scripts/"
cp -R "$src/scripts/demo" "$checkout/scripts/"

# What the folder holds, to the byte: every entry's kind, mode, size, time and
# link target, and every file's checksum.
snapshot() {
  (cd "$demo" && find . -printf '%y %m %s %T@ %p %l\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

# ---- a user's files and an earlier run's ------------------------------------
mkdir -p "$demo/Messungen" "$demo/runtime" "$demo/xvfb"
printf 'recording\r\n' >"$demo/Messung 1.LOG"
printf 'report\r\n' >"$demo/Bericht.TXT"
printf 'terminal\r\n' >"$demo/terminal.tmp"
printf 'backup\r\n' >"$demo/DL.tmp"
printf 'older recording\r\n' >"$demo/Messungen/alt.LOG"
printf '[Interface]\r\nProtocol=User\r\n' >"$demo/Tyn.Ini"
printf '[DataLogger]\r\n' >"$demo/DL.INI"
printf 'old picture' >"$demo/screen.png"
ln -s /nonexistent/pts "$demo/sim-port"
users=("Messung 1.LOG" Bericht.TXT terminal.tmp DL.tmp Messungen/alt.LOG)
kept=$(cd "$demo" && sha256sum "${users[@]}")

(
  . "$checkout/scripts/demo-folder.sh"
  demo_folder_lock "$demo"
  demo_folder_prepare "$demo" "$demo/sim-port" SCom 2400
)
[ "$(cd "$demo" && sha256sum "${users[@]}")" = "$kept" ] || fail "a user's file changed or went"
cmp -s "$demo/DL.INI" "$src/scripts/demo/DL.INI" || fail "DL.INI is not the demo's"
grep -qxF $'COM1='"$demo"$'/sim-port\r' "$demo/Tyn.Ini" || fail "Tyn.Ini has not the link as COM1"
grep -qxF $'Protocol=SCom\r' "$demo/Tyn.Ini" || fail "Tyn.Ini has not the protocol"
for left in screen.png sim-port runtime xvfb; do
  if [ -e "$demo/$left" ] || [ -L "$demo/$left" ]; then fail "$left of the earlier run is still there"; fi
done

# ---- a second run command while one runs ------------------------------------
# The holder takes the lock as run.sh does, says so, then waits for a writer
# to a named pipe that never comes: the shell itself waits, with no process of
# its own to leave behind.
mkfifo "$tmp/ready" "$tmp/never"
(
  . "$checkout/scripts/demo-folder.sh"
  if demo_folder_lock "$demo"; then echo locked; else echo refused; fi
  read -r _ <"$tmp/never"
) >"$tmp/ready" &
holder=$!
read -r state <"$tmp/ready"
[ "$state" = locked ] || fail "the holder did not get the lock ($state)"

before=$(snapshot)
if bash "$checkout/scripts/run.sh" --device vtk370-fw03 >"$tmp/out" 2>"$tmp/err"; then
  fail "run.sh went on beside another run command"
fi
[ ! -s "$tmp/out" ] || fail "run.sh wrote: $(cat "$tmp/out")"
if [ "$(wc -l <"$tmp/err")" -ne 1 ] || ! grep -qF "$demo" "$tmp/err"; then
  fail "run.sh did not say so in one line naming the folder: $(cat "$tmp/err")"
fi
[ "$(snapshot)" = "$before" ] || fail "run.sh changed the folder: $(diff <(echo "$before") <(snapshot) || true)"

# The shell's note of the killed job is no failure.
{
  kill -KILL "$holder"
  wait "$holder" || true
} 2>/dev/null
holder=""
(
  . "$checkout/scripts/demo-folder.sh"
  demo_folder_lock "$demo"
) 2>"$tmp/err" || fail "the lock stayed taken after its holder was killed: $(cat "$tmp/err")"
echo "PASS"
