#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, then
# checks that CMake finds every package the build asks for. Safe to run again:
# it installs only what is missing, and with everything present it takes
# about a second. With --check it installs nothing and only checks.
set -euo pipefail
cd "$(dirname "$0")/.."

# Installed without recommends, so every package a find_package call needs is
# named here, recommends included:
#   qt6-base-dev        Qt6 Core Gui Widgets Network PrintSupport Test
#   libqt6opengl6-dev   Qt6OpenGL, which Qt6Charts' CMake files ask for (only a
#                       Recommends of qt6-base-dev)
#   qt6-charts-dev, qt6-serialport-dev   Qt6 Charts, SerialPort
#   libgl-dev           OpenGL, which Qt6Gui's CMake files ask for
#   xvfb, netpbm        the run command without a display: the virtual screen,
#                       and its screen file (XWD) turned into a PNG
#   x11-utils           xdpyinfo, with which the run command asks whether the
#                       display it is given answers
pkgs=(cmake ninja-build g++ qt6-base-dev libqt6opengl6-dev qt6-serialport-dev qt6-charts-dev qt6-tools-dev
      libquazip1-qt6-dev libgl-dev xvfb xauth netpbm x11-utils)

# What CMake did not find -> the package that holds it, for the message of a failed check.
package_of() {
  case "$1" in
    Qt6OpenGL | Qt6OpenGLWidgets) echo libqt6opengl6-dev ;;
    Qt6Charts) echo qt6-charts-dev ;;
    Qt6SerialPort) echo qt6-serialport-dev ;;
    Qt6*) echo qt6-base-dev ;;
    QuaZip-Qt6) echo libquazip1-qt6-dev ;;
    OpenGL | WrapOpenGL) echo libgl-dev ;;
  esac
}

if [ "${1:-}" != --check ]; then
  installed=" $(dpkg-query -W -f='${Package}:${db:Status-Status} ' "${pkgs[@]}" 2>/dev/null || true)"
  missing=()
  for p in "${pkgs[@]}"; do
    [[ "$installed" == *" $p:installed "* ]] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# A throwaway project with the build's own find_package lines: the packages
# may be present and still lack what CMake needs. A check that passed is not
# repeated while the packages (dpkg's status file), these lines and this
# script stay the same.
finds=$(find . \( -path './build*' -o -path ./.git \) -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
  xargs -0 grep -h '^[[:space:]]*find_package(' | sort -u)
stamp=build/.deps-checked
key=$( { cat scripts/deps.sh; echo "$finds"; stat -c %Y /var/lib/dpkg/status; } | sha256sum | cut -d' ' -f1)
[ "${1:-}" != --check ] && [ "$(cat "$stamp" 2>/dev/null)" = "$key" ] && exit 0

check=$(mktemp -d "${TMPDIR:-/tmp}/varnik-deps.XXXXXX")
trap 'rm -rf "$check"' EXIT
printf '%s\n' "cmake_minimum_required(VERSION 3.25)" "project(VarnikDepsCheck LANGUAGES CXX)" "$finds" \
  >"$check/CMakeLists.txt"
if ! cmake -S "$check" -B "$check/build" -G Ninja >"$check/log" 2>&1; then
  echo "CMake cannot configure with the installed packages:" >&2
  # What CMake did not find, as it words it (lines wrapped):
  #   Could NOT find Qt6OpenGL (missing: Qt6OpenGL_DIR)
  #   Qt6Charts could not be found because dependency Qt6OpenGL could not be found.
  #   Failed to find required Qt component "Charts".
  #   Could not find a package configuration file provided by "Qt6" ...
  text=$(tr -s ' \n' '  ' <"$check/log")
  names=$( {
    grep -oE 'Could NOT find [A-Za-z0-9_]+ \(missing: [A-Za-z0-9_]+_DIR\)' <<<"$text" | cut -d' ' -f4
    grep -oE 'dependency [A-Za-z0-9_]+ could not' <<<"$text" | cut -d' ' -f2
    grep -oE 'required Qt component "[A-Za-z0-9_]+"' <<<"$text" | cut -d'"' -f2 | sed 's/^/Qt6/'
    grep -oE 'provided by "[A-Za-z0-9_-]+"' <<<"$text" | cut -d'"' -f2
  } | sort -u || true)
  # A package that is missing is the cause; the rest only follows from it.
  causes=() others=()
  for name in $names; do
    p=$(package_of "$name")
    if [ -z "$p" ]; then
      others+=("  $name: its package is not known to scripts/deps.sh (apt-file search ${name}Config.cmake)")
    elif [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ]; then
      others+=("  $name: $p is installed, yet CMake does not find $name")
    else
      causes+=("  $name: package $p is missing (apt-get install $p)")
    fi
  done
  if [ ${#causes[@]} -gt 0 ]; then printf '%s\n' "${causes[@]}" >&2; else printf '%s\n' "${others[@]}" >&2; fi
  echo "CMake said:" >&2
  sed 's/^/  /' "$check/log" >&2
  exit 1
fi
mkdir -p build
echo "$key" >"$stamp"
