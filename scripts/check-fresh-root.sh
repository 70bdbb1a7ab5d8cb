#!/usr/bin/env bash
# For maintainers (not part of the test command): proves that the README's
# commands set themselves up on a fresh Debian 12 machine. Makes a clean
# Debian 12 root (mmdebstrap, variant minbase: not even the compiler), copies
# the working tree into it and there
#   1. runs scripts/deps.sh and a CMake configure of the project,
#   2. runs scripts/deps.sh again, which must install nothing,
#   3. removes libqt6opengl6-dev, which a clean install used to lack, and runs
#      scripts/deps.sh --check, which must fail and name that package,
#   4. with --run: puts the package back and runs scripts/run.sh without a
#      display until its screenshot is there, stops it with Ctrl+C (SIGINT) and
#      checks that it left no lock, temporary file or X server behind.
# Needs root and the Debian package mirror; installs mmdebstrap when missing.
# The root is thrown away at the end. Output: build/fresh-root/ (log, and
# screen.png with --run). Takes some minutes; --run adds the build.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  # In the clean root, as root, with the working tree in /src.
  cd /src
  run=${2:-}
  t0=$SECONDS
  step() { echo "== $* ($((SECONDS - t0)) s)"; }
  fail() { echo "FAILED: $*"; exit 1; }

  step "1. scripts/deps.sh from nothing"
  bash scripts/deps.sh
  step "1. CMake configure of the project"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  step "1. done"

  step "2. scripts/deps.sh again"
  t=$SECONDS
  again=$(bash scripts/deps.sh 2>&1) || fail "second run: $again"
  [ -z "$again" ] || fail "second run said: $again"
  echo "   installed nothing, said nothing, took $((SECONDS - t)) s"

  step "3. without libqt6opengl6-dev: scripts/deps.sh --check"
  dpkg --remove --force-depends libqt6opengl6-dev >/dev/null 2>&1
  if bash scripts/deps.sh --check >/tmp/check.out 2>&1; then fail "the check passed without libqt6opengl6-dev"; fi
  sed -n '1,3p' /tmp/check.out
  grep -q 'package libqt6opengl6-dev is missing' /tmp/check.out || fail "the check did not name libqt6opengl6-dev"
  rm -f /tmp/check.out
  bash scripts/deps.sh >/dev/null
  step "3. done: the failed check named the package; deps.sh put it back"

  if [ "$run" = --run ]; then
    step "4. scripts/run.sh without a display"
    shot=build/demo/screen.png
    rm -f "$shot"
    # What /tmp holds before (mmdebstrap keeps a file of its own there).
    find /tmp -mindepth 1 | sort >/before.txt
    # As from a terminal: its own process group, SIGINT not ignored (a
    # background job's would be), so that Ctrl+C can be sent to the group.
    (unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR
     exec perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' setsid bash scripts/run.sh) >/tmp/run.out 2>&1 &
    pid=$!
    # Building comes first: wait for the screenshot as long as a slow build takes.
    for _ in $(seq 3600); do
      [ -s "$shot" ] && break
      kill -0 "$pid" 2>/dev/null || { cat /tmp/run.out; fail "run.sh ended before its screenshot"; }
      sleep 1
    done
    [ -s "$shot" ] || fail "no screenshot after an hour"
    # The screenshot is renewed while Varnik runs: give it time to show the scan.
    sleep 10
    kill -INT -- "-$pid"
    wait "$pid" || true
    grep -v '^\[' /tmp/run.out | sed 's/^/   | /'
    step "4. run.sh ended after Ctrl+C"
    cp "$shot" /screen.png
    # /tmp/.X11-unix is the system's folder for X sockets (a machine with X
    # has it from boot on); Xvfb makes it when missing and leaves it empty.
    left=$(find /tmp -mindepth 1 -not -name run.out -not -path /tmp/.X11-unix | sort | comm -13 /before.txt -)
    [ -z "$left" ] || fail "left in /tmp: $left"
    for p in /proc/[0-9]*; do
      exe=$(readlink "$p/exe" 2>/dev/null || true)
      case "$exe" in /src/build/*) fail "still running: $exe" ;; esac
    done
    rm -f /tmp/run.out
    step "4. done: screenshot taken, nothing left behind"
  fi
  step "all checks passed"
  exit 0
fi

[ "$(id -u)" -eq 0 ] || { echo "check-fresh-root.sh needs root (it makes a chroot)." >&2; exit 1; }
cd "$(dirname "$0")/.."
run=""
[ "${1:-}" = --run ] && run=--run
command -v mmdebstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
}

out="$PWD/build/fresh-root"
mkdir -p "$out"
rm -f "$out/screen.png"
# The working tree as git sees it (tracked and new files, nothing ignored).
tree=$(mktemp "${TMPDIR:-/tmp}/varnik-tree.XXXXXX.tar")
trap 'rm -f "$tree"' EXIT
git ls-files -z --cached --others --exclude-standard | xargs -0 tar --ignore-failed-read -cf "$tree" --

start=$SECONDS
status=0
mmdebstrap --variant=minbase --format=null \
  --customize-hook="mkdir -p \"\$1/src\"" \
  --customize-hook="tar-in $tree /src" \
  --customize-hook="chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-} bash /src/scripts/check-fresh-root.sh --inside $run" \
  ${run:+--customize-hook="download /screen.png $out/screen.png"} \
  bookworm /dev/null 2>&1 | tee "$out/log" || status=$?
echo "Clean Debian 12 root: $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s; log: $out/log"
exit $status
